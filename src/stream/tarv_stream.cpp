#include "stream/tarv_stream.h"

#include "algo/algo_parameters.h"
#include "config/environment.h"
#include "dsp/virtual_dsp.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "utils/log.h"
#include "utils/property_switch.h"
#include "utils/text.h"

namespace tarv {
namespace {

constinit PropertySwitch dumpProperty(Environment::DUMP_PROPERTY);

// A phone that is sold never records its user.
bool DumpsForbidden() {
    return Environment::Instance()->GetBoolPara(Environment::COMMERCIAL_VERSION);
}

void DumpDescription(StreamDump& dump, const std::string& text) {
    dump.DumpText("TarvStreamConfig", text, ".pcm");
}

}  // namespace

std::atomic<int> TarvStream::dumpSign;
std::atomic<int> TarvStream::dumpingStreams;

std::string TarvStream::GetParameters(const StrParams& params) {
    RefDumpProperty();
    std::string answer = TarvStreamIn::GetParameters(params);
    return answer.empty() ? TarvStreamOut::GetParameters(params) : answer;
}

void TarvStream::SetParameters(const StrParams& params) {
    AlgoParameters::Instance()->SetParameters(params);
    TarvStreamIn::SetParameters(params);
    TarvStreamOut::SetParameters(params);
    RefDumpProperty();
    SetDumpParameters(params);
}

bool TarvStream::IsPlayBack(int handle) {
    return TarvStreamOut::pool.IsActive(handle);
}

TarvStream::TarvStream(int handle, std::string_view dir) : handle(handle), playback(dir != DIR_IN) {
    Reformat([&] {
        config.SetIoHandle(handle);
        config.SetDir(dir);
    });
    trace.SetTag("stream" + std::to_string(handle));
}

TarvStream::~TarvStream() {
    TryCloseDspAlgoChain();
    if (dumping) {
        --dumpingStreams;
    }
}

audio_devices_t TarvStream::GetDevice() const {
    return TarvPlatform::Instance()->GetStreamDevices(handle, playback);
}

void TarvStream::UpdateDevice() {
    if (const audio_devices_t current = GetDevice(); current != AUDIO_DEVICE_NONE) {
        device = current;
    }
}

void TarvStream::Process(void* data, size_t size, const SceneInfo& info, audio_devices_t otherDevice) {
    const RawBuf bufs[] = {{data, size}};
    Process(bufs, info, otherDevice);
}

void TarvStream::Process(RawBufs bufs, const SceneInfo& info, audio_devices_t otherDevice) {
    if (IsReportDue()) {
        TARV_LOGI("handle %{public}d: Process,ProcessCount:%{public}lu", handle, periodCount);
    }
    ++periodCount;
    const int earlierUid = chain.GetUid();
    TryCreateAlgoChain(info, otherDevice);
    if (dump.IsStarted()) {
        DumpRaw(bufs);
    }
    if (chain.IsNull()) {
        return;
    }
    if (chain.GetUid() != earlierUid) {
        TARV_LOGD("stream %{public}s: period_size=%{public}d,frameSize=%{public}d,channels=%{public}u", config.Dir(),
                  config.PeriodSize(), config.FrameSize(), config.Channels());
    }
    trace.Dot(TRACE_BEFORE_ALGO);
    chain.Process(bufs, dump);
    trace.Dot(TRACE_AFTER_ALGO);
}

std::string TarvStream::ToString() const {
    return "device=" + ToHex(device) + "\n";
}

void TarvStream::Print(const char* prefix) const {
    TARV_LOGI(
        "%{public}s %{public}d,format=%{public}u,mask=0x%{public}x,flags=0x%{public}x,channels=%{public}u,"
        "rate=%{public}d,period=%{public}d,frame=%{public}d,device=0x%{public}x",
        prefix, handle, config.AudioFormat(), config.ChannelMask(), config.Flags(), config.Channels(),
        config.SampleRate(), config.PeriodSize(), config.FrameSize(), device.load());
    if (!chain.IsNull()) {
        TARV_LOGI("%{public}s %{public}d,algo scene=%{public}s,chain uid=%{public}d, chain descr=%{public}s", prefix,
                  handle, chain.GetScene(), chain.GetUid(), chain.GetDesc());
    }
}

int TarvStream::MatchAlgoChain(std::span<const int> uids, std::string_view key) const {
    for (const int uid : uids) {
        const AlgoChainConfig& candidate = AlgoChainConfig::Get(uid);
        if (MatchCondition(candidate) && MatchFormat(candidate) && MatchCustomKey(candidate.GetCustomKey(), key)) {
            return uid;
        }
    }
    return NO_CHAIN;
}

int TarvStream::MatchDspAlgoChain(const SceneInfo& info) const {
    for (const int uid : info.dspAlgoChains) {
        const DspAlgoChainConfig& candidate = DspAlgoChainConfig::Get(uid);
        if (MatchCondition(candidate) && MatchCustomKey(candidate.GetCustomKey(), info.customKey)) {
            return uid;
        }
    }
    return NO_CHAIN;
}

bool TarvStream::MatchCondition(const ChainCondition& condition) const {
    return condition.PlayBack() == playback && MatchDevice(condition.GetDevices());
}

// A stream that is routed nowhere gets no chain, not even one for any device.
bool TarvStream::MatchDevice(audio_devices_t chainDevices) const {
    const audio_devices_t streamDevices = device;
    if (streamDevices == AUDIO_DEVICE_NONE) {
        return false;
    }
    TARV_LOGD("stream %{public}d: chainDevice=%{public}x, streamDevice=%{public}x", handle, chainDevices,
              streamDevices);
    return chainDevices == AUDIO_DEVICE_NONE || (chainDevices & streamDevices) != 0;
}

bool TarvStream::MatchCustomKey(const std::string& chainKey, std::string_view streamKey) {
    TARV_LOGD("chainCustomKey=%{public}s, inputPath=%{public}s", chainKey, std::string(streamKey));
    if (chainKey.empty()) {
        return true;
    }
    if (chainKey != streamKey) {
        return false;
    }
    TARV_LOGD("customKey match:%{public}s", chainKey);
    return true;
}

bool TarvStream::MatchFormat(const AlgoChainConfig& chainConfig) const {
    if (chainConfig.algos.empty()) {
        return false;
    }
    const AlgoConfig& first = chainConfig.algos.front();
    for (int channel = 0; channel < std::ssize(first.GetInMap()); ++channel) {
        if (const AlgoFormat& wanted = first.GetInFormat(channel); wanted != algoFormat) {
            TARV_LOGD("format mismatch stream %{public}d: in=%{public}s; stream=%{public}s", handle, wanted.ToString(),
                      algoFormat.ToString());
            return false;
        }
    }
    return true;
}

void TarvStream::TryCreateAlgoChain(const SceneInfo& info, audio_devices_t otherDevice) {
    const int uid = info.name.empty() ? NO_CHAIN : MatchAlgoChain(info.algoChains, info.customKey);
    if (uid == NO_CHAIN) {
        DelAlgoChain();
    } else {
        CreateAlgoChain(info.name, uid, otherDevice);
    }
}

void TarvStream::CreateAlgoChain(std::string_view scene, int uid, audio_devices_t otherDevice) {
    if (chain.GetUid() == uid && chainFormat == algoFormat) {
        return;
    }
    DelAlgoChain();
    chainFormat = algoFormat;
    const audio_devices_t ownDevice = device;
    const AlgoChain::Info info{.stream = handle,
                               .uid = uid,
                               .scene = std::string(scene),
                               .format = algoFormat,
                               .inDevice = playback ? otherDevice : ownDevice,
                               .outDevice = playback ? ownDevice : otherDevice};
    const int result = chain.Create(info);
    DumpAlgoChainInfo();
    if (result != 0) {
        TARV_LOGE("stream %{public}d: create algo chain uid=%{public}d for %{public}s fail", handle, uid, info.scene);
        return;
    }
    TARV_LOGI("stream %{public}d: create algo chain uid=%{public}d for %{public}s ok", handle, uid, info.scene);
}

void TarvStream::DelAlgoChain() {
    if (!chain.IsNull()) {
        TARV_LOGI("stream %{public}d: del algo chain uid=%{public}d", handle, chain.GetUid());
        chain.Reset();
        DumpAlgoChainInfo();
    }
}

void TarvStream::TryOpenDspAlgoChain(const SceneInfo& info) {
    const int uid = info.name.empty() ? NO_CHAIN : MatchDspAlgoChain(info);
    if (uid == NO_CHAIN) {
        TryCloseDspAlgoChain();
    } else if (uid != dspChainId) {
        dspChainId = uid;
        TARV_LOGI("stream %{public}d: dsp algo chain uid=%{public}d", handle, uid);
        VirtualDsp::Instance()->Open(handle, DspAlgoChainConfig::Get(uid).ToRequest(info.priority));
    }
}

void TarvStream::TryCloseDspAlgoChain() {
    if (dspChainId != NO_CHAIN) {
        TARV_LOGI("stream %{public}d: dsp algo chain uid=%{public}d", handle, dspChainId);
        dspChainId = NO_CHAIN;
        VirtualDsp::Instance()->Close(handle);
    }
}

void TarvStream::RefDumpProperty() {
    const PropertySwitch::State state = dumpProperty.Read();
    if (state == PropertySwitch::ON) {
        RequestDumps(DUMP_BY_PROPERTY);
    } else if (state == PropertySwitch::OFF) {
        WithdrawDumps(DUMP_BY_PROPERTY, false);
    }
}

void TarvStream::SetDumpParameters(const StrParams& params) {
    const std::optional<std::string> command = params.Find("dump_audio_file");
    if (command == "pcm_start" || command == "factory_test_start") {
        RequestDumps(DUMP_BY_PARAMETER);
    } else if (command == "pcm_stop" || command == "factory_test_fail") {
        TarvPlatform::Instance()->DumpAudioFile("codec_dump");
        WithdrawDumps(DUMP_BY_PARAMETER, false);
    } else if (command == "factory_test_success") {
        WithdrawDumps(DUMP_BY_PARAMETER, true);
    }
}

// While the property stands, every period comes to RequestDumps or WithdrawDumps. They must then neither write what the
// audio threads share nor wait for the other direction's pool, unless some stream has a dump to start or stop.
void TarvStream::RequestDumps(DumpRequest request) {
    const bool requested = (dumpSign & request) == 0 && (dumpSign.fetch_or(request) & request) == 0;
    if (requested || HasDumpsToStart()) {
        TarvStreamIn::StartDumpAll();
        TarvStreamOut::StartDumpAll();
    }
}

void TarvStream::WithdrawDumps(DumpRequest request, bool deleteFiles) {
    if ((dumpSign & request) != 0) {
        dumpSign &= ~request;
    }
    if (dumpSign == 0 && dumpingStreams != 0) {
        TarvStreamIn::StopDumpAll(deleteFiles);
        TarvStreamOut::StopDumpAll(deleteFiles);
    }
}

// A stream dumps from its start, so only one that a period has set running can lack a dump.
bool TarvStream::HasDumpsToStart() {
    return dumpingStreams < TarvStreamIn::pool.ActiveCount() + TarvStreamOut::pool.ActiveCount() && !DumpsForbidden();
}

bool TarvStream::WantsDumpStart() const {
    return dumpSign != 0 && !dumping && !DumpsForbidden();
}

void TarvStream::StartDump() {
    if (!WantsDumpStart()) {
        return;
    }
    dumping = true;
    ++dumpingStreams;
    dump.Start(handle, config.Dir());
    DumpDescription(dump, ToString());
    if (!chain.IsNull()) {
        DumpAlgoChainInfo();
    }
    TARV_LOGD("stream %{public}d", handle);
    StopDump(false, false);  // a switch that went off meanwhile did not see this dump
}

void TarvStream::StopDump(bool deleteFiles, bool force) {
    if (!dumping || (dumpSign != 0 && !force) || DumpsForbidden()) {
        return;
    }
    trace.Dump(dump);
    dumping = false;
    --dumpingStreams;
    dump.Stop(deleteFiles);
    TARV_LOGD("stream %{public}d", handle);
}

void TarvStream::DumpRaw(RawBufs bufs) {
    for (size_t index = 0; index < bufs.size(); ++index) {
        // Short enough for the string's own storage.
        dump.DumpAudio(config.Dir() + "_raw" + std::to_string(index), bufs[index]);
    }
}

void TarvStream::DumpAlgoChainInfo() {
    if (dumping) {
        DumpDescription(dump, chain.DumpInfo());
        TARV_LOGI("dump algo chain for stream %{public}d", handle);
    }
}

}  // namespace tarv
