/*
 * Answers the library's questions about streams, devices and routes by reading the primary HAL's
 * audio_device, and steers that HAL through the function pointers it carries. HalDevice is the way
 * in: it goes from the stored PlatformInfo to adev, and what calls it must expect null. A stream's
 * handle is turned into a HAL record through outputIndex or inputIndex, and the Fill methods copy
 * that record into the stream's configuration. Beside those indexes the class keeps mockConfigs,
 * which replaces part of an output's record. Mute, parameter and dump requests go on to helpers
 * without touching adev.
 */
#include "platform/vesk_platform.h"

#include "platform/audio_format.h"
#include "platform/dsp_param.h"
#include "platform/hifi_log_dump.h"
#include "platform/soc_dsp_param.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "utils/log.h"
#include "utils/lookup.h"

namespace tarv {
namespace {

// GetPlatformDeviceId gives AUDIO_DEVICE_NONE both for the first entry and for a name that is not
// listed. A caller that must tell the two apart has to compare the name with NO_DEVICE_NAME.
constexpr std::pair<std::string_view, audio_devices_t> DEVICE_NAMES[] = {
    {TarvPlatform::NO_DEVICE_NAME, AUDIO_DEVICE_NONE},
    {"AUDIO_DEVICE_OUT_EARPIECE", AUDIO_DEVICE_OUT_EARPIECE},
    {"AUDIO_DEVICE_OUT_SPEAKER", AUDIO_DEVICE_OUT_SPEAKER},
    {"AUDIO_DEVICE_OUT_WIRED_HEADSET", AUDIO_DEVICE_OUT_WIRED_HEADSET},
    {"AUDIO_DEVICE_OUT_WIRED_HEADPHONE", AUDIO_DEVICE_OUT_WIRED_HEADPHONE},
    {"AUDIO_DEVICE_OUT_USB_ACCESSORY", AUDIO_DEVICE_OUT_USB_ACCESSORY},
    {"AUDIO_DEVICE_OUT_USB_DEVICE", AUDIO_DEVICE_OUT_USB_DEVICE},
    {"AUDIO_DEVICE_OUT_REMOTE_SUBMIX", AUDIO_DEVICE_OUT_REMOTE_SUBMIX},
    {"AUDIO_DEVICE_IN_BUILTIN_MIC", AUDIO_DEVICE_IN_BUILTIN_MIC},
    {"AUDIO_DEVICE_IN_BACK_MIC", AUDIO_DEVICE_IN_BACK_MIC},
    {"AUDIO_DEVICE_IN_WIRED_HEADSET", AUDIO_DEVICE_IN_WIRED_HEADSET},
};

// Used by FillStreamOut for outputs that are not direct: OUTPUT_FAST, for instance, gives
// AUDIO_OUTPUT_FLAG_FAST. OUTPUT_DIRECT is left out because its flags come from the record's own
// config, and a type without an entry keeps the flags that the stream already has.
constexpr std::pair<uint32_t, audio_output_flags_t> USE_CASE_FLAGS[] = {
    {OUTPUT_PRIMARY, AUDIO_OUTPUT_FLAG_PRIMARY},           {OUTPUT_FAST, AUDIO_OUTPUT_FLAG_FAST},
    {OUTPUT_OFFLOAD, AUDIO_OUTPUT_FLAG_OFFLOAD},           {OUTPUT_MMAP, AUDIO_OUTPUT_FLAG_MMAP},
    {OUTPUT_MULTICHANNEL, AUDIO_OUTPUT_FLAG_MULTICHANNEL},
};

}  // namespace

// A null info is accepted. HalDevice then returns null until a later Init brings a device.
int VeskPlatform::Init(const PlatformInfo* info) {
    TarvPlatform::Init(info);
    TARV_LOGI("vesk platform init ok\n");
    return 0;
}

audio_device* VeskPlatform::HalDevice() const {
    // The atomic is read once into a local, so the pointer that is tested is also the one that is
    // followed, even if Init stores another in between.
    const PlatformInfo* info = platformInfo;
    return info != nullptr ? info->adev : nullptr;
}

// Null means either no HAL device or no record for the handle; callers treat the two alike. The
// record belongs to the HAL, so it is only read here.
const stream_out* VeskPlatform::GetPrimaryOutStream(int handle, SlotSearch search) const {
    const audio_device* adev = HalDevice();
    return adev != nullptr ? outputIndex.Find(adev->outputs, handle, search) : nullptr;
}

const stream_in* VeskPlatform::GetPrimaryInStream(int handle, SlotSearch search) const {
    const audio_device* adev = HalDevice();
    return adev != nullptr ? inputIndex.Find(adev->inputs, handle, search) : nullptr;
}

void* VeskPlatform::GetPrimaryDev() {
    audio_device* adev = HalDevice();
    if (adev == nullptr) {
        TARV_LOGE("adev is null\n");
    }
    return adev;
}

// The key alone picks the control. The direction is ignored, and a key that matches none of the
// four changes nothing beyond the log line.
void VeskPlatform::SetDeviceMute(bool state, const std::string& /*direction*/, const std::string& key) {
    TARV_LOGI("enter state:%{public}d key:%{public}s", state, key);
    if (key == "input_mute") {
        SocDspSetDeviceMute(DSP_INPUT_MUTE, state);
    } else if (key == "output_mute") {
        SocDspSetDeviceMute(DSP_OUTPUT_MUTE, state);
    } else if (key == "mute_call") {
        SocDspSetCallMute(state);
    } else if (key == "INCALL_MUSIC_Enable") {
        SocDspSetRideModeMute(state);
    }
}

void VeskPlatform::ReSelectDevices() {
    audio_device* adev = HalDevice();
    if (adev != nullptr && adev->select_devices != nullptr) {
        adev->select_devices(adev, 1);
    }
}

// Without a record the stream's configuration and source stay as they were. The same holds for the
// configuration in FillStreamOut.
void VeskPlatform::FillStreamIn(TarvStreamIn& stream) {
    TarvStreamConfig& config = stream.GetConfig();
    const stream_in* in = GetPrimaryInStream(config.IoHandle(), SlotSearch::ALL_RECORDS);
    if (in == nullptr) {
        return;
    }
    TARV_LOGD("ch:0x%x fmt:%d rate:%u flg:0x%x s:%d", in->channel_mask, in->format, in->sample_rate, in->flags,
              in->source.load());
    const uint32_t channels = CaptureChannels(*in);
    config.SetAudioFormat(in->format);
    config.SetSampleRate(in->sample_rate);
    // The mask is worked out from the channel count rather than copied from the record. A count
    // for which CaptureMask has no answer leaves the old mask in place.
    config.SetChannelMask(CaptureMask(channels).value_or(config.ChannelMask()));
    if (in->flags == AUDIO_INPUT_FLAG_NONE) {
        TARV_LOGI("flags is AUDIO_INPUT_FLAG_NONE\n");
    }
    config.SetFlags(CaptureFlags(*in));
    // A zero sample size, channel count or rate leaves no usable period, so the previous period
    // size is kept instead of asking CapturePeriodSize.
    if (SampleBytes(in->format) * channels != 0 && in->config.rate != 0) {
        config.SetPeriodSize(CapturePeriodSize(*in));
    }
    stream.SetSource(in->source);
}

void VeskPlatform::FillStreamOut(TarvStreamOut& stream) {
    TarvStreamConfig& config = stream.GetConfig();
    const stream_out* out = GetPrimaryOutStream(config.IoHandle(), SlotSearch::ALL_RECORDS);
    if (out == nullptr) {
        return;
    }
    // A direct output is described by the format, rate, mask and flags in its config member, any
    // other output by the fields of the record itself. The period size comes from the record in
    // both cases.
    const bool direct = out->output_type == OUTPUT_DIRECT;
    config.SetFlags(direct ? out->config.flags : Lookup(USE_CASE_FLAGS, out->output_type).value_or(config.Flags()));
    // The flags are set before this step because FillFromMock does not write them. When it returns
    // true, the HAL's format, rate and period must not be copied over the ones it has just put in.
    if (FillFromMock(config)) {
        TARV_LOGI(
            "fresh out stream handle:%{public}d to format:0x%{public}x, flg:0x%{public}x,channels:%{public}u, "
            "rate:%{public}u, channel_mask:0x%{public}x",
            config.IoHandle(), config.AudioFormat(), config.Flags(), config.Channels(), config.SampleRate(),
            config.ChannelMask());
        return;
    }
    config.SetAudioFormat(direct ? out->config.format : out->format);
    config.SetSampleRate(direct ? out->config.sample_rate : out->sample_rate);
    config.SetChannelMask(direct ? out->config.channel_mask : out->channel_mask);
    config.SetPeriodSize(out->period_size);
}

// The channel mask stays the HAL's.
bool VeskPlatform::FillFromMock(TarvStreamConfig& config) {
    // FillStreamOut's caller already holds the stream's lock, so mockLock is taken second. Code
    // that runs under mockLock must therefore not take a stream's lock, or the two could wait for
    // each other.
    const std::lock_guard guard(mockLock);
    const auto found = mockConfigs.find(config.IoHandle());
    if (found == mockConfigs.end()) {
        return false;
    }
    config.SetAudioFormat(found->second.AudioFormat());
    config.SetSampleRate(found->second.SampleRate());
    config.SetPeriodSize(found->second.PeriodSize());
    return true;
}

// For playback the record only proves that the handle is known: the devices returned are those of
// the whole HAL device, the same for every known output. A capture record has a device of its own,
// to which the input bit is added.
audio_devices_t VeskPlatform::GetStreamDevices(int handle, bool playback) {
    if (playback) {
        // Read once: an unload may take the device away while a chain build is asking.
        const audio_device* adev = HalDevice();
        return adev != nullptr && GetPrimaryOutStream(handle, SlotSearch::NEW_RECORDS) != nullptr
                   ? adev->out_devices.load()
                   : AUDIO_DEVICE_NONE;
    }
    const stream_in* in = GetPrimaryInStream(handle, SlotSearch::NEW_RECORDS);
    return in != nullptr ? in->device | AUDIO_DEVICE_BIT_IN : AUDIO_DEVICE_NONE;
}

audio_devices_t VeskPlatform::GetVoiceOutDevices() {
    const audio_device* adev = HalDevice();
    // In any mode but AUDIO_MODE_IN_CALL the answer is AUDIO_DEVICE_NONE, even while other
    // playback has devices.
    return adev != nullptr && adev->mode == AUDIO_MODE_IN_CALL ? adev->out_devices.load() : AUDIO_DEVICE_NONE;
}

audio_devices_t VeskPlatform::GetAdevPriamryOutDevice() {
    return PrimaryOutDevice(HalDevice());
}

audio_devices_t VeskPlatform::GetPlatformDeviceId(const std::string& name) {
    return Lookup(DEVICE_NAMES, name).value_or(AUDIO_DEVICE_NONE);
}

void VeskPlatform::SetI2SClk(void* halDevice, bool on) {
    // The cast checks nothing, so the caller must pass an audio_device or null.
    const auto* adev = static_cast<audio_device*>(halDevice);
    if (adev == nullptr || adev->route == nullptr) {
        return;
    }
    // The order matters: the reset clears the route first, the speaker path is laid on top only
    // when turning on, and the mixer is updated last so that it sees the outcome of both. Turning
    // off is thus a reset and an update. Each hook is tested by itself, and an absent one is
    // skipped.
    if (adev->reset_route != nullptr) {
        adev->reset_route(adev->route);
    }
    if (on && adev->apply_path != nullptr) {
        adev->apply_path(adev->route, "media-speaker");
    }
    if (adev->update_mixer != nullptr) {
        adev->update_mixer(adev->route);
    }
}

void VeskPlatform::SetAdspDevice() {
    audio_device* adev = HalDevice();
    if (adev == nullptr) {
        return;
    }
    const audio_devices_t devices = PrimaryOutDevice(adev);
    TARV_LOGI("set devices 0x%{public}x", devices);
    // AUDIO_DEVICE_NONE is not passed on, so the DSP keeps the device it was last given.
    if (devices != AUDIO_DEVICE_NONE && adev->set_dsp_device != nullptr) {
        adev->set_dsp_device(adev->dsp, adev->dsp_routes, devices);
    }
}

std::string VeskPlatform::GetParameters(const StrParams& params) {
    return DspParam::Instance().GetParameters(params);
}

void VeskPlatform::SetParameters(const StrParams& params) {
    // Both receivers get the whole set of parameters, whichever keys it holds.
    HifiLogDump::Instance().SetParameters(params);
    DspParam::Instance().SetParameters(params);
}

void VeskPlatform::DumpAudioFile(const std::string& what) {
    if (what == "codec_dump") {
        CodecStatusDump::DumpCodec();
    }
}

char* VeskPlatform::GetMMIOutput() {
    const audio_device* adev = HalDevice();
    // One load serves the test, the log and the result, so they agree if the HAL changes the name
    // meanwhile. The caller gets the HAL's own pointer, not a copy.
    char* name = adev != nullptr ? adev->mmi_output.load() : nullptr;
    if (name != nullptr) {
        TARV_LOGD("MMIOutput is %{public}s", name);
    }
    return name;
}

void VeskPlatform::MockFillStream(const TarvStreamConfig& config) {
    const std::lock_guard guard(mockLock);
    // A second format for the same handle replaces the first. The entry stays until
    // ReleaseMockConfig, so a handle that is used again without a release would still get the old
    // format.
    mockConfigs[config.IoHandle()] = config;
}

void VeskPlatform::ReleaseMockConfig(int handle) {
    const std::lock_guard guard(mockLock);
    mockConfigs.erase(handle);
}

}  // namespace tarv
