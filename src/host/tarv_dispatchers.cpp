// The exported dispatchers of stream and voice events. Every period comes through here.
#include "host/asd_adapter.h"
#include "host/tarv_interface.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "tarv/bounds.h"
#include "utils/log.h"

namespace tarv {
namespace {

// Unpack accepts only the exact size, so a changed layout would make it drop the records of hosts
// that use the old one. This stops the build instead.
static_assert(sizeof(TarvEarlyOpenRecord) == 28);

constexpr TarvScene::TriggerSrc STREAM = TarvScene::TriggerStream;

// Each of the three dispatchers calls this before anything else. ReadInStreamData does not, but
// the capture module's trace points around it go through RefInStream and so refresh the switches
// in every period.
void RefSwitches() {
    TarvLog::RefDebug();
    TarvStream::RefDumpProperty();
}

// The record that the host passed, when it has exactly that size. It need not be aligned.
template <typename Record>
std::optional<Record> Unpack(const void* data, size_t size) {
    // Copying into a local record is what permits any alignment. For a voice session, 4 bytes are
    // accepted, while 8 bytes or a null pointer give an empty optional.
    Record record{};
    const bool ok = data != nullptr && size == sizeof record && memcpy_s(&record, sizeof record, data, size) == 0;
    return ok ? std::optional(record) : std::nullopt;
}

// As much of a stream's custom key as the HAL would be given. It is chosen without regard to a device.
std::string_view StreamKey(decltype(&ChooseOutDevice) choose, int handle) {
    // One character is held back for the terminator in the HAL's buffer, so the stream sees the
    // same text as the HAL would.
    return choose(handle, AUDIO_DEVICE_NONE, TarvScene::PRIMARY_GROUP).customKey.substr(0, CUSTOM_KEY_SIZE - 1);
}

void StartTarvOutStream(audio_io_handle_t handle) {
    TarvStreamConfig config;
    TarvStreamOut::GetStreamConfig(handle, config);
    // Only the primary output starts the detection for playback. The flags, channels and format
    // come from the stream, so its configuration is fetched first.
    if ((config.Flags() & AUDIO_OUTPUT_FLAG_PRIMARY) != 0) {
        AsdAdapter::Instance()->Start(ASD_TYPE_PLAYBACK, config.Channels(), config.AudioFormat());
    }
    // The scene is looked up before StartScene runs, so the stream starts with the one active
    // until then. WritePeriod looks it up again for each period, which is how a later change
    // reaches the stream.
    TarvStreamOut::Start(handle, GetOutActiveSceneInfo(handle));
    TarvScene::StartScene(STREAM, handle);
}

// Takes all it needs from the host's record and looks up neither scene nor key, unlike
// OpenTarvInStream.
void EarlyOpenTarvInStream(audio_io_handle_t handle, const TarvEarlyOpenRecord& record) {
    TarvStreamConfig config;
    config.SetIoHandle(handle);
    config.SetAudioFormat(record.format);
    config.SetSampleRate(record.sampleRate);
    config.SetChannelMask(record.channelMask);
    config.SetFlags(record.flags);
    config.SetPeriodSize(record.periodSize);
    TarvStreamIn::EarlyOpen(config, record.source, record.device);
}

void OpenTarvInStream(audio_io_handle_t handle) {
    const std::string_view key = StreamKey(ChooseInDevice, handle);
    TARV_LOGD("tempKey %{public}s", std::string(key));
    // This scene is only the first choice, as ReadPeriod looks it up anew for every period.
    TarvStreamIn::Open(handle, GetActiveSceneInfo(handle, key));
}

void StartTarvInStream(audio_io_handle_t handle) {
    TarvStreamIn::Start(handle);
    TarvScene::StartScene(STREAM, handle);
    TarvStreamConfig config;
    TarvStreamIn::GetStreamConfig(handle, config);
    // Unlike playback, every capture starts the detection, whatever its flags.
    AsdAdapter::Instance()->Start(ASD_TYPE_CAPTURE, config.Channels(), config.AudioFormat());
}

// Scene detection hears a capture after the chain, and a playback before it.
void ReadPeriod(audio_io_handle_t handle, RawBufs period) {
    // A period without audio is dropped whole: neither the chain nor the detection sees it.
    if (HasAudio(period)) {
        TarvStreamIn::Read(handle, period, GetActiveSceneInfo(handle, StreamKey(ChooseInDevice, handle)));
        // The front buffer is the captured audio. An echo reference, when there is one, comes
        // second and is not passed to the detection.
        AsdAdapter::Instance()->Proc(ASD_TYPE_CAPTURE, period.front().data, period.front().size);
    }
}

void WritePeriod(audio_io_handle_t handle, void* data, size_t size) {
    if (data != nullptr && size != 0) {
        // Write gets the data as writable memory and may change it in place, so the detection has
        // to be fed first.
        AsdAdapter::Instance()->Proc(ASD_TYPE_PLAYBACK, data, size);
        TarvStreamOut::Write(handle, data, size, GetOutActiveSceneInfo(handle));
    }
}

// The operations that both directions serve alike.
template <typename Stream>
void RefAnyStream(audio_io_handle_t handle, int op, const void* data, AsdTypeIdEm channel) {
    // The trace point's data must be text that ends in a zero byte. An operation without a branch
    // here is ignored.
    if (op == TARV_OP_TRACE_POINT && data != nullptr) {
        Stream::Dot(handle, static_cast<const char*>(data));
    } else if (op == TARV_OP_UPDATE || op == TARV_OP_POST_ROUTE) {
        Stream::Update(handle);
        TarvScene::UpdateScene(STREAM, handle);
    } else if (op == TARV_OP_STOP) {
        // The detection ends before the stream that feeds it, and the scene comes last.
        AsdAdapter::Instance()->Stop(channel);
        Stream::Stop(handle);
        TarvScene::StopScene(STREAM, handle);
    } else if (op == TARV_OP_CLOSE) {
        // A close leaves the scene and the detection alone. The stop operation is what ends those.
        Stream::Close(handle);
    }
}

}  // namespace

TarvStream::SceneInfo GetActiveSceneInfo(int handle, std::string_view key) {
    auto [name, scene] = TarvScene::GetActiveScene(handle);
    // With no active scene, the common one serves, provided it has at least one algorithm or DSP
    // chain. Otherwise the answer has no name, no chains and priority 0, but still carries the
    // key. An active scene is used even when its chains are empty.
    if (scene == nullptr) {
        name = TarvScene::COMMON_SCENE;
        scene = TarvScene::GetScene(name);
        if (scene == nullptr || (scene->GetAlgoChains().empty() && scene->GetDspAlgoChains().empty())) {
            return {{}, 0, {}, {}, key};
        }
    }
    const TarvScene::ChainIds& chains = scene->GetStreamChains();
    return {name, scene->GetPrority(), chains.algoChains, chains.dspAlgoChains, key};
}

TarvStream::SceneInfo GetOutActiveSceneInfo(int handle) {
    return GetActiveSceneInfo(handle, StreamKey(ChooseOutDevice, handle));
}

}  // namespace tarv

using namespace tarv;

void RefOutStream(audio_io_handle_t handle, int op, void* data, size_t size) {
    RefSwitches();
    switch (op) {
        case TARV_OP_OPEN:
            return TarvStreamOut::Open(handle);
        case TARV_OP_START:
            return StartTarvOutStream(handle);
        case TARV_OP_STANDBY:
            return TarvStreamOut::Standby(handle);
        case TARV_OP_WRITE:
            return WritePeriod(handle, data, size);
        case TARV_OP_PRE_ROUTE:
            // The scene stops before the route changes, and the later TARV_OP_POST_ROUTE updates
            // stream and scene again. The device is read after PreRoute, so the detection gets
            // what the streams report from then on.
            TarvScene::StopScene(STREAM, handle);
            TarvStreamOut::PreRoute(handle);
            return AsdAdapter::Instance()->SetOutputDevice(TarvStreamOut::GetAudioDevice());
        default:
            return RefAnyStream<TarvStreamOut>(handle, op, data, ASD_TYPE_PLAYBACK);
    }
}

void RefInStream(audio_io_handle_t handle, int op, void* data, size_t size) {
    RefSwitches();
    switch (op) {
        case TARV_OP_EARLY_OPEN:
            // A record of the wrong size is ignored, and the host is not told.
            if (const auto record = Unpack<TarvEarlyOpenRecord>(data, size)) {
                EarlyOpenTarvInStream(handle, *record);
            }
            return;
        case TARV_OP_OPEN:
            return OpenTarvInStream(handle);
        case TARV_OP_START:
            return StartTarvInStream(handle);
        case TARV_OP_READ:
            // This operation has room for one buffer only, so the period has no echo reference.
            // ReadInStreamData is the way to pass one.
            return ReadPeriod(handle, std::array{RawBuf{data, size}});
        default:
            // Capture has no case for standby or pre-route, and RefAnyStream ignores both.
            return RefAnyStream<TarvStreamIn>(handle, op, data, ASD_TYPE_CAPTURE);
    }
}

// The order of the two buffers is fixed: captured audio first, reference second. ReadPeriod relies
// on it.
void ReadInStreamData(audio_io_handle_t handle, void* buf, size_t size, void* ecBuf, size_t ecSize) {
    ReadPeriod(handle, std::array{RawBuf{buf, size}, RawBuf{ecBuf, ecSize}});
}

void RefTarvVoice(int op, void* data, size_t size) {
    RefSwitches();
    switch (op) {
        case TARV_OP_START:
            if (const auto session = Unpack<uint32_t>(data, size)) {
                TarvVoice::StartSession(*session);
                // A call has no stream handle, so the voice trigger uses 0 both here and at the
                // stop.
                TarvScene::StartScene(TarvScene::TriggerVoice, 0);
            }
            return;
        case TARV_OP_STOP:
            // The scene goes on when StopSession answers false, and also when the data is not a
            // session id.
            if (const auto session = Unpack<uint32_t>(data, size); session && TarvVoice::StopSession(*session)) {
                TarvScene::StopScene(TarvScene::TriggerVoice, 0);
            }
            return;
        case TARV_OP_STANDBY:
            // The flag is true for standby alone. An update and the end of a route change pass
            // false.
            return TarvVoice::UpdateDevice(true);
        case TARV_OP_UPDATE:
        case TARV_OP_POST_ROUTE:
            return TarvVoice::UpdateDevice(false);
        case TARV_OP_PRE_ROUTE:
            return TarvVoice::PreRouteDevice();
        default:
            return;
    }
}
