/*
 * Carries playback streams from opening through periods to closing, and keeps the amplifier, the
 * platform and the processing chains informed. The streams live in one pool; an operation finds
 * its stream by handle and runs a locked step on it. A start, or a period for a stream that stands
 * by, moves it to the running ones, and a stop moves it back. Start, Stop and Update tell the
 * amplifier its status after such a step has released its locks.
 */
#include "stream/tarv_stream_out.h"

#include <chrono>
#include <thread>

#include "config/environment.h"
#include "device/tarv_device.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_stream_in.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

std::mutex zeroVolumeLock;  // held from a change of forceMute until the amplifier has been told

void TellAmplifier(std::string_view key) {
    TarvDevice::UpdateDeviceStatus(SMARTPA_DEVICE, key);
}

// The map is built on the stack, because every period asks.
int GetPriorityHandle(TarvStreamPool<TarvStreamOut>::Streams actives) {
    constexpr size_t NODE_SIZE = 48;
    // Room for MAX_OUTPUT_STREAMS nodes of NODE_SIZE bytes. When it runs out, the resource takes
    // more from the default heap resource, so the cost is an allocation and not a failure.
    alignas(std::max_align_t) std::byte storage[MAX_OUTPUT_STREAMS * NODE_SIZE];
    std::pmr::monotonic_buffer_resource memory(storage, sizeof storage);
    TarvPlatform::StreamFlags flags(&memory);
    for (const auto& stream : actives) {
        flags.emplace(stream->Handle(), stream->Flags());
    }
    // Runs inside Peek, under the pool's list lock, so the platform must decide from these flags
    // without calling the pool.
    return TarvPlatform::Instance()->GetStreamPriority(flags);
}

}  // namespace

TarvStreamPool<TarvStreamOut> TarvStreamOut::pool;
std::atomic<bool> TarvStreamOut::forceMute;

void TarvStreamOut::Open(int handle) {
    pool.Open(handle, [](TarvStreamOut& stream) { stream.Refill("open out stream"); });
    TarvPlatform::Instance()->UpdateStreamHandle(handle, "tarv_open", pool);
    RefAllChainDevices();
}

// Works in two locked steps, so that the amplifier and the platform are told between them with
// nothing locked. A period can slip in there, before popElim exists.
void TarvStreamOut::Start(int handle, const SceneInfo& info) {
    const auto route = Locking([&](TarvStreamOut& stream) {
        stream.UpdateDevice();
        stream.TryOpenDspAlgoChain(info);
    });
    const auto prepare = Locking([](TarvStreamOut& stream) {
        stream.popElim = std::make_unique<AlgoPopElim>(stream.config);
        stream.trace.RefItemTickThr(stream.config);
        stream.StartDump();
        stream.Print("start out stream");
    });

    pool.Start(handle);
    if (!pool.WithActive(handle, route)) {
        return;
    }
    RefAllChainDevices();
    TellAmplifier(Environment::Instance()->GetBoolPara("stream_out_start_not_force") ? status::NONE : status::FORCE_ON);
    TarvPlatform::Instance()->RefreshSmartpaAlgoStatus();
    TarvPlatform::Instance()->UpdateStreamHandle(handle, "tarv_start", pool);
    pool.WithActive(handle, prepare);
}

// The stream stays in its list; the handle serves only the log.
void TarvStreamOut::Standby(int handle) {
    TellAmplifier(status::FORCE_ON);
    TARV_LOGI("standby out stream %{public}d", handle);
}

void TarvStreamOut::PreRoute(int /*handle*/) {
    TellAmplifier(status::TRY_OFF);
}

void TarvStreamOut::Stop(int handle) {
    // The reserved stream keeps running with its chain, and the amplifier is not told.
    if (handle == TarvPlatform::Instance()->GetReservedHandle()) {
        TARV_LOGI("not need stop handle(%{public}d)", handle);
        return;
    }
    // The item holds the pool shared, so no other thread can erase the stream during this work. It
    // ends with the if statement, before the amplifier is told. A stream that already stood by
    // goes through the same cleanup.
    if (const TarvStreamItem<TarvStreamOut> item = pool.DoStop(handle); item.stream != nullptr) {
        item.stream->Locked([](TarvStreamOut& stream) {
            stream.DelAlgoChain();
            stream.StopDump(false, true);
            stream.popElim.reset();
            stream.TryCloseDspAlgoChain();
            stream.Print("stop out stream");
        });
    } else {
        return;
    }
    TellAmplifier(status::NONE);
    TARV_LOGI("stop out stream %{public}d", handle);
}

void TarvStreamOut::Close(int handle) {
    pool.Erase(handle);
    TarvPlatform::Instance()->UpdateStreamHandle(handle, "tarv_close", pool);
    TARV_LOGI("close out stream %{public}d", handle);
}

void TarvStreamOut::Update(int handle) {
    const auto refill = Locking([](TarvStreamOut& stream) { stream.Refill("update out stream"); });
    if (!pool.With(handle, refill)) {
        TARV_LOGD("upate out stream %{public}d not exist", handle);
    }
    if (handle == TARV_ALL_STREAMS) {
        ForeachActive(refill);
    }
    RefAllChainDevices();
    if (pool.ActiveCount() != 0) {
        TellAmplifier(status::NONE);
    }
}

void TarvStreamOut::Write(int handle, void* data, size_t size, const SceneInfo& info) {
    if (data == nullptr) {
        return;
    }
    const audio_devices_t inDevices = TarvStreamIn::GetAudioDevice();
    const audio_devices_t outDevices = GetAudioDevice();
    const auto period = Locking([&](TarvStreamOut& stream) {
        // One A2DP bit among the output devices is enough to skip the eliminator. It is null in a
        // stream that a period moved to the running ones without Start.
        if ((outDevices & AUDIO_DEVICE_OUT_ALL_A2DP) == 0 && stream.popElim != nullptr) {
            stream.popElim->Process(data, size);
        }
        stream.TryOpenDspAlgoChain(info);
        stream.Process(data, size, info, inDevices);
    });
    // A stream that stands by is moved and gets this period on the second try; for an unknown
    // handle both tries fail and the period is dropped.
    if (!pool.WithActive(handle, period)) {
        pool.Start(handle);
        pool.WithActive(handle, period);
    }
}

int TarvStreamOut::MockWrite(int handle, size_t bytes) {
    if (!forceMute) {
        return 0;
    }
    const int64_t now = MiscHelps::GetSystemTimeNs(CLOCK_MONOTONIC);
    uint64_t sleepUs = 0;
    if (!pool.WithActive(handle, Locking([&](TarvStreamOut& stream) { sleepUs = stream.MockSleepUs(bytes, now); }))) {
        return 0;
    }
    // Sleeps with no lock held, because a stop or close would otherwise wait until the sleep is
    // over.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<uint32_t>(sleepUs)));
    const auto end = static_cast<int64_t>(now + sleepUs * NS_PER_US);
    // The stream may have stopped during the sleep, so it is looked up again, and the answer is 0
    // if it no longer runs. An atomic store needs no stream lock.
    return pool.WithActive(handle, [end](TarvStreamOut& stream) { stream.lastMockWriteNs = end; }) ? 1 : 0;
}

// Unsigned on purpose: an earlier write whose end is still ahead counts as long past.
uint64_t TarvStreamOut::MockSleepUs(size_t bytes, int64_t nowNs) const {
    if (config.FrameSize() == 0 || config.SampleRate() == 0) {
        return 0;
    }
    // For example, 3840 bytes in frames of 4 bytes at 48000 Hz play for 20000 us. If the last mock
    // write ended 5000 us ago, 15000 us are left to sleep; after 25000 us nothing is left, and
    // with no earlier write it is the full 20000.
    const uint64_t playUs = bytes * US_PER_SECOND / config.FrameSize() / config.SampleRate();
    const uint64_t last = lastMockWriteNs;
    const uint64_t elapsedUs = last != 0 ? (nowNs - last) / NS_PER_US : 0;
    return elapsedUs > playUs ? 0 : playUs - elapsedUs;
}

audio_devices_t TarvStreamOut::GetAudioDevice() {
    const auto [priority, devices] = pool.Peek([](auto actives) {
        // Only the choice is made here. The chosen stream's devices need a second Peek, because a
        // look must not call a pool; if that stream is closed in between, the answer is
        // AUDIO_DEVICE_NONE.
        const int handle = GetPriorityHandle(actives);
        return std::pair(handle, handle < 0 ? DevicesOf(actives) : AUDIO_DEVICE_NONE);
    });
    return priority < 0 ? devices : GetAudioDevice(priority);
}

audio_devices_t TarvStreamOut::GetAudioDevice(int handle) {
    return pool.Peek<audio_devices_t>(handle, AUDIO_DEVICE_NONE, std::mem_fn(&TarvStreamOut::GetDevice));
}

audio_output_flags_t TarvStreamOut::GetFlag(int handle) {
    return pool.Peek<audio_output_flags_t>(handle, AUDIO_OUTPUT_FLAG_NONE, std::mem_fn(&TarvStreamOut::Flags));
}

std::string TarvStreamOut::GetParameters(const StrParams& params) {
    return AskChains(params);
}

void TarvStreamOut::SetParameters(const StrParams& params) {
    ForeachActive([&](TarvStreamOut& stream) {
        StreamTrace::SetParameters(params);
        stream.chain.SetParameters(params);
    });
    SetZeroVolume(params);
}

void TarvStreamOut::SetZeroVolume(const StrParams& params) {
    bool zero = false;
    if (params.Get("zero_volume", zero) < 0) {
        return;
    }
    {
        // Without this lock, two callers could set forceMute in one order and reach the amplifier
        // in the other, leaving the two in disagreement.
        const std::lock_guard guard(zeroVolumeLock);
        forceMute = zero;
        TellAmplifier(zero ? status::PD_LOCK : status::PD_UNLOCK);
    }
    if (!zero) {
        // With 0, the first mock write of the next mute sleeps its full play time; an old end
        // would count as long past and let it return at once.
        ForeachActive([](TarvStreamOut& stream) { stream.lastMockWriteNs = 0; });
        return;
    }
    TARV_LOGI("[ZERO_VOLUME_DBG] close smartPa");
    if (const std::optional<std::string> text = params.Find("routing")) {
        int routing = 0;
        ParseLeadingNumber(*text, routing);
        TARV_LOGI("[ZERO_VOLUME_DBG] routing:(%{public}d)", routing);
    }
}

void TarvStreamOut::RefChainDevices() {
    const audio_devices_t inDevices = TarvStreamIn::GetAudioDevice();
    ForeachActive([inDevices](TarvStreamOut& stream) { stream.chain.RefDevices(inDevices, stream.device); });
}

// Each chain is given both input and output devices, so a change in playback must reach the
// capture chains too.
void TarvStreamOut::RefAllChainDevices() {
    RefChainDevices();
    TarvStreamIn::RefChainDevices();
}

void TarvStreamOut::Refill(const char* occasion) {
    Reformat([this] { TarvPlatform::Instance()->FillStreamOut(*this); });
    UpdateDevice();
    Print(occasion);
}

void TarvStreamOut::Process(void* data, size_t size, const SceneInfo& info, audio_devices_t otherDevice) {
    if (IsReportDue()) {
        TarvDevice::DeviceBatteryReport(SMARTPA_DEVICE);
    }
    TarvStream::Process(data, size, info, otherDevice);
}

std::string TarvStreamOut::ToString() const {
    return config.ToString() + TarvStream::ToString();
}

void TarvStreamOut::Print(const char* prefix) const {
    TarvStream::Print(prefix);
    TARV_LOGI("%{public}s %{public}d, standbys=%{public}d,actives=%{public}d", prefix, Handle(), pool.StandbyCount(),
              pool.ActiveCount());
}

}  // namespace tarv
