#include "platform/soc_dsp_param.h"

#include "platform/dsp_interface.h"
#include "platform/dsp_param.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr uint32_t OUTPUT_STREAM = 13;
constexpr uint32_t CALL_STREAM = 14;

struct MuteMsg {
    uint16_t id = DSP_STREAM_MUTE;
    uint16_t muted = 0;
    uint32_t reserved = 0;
    uint32_t stream = 0;
};
static_assert(sizeof(MuteMsg) == 12);

struct AudioToVoiceTxMsg {
    uint16_t id = 0xDF0D;
    uint16_t reserved[2] = {};
    uint16_t on = 0;
};
static_assert(sizeof(AudioToVoiceTxMsg) == 8);

struct AudioMixToVoiceTxMsg {
    uint16_t id = 0xDF20;
    uint16_t on = 0;
};
static_assert(sizeof(AudioMixToVoiceTxMsg) == 4);

template <typename Message>
int Send(const Message& message) {
    return DspInterface::SendAsyncCmd({DspInterface::ASYNC_MESSAGE, &message, sizeof message});
}

[[gnu::constructor]] void RegisterSetters() {
    DspParam& params = DspParam::Instance();
    params.RegSetFunc("unmute_output_stream", SocDspSetOutStreamUnMute);
    params.RegSetFunc("mute_tts", SocDspSetTtsMute);
    params.RegSetFunc("audio2voicetx", SocDspSetAudio2VoiceTx);
    params.RegSetFunc("audiomix2voicetx", SocDspSetAudioMix2VoiceTx);
}

}  // namespace

void SocDspSetDeviceMute(int id, bool state) {
    const int result = Send(MuteMsg{.id = static_cast<uint16_t>(id), .muted = state});
    TARV_LOGI("send mute to %{public}d, ret=%{public}d", state, result);
}

void SocDspSetCallMute(bool state) {
    Send(MuteMsg{.muted = state, .stream = CALL_STREAM});
}

void SocDspSetRideModeMute(bool state) {
    SocDspSetDeviceMute(DSP_INPUT_MUTE, state);
    SocDspSetDeviceMute(DSP_OUTPUT_MUTE, state);
    const int result = Send(AudioToVoiceTxMsg{.on = state});
    TARV_LOGI("send audio2voicetx to %{public}d, ret=%{public}d", state, result);
    TARV_LOGI("send INCALL_MUSIC_Enable to %{public}d", state);
}

void SocDspSetOutStreamUnMute(const std::string& value) {
    if (value == "audio_call") {
        const int result = Send(MuteMsg{.muted = false, .stream = OUTPUT_STREAM});
        TARV_LOGI("send out stream unmute, ret=%{public}d", result);
    }
}

void SocDspSetTtsMute(const std::string& value) {
    const int result = Send(MuteMsg{.muted = value == "true", .stream = OUTPUT_STREAM});
    TARV_LOGI("send tts mute to %{public}s, ret=%{public}d", value, result);
}

void SocDspSetAudio2VoiceTx(const std::string& value) {
    const int result = Send(AudioToVoiceTxMsg{.on = value == "true"});
    TARV_LOGI("send audio2voicetx to %{public}s, ret=%{public}d", value, result);
}

void SocDspSetAudioMix2VoiceTx(const std::string& value) {
    const int result = Send(AudioMixToVoiceTxMsg{.on = value == "true"});
    TARV_LOGI("send audiomix2voicetx to %{public}s, ret=%{public}d", value, result);
}

}  // namespace tarv
