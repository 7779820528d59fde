#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "stream/tarv_stream.h"
#include "stream/tarv_stream_pool.h"
#include "tarv/tarv_audio.h"

namespace tarv {

// What both stream classes do alike with their pool, `T::pool`. Any thread; an unknown handle does nothing.
template <typename T>
class PooledStream : public TarvStream {
public:
    using TarvStream::TarvStream;

    static std::vector<int> GetActiveHandles() {
        return T::pool.Peek([](auto actives) {
            std::vector<int> handles;
            handles.reserve(actives.size());
            for (const auto& stream : actives) {
                handles.push_back(stream->Handle());
            }
            return handles;
        });
    }

    // Whether some running stream passes `test`, which may use only members that need no lock and no pool.
    template <typename Test>
    static bool AnyActive(Test test) {
        return T::pool.Peek([&](auto actives) {
            return std::ranges::any_of(actives, [&](const auto& stream) { return test(std::as_const(*stream)); });
        });
    }

    static void GetStreamConfig(int handle, TarvStreamConfig& out) {
        T::pool.With(handle, Locking([&](T& stream) { out = stream.config; }));
    }

    static void Dot(int handle, std::string_view name) {
        T::pool.With(handle, [name](T& stream) { stream.trace.Dot(name); });
    }

    static void StartDumpAll() {
        ForeachActive([](T& stream) {
            if (stream.WantsDumpStart()) {
                stream.Locked(&T::StartDump);
            }
        });
    }

    static void StopDumpAll(bool deleteFiles) {
        ForeachActive([deleteFiles](T& stream) {
            if (stream.WantsDumpStop()) {
                stream.Locked([deleteFiles](T& locked) { locked.StopDump(deleteFiles, false); });
            }
        });
    }

    static void Clear() {
        T::pool.Clear();
        dumpSign = 0;
    }

    // Calls `use` with the stream's own lock held. A mutex is not fair, so whoever waits for it holds the turnstile:
    // the next period queues there, and cannot take the lock back first.
    template <typename Use>
    void Locked(Use use) {
        std::unique_lock turn(turnstile);
        const std::lock_guard guard(lock);
        turn.unlock();
        std::invoke(use, static_cast<T&>(*this));
    }

protected:
    template <typename Use>
    static auto Locking(Use use) {
        return [use](T& stream) { stream.Locked(use); };
    }

    template <typename Use>
    static void ForeachActive(Use use, bool withStandbys = false) {
        T::pool.Foreach(
            [&](T& stream) {
                use(stream);
                return true;
            },
            withStandbys);
    }

    static audio_devices_t DevicesOf(typename TarvStreamPool<T>::Streams streams) {
        audio_devices_t devices = AUDIO_DEVICE_NONE;
        for (const auto& stream : streams) {
            devices |= stream->GetDevice();
        }
        return devices;
    }

    static std::string AskChains(const StrParams& params) {
        std::string answer;
        T::pool.Foreach([&](T& stream) {
            answer = stream.chain.GetParameters(params);
            return answer.empty();
        });
        return answer;
    }
};

}  // namespace tarv
