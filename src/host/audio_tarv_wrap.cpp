/*
 * Connects the audio HAL to the scene code. The HAL calls the module's hooks for streams, routes,
 * modes and parameters, and these become operations on the stream's handle. Device choices go back
 * to the HAL as ids, or as keys in buffers that it reads by pointer. Two listeners surround each
 * device update: the first prepares the route, the second brings the streams up to date.
 * AudioTarvWrapInit comes before everything else, and Init then supplies the device.
 */
#include "host/audio_tarv_wrap.h"

#include "adm/adm.h"
#include "host/hifi_faults_process.h"
#include "host/ultrasonic.h"
#include "platform/audio_format.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"

namespace tarv {
namespace {

// Kept so that the same object which was registered can be unregistered at exit.
std::shared_ptr<AudioTarvWrap> module;
// It has static lifetime, so the pointer given to InitTarvAudio stays valid after Init returns.
PlatformInfo platformInfo;
bool listening = false;

void RegisterListeners() {
    // Both AudioTarvWrapInit and Init come here. The flag lets only the first call register, and
    // after DeInit has cleared it the next Init registers again.
    if (!std::exchange(listening, true)) {
        AudioEventManager::GetInstance().RegisterListener(EVENT_BEFORE_DEVICE_UPDATE, TarvPreUpdateDevices);
        AudioEventManager::GetInstance().RegisterListener(EVENT_AFTER_DEVICE_UPDATE, TarvAftUpdateDevices);
    }
}

int UnregisterListeners() {
    listening = false;
    AudioEventManager::GetInstance().UnRegisterListener(EVENT_BEFORE_DEVICE_UPDATE, TarvPreUpdateDevices);
    // Only the outcome of this second removal is returned; DeInit passes it on to the HAL.
    return AudioEventManager::GetInstance().UnRegisterListener(EVENT_AFTER_DEVICE_UPDATE, TarvAftUpdateDevices);
}

void LogHook(audio_io_handle_t handle) {
    TARV_LOGD("in io_handle:%d", handle);
}

// Whether a stream hook has a stream to work on.
template <typename Stream>
bool Enter(const Stream* stream) {
    if (stream != nullptr) {
        LogHook(stream->io_handle);
    }
    return stream != nullptr;
}

void Tell(const stream_out* out, TarvOperation op) {
    RefOutStream(out->io_handle, op, nullptr, 0);
}

void Tell(const stream_in* in, TarvOperation op) {
    RefInStream(in->io_handle, op, nullptr, 0);
}

// Streams of these types are opened at each start and closed at each stop, in addition to the
// plain open and close hooks.
bool IsTransient(const stream_out* out) {
    return out->output_type >= OUTPUT_TRANSIENT_FIRST && out->output_type <= OUTPUT_TRANSIENT_LAST;
}

}  // namespace

void AudioTarvWrap::AudioTarvWrapInit() {
    TARV_LOGI("init");
    module = std::make_shared<AudioTarvWrap>();
    RegisterAudioModule(module);
    RegisterListeners();
}

void AudioTarvWrap::AudioTarvWrapExit() {
    DeInitHifiFaultsPorcess();
    // The listeners go before the module is released, so device updates no longer arrive while it
    // is taken down.
    UnregisterListeners();
    UnregisterAudioModule(module);
    module.reset();
}

int AudioTarvWrap::Init(audio_device* adev) {
    TARV_LOGI("in");
    platformInfo.adev = adev;
    RegisterListeners();
    Ultrasonic::Instance().Init();
    InitHifiFaultsPorcess();
    return InitTarvAudio(&platformInfo);
}

int AudioTarvWrap::DeInit(audio_device* /*adev*/) {
    DeInitHifiFaultsPorcess();
    DeInitTarvAudio();
    return UnregisterListeners();
}

int AudioTarvWrap::SetParametersBypass(audio_device* /*adev*/, StrParms* /*parms*/, const char* kv) {
    SetTarvParameters(kv);
    return 0;
}

char* AudioTarvWrap::GetParameters(audio_device* /*adev*/, StrParms* /*parms*/, const char* keys) {
    return GetTarvExtraParameters(keys);
}

int AudioTarvWrap::SetMode(audio_device* /*adev*/, audio_mode_t mode) {
    SetTarvMode(mode);
    return 0;
}

void AudioTarvWrap::ApplyVolume(audio_device* adev, const char*, const char*) {
    if (adev != nullptr) {
        ApplyPathInner(adev, adev->volume_route);
    }
}

void AudioTarvWrap::ApplyRoute(audio_device* adev, const char*, const char*) {
    if (adev != nullptr) {
        ApplyPathInner(adev, adev->route);
    }
}

// Every group but the primary one adds at most one output path and one input path.
void AudioTarvWrap::ApplyPathInner(audio_device* adev, audio_route* route) {
    const auto apply = [adev, route](const DeviceChoice& choice) {
        // The key is copied into a local buffer, so apply_path can use the pointer only during the
        // call.
        KeyBuffer key;
        CopyCustomKey(key, sizeof key, choice.customKey);
        if (!choice.customKey.empty() && adev->apply_path != nullptr) {
            adev->apply_path(route, key);
        }
    };
    // The groups are numbered from 0, and the first null name ends the list. Without a route the
    // loop does not run at all.
    for (int index = 0; route != nullptr; ++index) {
        const char* group = GetExprGroupName(index);
        if (group == nullptr) {
            return;
        }
        // The primary group's keys are published by SetOutputPath and SetInputPath instead.
        if (group != TarvScene::PRIMARY_GROUP) {
            apply(ChooseOutDevice(TARV_ALL_STREAMS, adev->out_devices, group));
            apply(ChooseInDevice(TARV_ALL_STREAMS, adev->in_device, group));
        }
    }
}

unsigned AudioTarvWrap::GetOutDevice(audio_device* adev, unsigned dev) {
    if (adev == nullptr) {
        return dev;
    }
    // Cleared first, so that 0 remains when no device is found. In that case the HAL's own choice
    // is returned unchanged; a positive id is both stored and returned.
    adev->out_device_id = 0;
    const int id = GetTarvOutDevice(0, adev->out_devices, nullptr, 0);
    TARV_LOGD("tarvDeviceId :%d", id);
    if (id <= 0) {
        return dev;
    }
    adev->out_device_id = id;
    return id;
}

int AudioTarvWrap::SetOutputPath(audio_device* adev) {
    if (adev == nullptr) {
        return -1;
    }
    const DeviceChoice choice = ChooseOutDevice(TARV_ALL_STREAMS, adev->out_devices, TarvScene::PRIMARY_GROUP);
    return PublishKey(choice, outPathKey, adev->out_path_key);
}

int AudioTarvWrap::SetInputPath(audio_device* adev) {
    if (adev == nullptr) {
        return -1;
    }
    const DeviceChoice choice = ChooseInDevice(TARV_ALL_STREAMS, adev->in_device, TarvScene::PRIMARY_GROUP);
    return PublishKey(choice, inPathKey, adev->in_path_key);
}

// Without a key the HAL's pointer stays, and the text behind it becomes empty.
int AudioTarvWrap::PublishKey(const DeviceChoice& choice, KeyBuffer& buffer, std::atomic<const char*>& halKey) {
    // Output and input share this lock, so their keys are published one at a time.
    const std::lock_guard guard(keyLock);
    // The whole buffer is cleared, so nothing of a longer earlier key stays behind a shorter new
    // one.
    std::ranges::fill(buffer, '\0');
    CopyCustomKey(buffer, sizeof buffer, choice.customKey);
    TARV_LOGD("tarvDeviceId :%d, tempKey:%s", choice.id, buffer);
    if (choice.customKey.empty()) {
        return -1;
    }
    // The HAL gets the buffer's address and not a copy, so the buffer must outlive this call. The
    // pointer is set only after the text is complete.
    halKey = buffer;
    return 0;
}

void AudioTarvWrap::OutOpen(stream_out* out) {
    if (Enter(out)) {
        Tell(out, TARV_OP_OPEN);
    }
}

void AudioTarvWrap::OutStart(stream_out* out) {
    if (!Enter(out)) {
        return;
    }
    // A transient stream has to be opened before the update and the start below can refer to it.
    if (IsTransient(out)) {
        Tell(out, TARV_OP_OPEN);
    }
    Tell(out, TARV_OP_UPDATE);
    Tell(out, TARV_OP_START);
    EnableADM();
}

void AudioTarvWrap::OutStop(stream_out* out) {
    if (!Enter(out)) {
        return;
    }
    Tell(out, TARV_OP_STOP);
    // The counterpart of the open in OutStart; it follows the stop, so the stream is closed only
    // once it no longer runs.
    if (IsTransient(out)) {
        Tell(out, TARV_OP_CLOSE);
    }
    DisableADMByHandle(out->io_handle);
}

void AudioTarvWrap::OutClose(stream_out* out) {
    if (Enter(out)) {
        Tell(out, TARV_OP_CLOSE);
    }
}

void AudioTarvWrap::InOpen(stream_in* in) {
    if (!Enter(in)) {
        return;
    }
    // Describes the capture format for the early open. A channel count without a mask falls back
    // to stereo, and the input bit is added to the device.
    TarvEarlyOpenRecord record{.format = in->format,
                               .sampleRate = in->sample_rate,
                               .channelMask = CaptureMask(CaptureChannels(*in)).value_or(AUDIO_CHANNEL_IN_STEREO),
                               .flags = CaptureFlags(*in),
                               .source = in->source,
                               .periodSize = CapturePeriodSize(*in),
                               .device = in->device | AUDIO_DEVICE_BIT_IN};
    TARV_LOGD("ch:0x%x fmt:%d rate:%u flg:0x%x s:%d", in->client_channel_mask, in->format, in->sample_rate, in->flags,
              record.source);
    // The early open goes first because it alone carries the format; the open after it has no
    // data. The record is a local, so its pointer holds only for this call.
    RefInStream(in->io_handle, TARV_OP_EARLY_OPEN, &record, sizeof record);
    Tell(in, TARV_OP_OPEN);
}

void AudioTarvWrap::InStart(stream_in* in) {
    if (Enter(in)) {
        Tell(in, TARV_OP_UPDATE);
        Tell(in, TARV_OP_START);
    }
}

void AudioTarvWrap::InStop(stream_in* in) {
    if (Enter(in)) {
        Tell(in, TARV_OP_STOP);
    }
}

void AudioTarvWrap::InClose(stream_in* in) {
    if (Enter(in)) {
        Tell(in, TARV_OP_CLOSE);
    }
}

int TarvPreUpdateDevices(audio_device* adev, const void* data) {
    TARV_LOGD("+");
    if (adev == nullptr || data == nullptr) {
        return -1;
    }
    // The ultrasonic algorithm is switched off before the route changes, and TarvAftUpdateDevices
    // switches it on again.
    Ultrasonic::Instance().EnableUltraAlgo(adev, false);
    RefOutStream(TARV_ALL_STREAMS, TARV_OP_PRE_ROUTE, nullptr, 0);
    return 0;
}

int TarvAftUpdateDevices(audio_device* adev, const void* data) {
    TARV_LOGD("+");
    if (adev == nullptr || data == nullptr) {
        return -1;
    }
    // All output streams are updated first, then all input streams, then the voice call if there
    // is one.
    RefOutStream(TARV_ALL_STREAMS, TARV_OP_UPDATE, nullptr, 0);
    RefInStream(TARV_ALL_STREAMS, TARV_OP_UPDATE, nullptr, 0);
    // Read once, so both tests below judge the same mode even if another thread changes it
    // meanwhile.
    const audio_mode_t mode = adev->mode;
    // A call can also run on the modem while the HAL's mode is normal. Mode normal with modem mode
    // in-call updates the voice scene; normal in both does not.
    if (mode == AUDIO_MODE_IN_CALL || (mode == AUDIO_MODE_NORMAL && adev->modem_mode == AUDIO_MODE_IN_CALL)) {
        RefTarvVoice(TARV_OP_UPDATE, nullptr, 0);
    }
    // Comes last, when the streams already have their new devices.
    Ultrasonic::Instance().EnableUltraAlgo(adev, true);
    return 0;
}

}  // namespace tarv
