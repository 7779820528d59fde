#pragma once

#include <memory>

#include "algo/algo_pop_elim.h"
#include "stream/pooled_stream.h"

namespace tarv {

// A playback stream. The static operations take the locks that they need, on any thread; the queries for devices and
// flags never wait for a period, and the amplifier is told with no pool or stream locked.
class TarvStreamOut : public PooledStream<TarvStreamOut> {
public:
    static TarvStreamPool<TarvStreamOut> pool;

    static void Open(int handle);
    static void Start(int handle, const SceneInfo& info);
    static void Standby(int handle);
    static void PreRoute(int handle);
    static void Stop(int handle);
    static void Close(int handle);

    // TARV_ALL_STREAMS updates every running stream.
    static void Update(int handle);

    // One period, in place. A stream that stood by is moved to the running ones, without the work of Start.
    static void Write(int handle, void* data, size_t size, const SceneInfo& info);

    // While zero volume is forced, takes as long as a real write would and answers 1; otherwise 0.
    static int MockWrite(int handle, size_t bytes);

    // The devices of the platform's priority stream if it names one, or else of all running streams.
    static audio_devices_t GetAudioDevice();
    static audio_devices_t GetAudioDevice(int handle);
    static audio_output_flags_t GetFlag(int handle);

    static std::string GetParameters(const StrParams& params);
    static void SetParameters(const StrParams& params);
    static void SetZeroVolume(const StrParams& params);
    static void RefChainDevices();

    explicit TarvStreamOut(int handle) : PooledStream(handle, DIR_OUT) {}

    using TarvStream::Process;
    void Process(void* data, size_t size, const SceneInfo& info, audio_devices_t otherDevice) override;
    std::string ToString() const override;
    void Print(const char* prefix) const override;

private:
    static void RefAllChainDevices();

    void Refill(const char* occasion);
    uint64_t MockSleepUs(size_t bytes, int64_t nowNs) const;

    static std::atomic<bool> forceMute;

    std::unique_ptr<AlgoPopElim> popElim;      // from a start to the next stop
    std::atomic<int64_t> lastMockWriteNs = 0;  // when the last mock write was due to end, on the monotonic clock
};

}  // namespace tarv
