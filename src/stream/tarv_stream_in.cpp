#include "stream/tarv_stream_in.h"

#include <cstring>

#include "platform/tarv_platform.h"
#include "stream/chain_builders.h"
#include "stream/tarv_stream_out.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

// A VoIP capture asks to be restarted when its periods come this late, ten times running or in most of the last forty.
constexpr int OVERRUN_US = 35000;
constexpr int OVERRUNS_IN_A_ROW = 10;
constexpr int OVERRUN_WINDOW = 40;
constexpr int OVERRUN_PERCENT = 60;

ChainBuilders builders;

// The field of that stream; for TARV_ALL_STREAMS, of the first running stream in which it is set.
uint32_t PeekField(int handle, uint32_t (TarvStreamIn::*field)() const, uint32_t unset) {
    if (handle != TARV_ALL_STREAMS) {
        return TarvStreamIn::pool.Peek(handle, unset, std::mem_fn(field));
    }
    uint32_t value = unset;
    TarvStreamIn::AnyActive([&](const TarvStreamIn& stream) {
        value = (stream.*field)();
        return value != unset;
    });
    return value;
}

}  // namespace

TarvStreamPool<TarvStreamIn> TarvStreamIn::pool;

void TarvStreamIn::EarlyOpen(const TarvStreamConfig& config, audio_source_t source, audio_devices_t device) {
    pool.Open(config.IoHandle(), [&](TarvStreamIn& stream) {
        stream.Reformat([&] { stream.config = config; });
        stream.source = source;
        stream.device = device;
        stream.requestedMask = config.ChannelMask();
        stream.Print("early open in stream");
    });
}

void TarvStreamIn::Open(int handle, const SceneInfo& info) {
    pool.Open(handle, [](TarvStreamIn& stream) { stream.Refill("open in stream"); });
    RefAllChainDevices();
    builders.Start(handle, [handle, info] { OpenAlgoChain(handle, info); });
}

void TarvStreamIn::OpenAlgoChain(int handle, const SceneInfo& info) {
    TARV_LOGI("OpenAlgoChain handle %{public}d", handle);
    const auto build = [&](TarvStreamIn& stream) { stream.TryCreateAlgoChain(info, TarvStreamOut::GetAudioDevice()); };
    pool.With(handle, [&](TarvStreamIn& stream) {
        // A running stream's periods choose by a newer scene, and their chain must keep its state. Nor may this thread
        // wait for one of them: a module that calls exit() there waits for this thread.
        if (!pool.IsActive(handle)) {
            stream.Locked(build);
        }
    });
}

// The list change would wait for a running build anyway; waiting here keeps the other captures' periods out of it.
void TarvStreamIn::Start(int handle) {
    builders.Wait(handle);
    pool.Start(handle);
    const bool running = pool.WithActive(handle, Locking([](TarvStreamIn& stream) {
                                             stream.UpdateDevice();
                                             stream.StartDump();
                                             stream.Print("start in stream");
                                         }));
    if (running) {
        RefAllChainDevices();
    }
}

void TarvStreamIn::Stop(int handle) {
    if (const TarvStreamItem<TarvStreamIn> item = pool.DoStop(handle); item.stream != nullptr) {
        item.stream->Locked([](TarvStreamIn& stream) {
            stream.DelAlgoChain();
            stream.StopDump(false, true);
            stream.Print("stop in stream");
            stream.firstProcessTimeUs = 0;
        });
    }
}

// A build that is late must not find the next stream of this handle, and give it this one's scene.
void TarvStreamIn::Close(int handle) {
    builders.Wait(handle);
    pool.Erase(handle);
    TARV_LOGI("close in stream %{public}d", handle);
}

void TarvStreamIn::Update(int handle) {
    const auto refill = Locking([](TarvStreamIn& stream) { stream.Refill("update in stream"); });
    pool.With(handle, refill);
    if (handle == TARV_ALL_STREAMS) {
        ForeachActive(refill);
    }
    RefAllChainDevices();
}

void TarvStreamIn::Read(int handle, RawBufs bufs, const SceneInfo& info) {
    if (bufs.empty()) {
        return;
    }
    const audio_devices_t outDevices = TarvStreamOut::GetAudioDevice();
    const auto period = Locking([&](TarvStreamIn& stream) { stream.Process(bufs, info, outDevices); });
    if (!pool.WithActive(handle, period)) {
        TARV_LOGI("start in stream %{public}d", handle);
        pool.Start(handle);
        pool.WithActive(handle, period);
    }
}

void TarvStreamIn::Read(int handle, void* data, size_t size, const SceneInfo& info) {
    if (data != nullptr) {
        const RawBuf bufs[] = {{data, size}};
        Read(handle, bufs, info);
    }
}

void TarvStreamIn::Clear() {
    builders.Wait(TARV_ALL_STREAMS);
    PooledStream::Clear();
}

void TarvStreamIn::AwaitBuildsAtUnload() {
    builders.AbandonLibrary();
    builders.Wait(TARV_ALL_STREAMS);
}

audio_devices_t TarvStreamIn::GetAudioDevice() {
    return pool.Peek(DevicesOf);
}

audio_input_flags_t TarvStreamIn::GetFlag(int handle) {
    return PeekField(handle, &TarvStreamIn::Flags, AUDIO_INPUT_FLAG_NONE);
}

audio_source_t TarvStreamIn::GetSource(int handle) {
    return PeekField(handle, &TarvStreamIn::Source, AUDIO_SOURCE_UNKNOWN);
}

std::string TarvStreamIn::GetPropValue(int handle, const std::string& key) {
    std::string answer;
    pool.With(handle, [&](TarvStreamIn& stream) { answer = stream.GetPropValue(key); });
    return answer;
}

std::string TarvStreamIn::GetParameters(const StrParams& params) {
    if (!params.Has("nearby_record_time")) {
        return AskChains(params);
    }
    return pool.Peek([](auto actives) {
        if (actives.empty()) {
            return std::string();
        }
        const int64_t time = actives.front()->firstProcessTimeUs;
        return std::to_string(time / US_PER_SECOND) + "," + std::to_string(time % US_PER_SECOND);
    });
}

// A stream that stands by has its chain already, so it is told too.
void TarvStreamIn::SetParameters(const StrParams& params) {
    ForeachActive([&](TarvStreamIn& stream) { stream.chain.SetParameters(params); }, true);
}

void TarvStreamIn::RefChainDevices() {
    const audio_devices_t outDevices = TarvStreamOut::GetAudioDevice();
    ForeachActive([outDevices](TarvStreamIn& stream) { stream.chain.RefDevices(stream.device, outDevices); });
}

void TarvStreamIn::RefAllChainDevices() {
    RefChainDevices();
    TarvStreamOut::RefChainDevices();
}

void TarvStreamIn::Refill(const char* occasion) {
    Reformat([this] { TarvPlatform::Instance()->FillStreamIn(*this); });
    UpdateDevice();
    Print(occasion);
}

std::string TarvStreamIn::GetPropValue(const std::string& key) {
    if (key != "need_restart_stream" || chain.GetScene() != "VoipScene") {
        return {};
    }
    const std::string from(TRACE_START);
    const std::string to(TRACE_STOP);
    if (!trace.CheckOverrun(from, to, OVERRUN_US, OVERRUNS_IN_A_ROW) &&
        !trace.CheckOverrun(from, to, OVERRUN_US, OVERRUN_WINDOW, OVERRUN_PERCENT)) {
        return {};
    }
    trace.Clear();
    return "true";
}

void TarvStreamIn::Process(RawBufs bufs, const SceneInfo& info, audio_devices_t otherDevice) {
    if (firstProcessTimeUs == 0) {
        firstProcessTimeUs = MiscHelps::GetCurrentTimeUs();
    }
    TarvStream::Process(bufs, info, otherDevice);
    if (!bufs.empty()) {
        BufferConvertByChannelMask(bufs.front().data, bufs.front().size);
    }
}

// A client that asked for mono gets the mean of the first two channels, in both of them.
void TarvStreamIn::BufferConvertByChannelMask(void* data, size_t size) {
    if (requestedMask != AUDIO_CHANNEL_IN_MONO || config.AudioFormat() != AUDIO_FORMAT_PCM_16_BIT || data == nullptr) {
        return;
    }
    const size_t frameSize = config.FrameSize();
    int16_t pair[2];
    if (frameSize < sizeof pair || size != config.PeriodSize() * frameSize) {
        return;
    }
    auto* const end = static_cast<std::byte*>(data) + size;
    for (auto* frame = static_cast<std::byte*>(data); frame != end; frame += frameSize) {
        std::memcpy(pair, frame, sizeof pair);  // the host's buffer need not be aligned
        pair[0] = pair[1] = static_cast<int16_t>(pair[0] / 2 + pair[1] / 2);
        std::memcpy(frame, pair, sizeof pair);
    }
    dump.DumpAudio("after_convert", {data, size});
}

std::string TarvStreamIn::ToString() const {
    return config.ToString() + "source=" + std::to_string(source) + "\n" + TarvStream::ToString();
}

void TarvStreamIn::Print(const char* prefix) const {
    TarvStream::Print(prefix);
    TARV_LOGI("%{public}s %{public}d, source=%{public}d, standbys=%{public}d,actives=%{public}d", prefix, Handle(),
              Source(), pool.StandbyCount(), pool.ActiveCount());
}

}  // namespace tarv
