/*
 * Decides which streams belong to an application's call and votes for the devices that must know.
 * Both directions rest on IsUplink: a capture stream is judged by its own flag and source, a
 * playback stream by its flag and by whether some active capture stream is an uplink. In
 * VoipScene, Start, Stop and Update all lead to a new count and new votes when a stream is the
 * trigger. VoipRxScene shares the checks but registers no word and casts no vote.
 */
#include "config/dts_set.h"
#include "device/tarv_device.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr std::string_view VOTER = "VoipScene";

bool PlaysOn(audio_devices_t devices) {
    return (TarvStreamOut::GetAudioDevice() & devices) != 0;
}

}  // namespace

// An application's call: its uplink, and its downlink while there is an uplink. It keeps the TDD switch and the motion
// sensor told.
class VoipScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int handle) override;
    void Start(TriggerSrc src, int handle) override { Update(src, handle); }
    void Stop(TriggerSrc src, int handle) override { Update(src, handle); }
    void Update(TriggerSrc src, int handle) override;

protected:
    Value IsRxActive(int handle, bool withTx) const;

private:
    void InitTddEnable();
    Value IsTxActive(int handle) const;
    bool IsUplink(audio_input_flags_t flags, audio_source_t source) const;
    void UpdateTddDeviceStatus(audio_mode_t mode) const;
    static void UpdateSensorDeviceReceiverStatus(bool voipActive);
    static void UpdateSensorDeviceVoipStatus(bool voipActive);

    // Read once, when the scene is built. If it is false, IsUplink is false for every stream:
    // VoipScene is then never active, and VoipRxScene takes every downlink that has the flag.
    const bool ecInHal = (*DtsSet::Instance())[dts::GET_EC_IN_HAL].Bool();
    bool tddEnable = false;
};

// A call's downlink that plays without an uplink.
class VoipRxScene : public VoipScene {
public:
    // Running the base's Init here would register voip again and point the word at this scene.
    int Init() override { return 0; }
    Value IsActive(int handle) override {
        return TarvStream::IsPlayBack(handle) ? IsRxActive(handle, false) : Value(false);
    }
    void Update(TriggerSrc /*src*/, int /*handle*/) override {}
};

TARV_REGISTER_CLASS(TarvSceneRegister, VoipScene);
TARV_REGISTER_CLASS(TarvSceneRegister, VoipRxScene, NEEDS_CONFIG);

int VoipScene::Init() {
    TARV_LOGI("init voip scene");
    InitTddEnable();
    RegisterActivityWord("voip");
    return 0;
}

void VoipScene::InitTddEnable() {
    const std::optional<bool> configured = ReadConfigSwitch("VoipScene", "-TTddSwitch", "tddEnable");
    if (!configured) {
        TARV_LOGI("tdd switch not enable");
    }
    tddEnable = configured.value_or(false);
}

Value VoipScene::IsActive(int handle) {
    return TarvStream::IsPlayBack(handle) ? IsRxActive(handle, true) : IsTxActive(handle);
}

Value VoipScene::IsTxActive(int handle) const {
    return Value(IsUplink(TarvStreamIn::GetFlag(handle), TarvStreamIn::GetSource(handle)));
}

Value VoipScene::IsRxActive(int handle, bool withTx) const {
    const bool tx =
        TarvStreamIn::AnyActive([this](const TarvStreamIn& in) { return IsUplink(in.Flags(), in.Source()); });
    // With an uplink present, tx is true: a flagged downlink then belongs to VoipScene, which
    // passes true, and not to VoipRxScene, which passes false.
    return Value(tx == withTx && (TarvStreamOut::GetFlag(handle) & AUDIO_OUTPUT_FLAG_VOIP_RX) != 0);
}

bool VoipScene::IsUplink(audio_input_flags_t flags, audio_source_t source) const {
    const audio_mode_t mode = TarvVoice::Mode();
    TARV_LOGD("source:%{public}d, mode:%{public}d, flags %{public}#x, voipEcEnable:%{public}d", source, mode, flags,
              ecInHal);
    if (!ecInHal || (flags & AUDIO_INPUT_FLAG_VOIP_TX) == 0) {
        return false;
    }
    if (source == AUDIO_SOURCE_VOICE_COMMUNICATION) {
        // The lower bound shuts out the negative modes, which are no real state.
        return mode >= AUDIO_MODE_NORMAL && mode != AUDIO_MODE_IN_CALL;
    }
    // A plain microphone source needs the communication mode as well; in normal mode it is no
    // uplink.
    return source == AUDIO_SOURCE_MIC && mode == AUDIO_MODE_IN_COMMUNICATION;
}

void VoipScene::Update(TriggerSrc src, int /*handle*/) {
    if (src != TriggerStream) {
        return;
    }
    // Held from the count to the last vote, so that two stream events cannot leave the votes of
    // the older count standing.
    const std::lock_guard guard(TarvVoice::callLock);
    const bool voipActive =
        std::ranges::any_of(TarvStreamOut::GetActiveHandles(), [this](int handle) { return IsActive(handle).Bool(); });
    UpdateTddDeviceStatus(TarvVoice::Mode());
    UpdateSensorDeviceReceiverStatus(voipActive);
    UpdateSensorDeviceVoipStatus(voipActive);
}

void VoipScene::UpdateTddDeviceStatus(audio_mode_t mode) const {
    if (!tddEnable) {
        return;
    }
    // Wider than IsUplink: neither the flag nor ecInHal matters here.
    const bool call = mode == AUDIO_MODE_IN_COMMUNICATION || TarvStreamIn::AnyActive([](const TarvStreamIn& in) {
                          return in.Source() == AUDIO_SOURCE_VOICE_COMMUNICATION;
                      });
    TarvDevice::UpdateDeviceStatus(TDD_DEVICE, VOTER, VoteFor(call && PlaysOn(AUDIO_DEVICE_OUT_EARPIECE)));
}

void VoipScene::UpdateSensorDeviceReceiverStatus(bool voipActive) {
    TarvDevice::UpdateDeviceStatus(SENSOR_DEVICE, VOTER, VoteFor(voipActive && PlaysOn(AUDIO_DEVICE_OUT_EARPIECE)));
}

void VoipScene::UpdateSensorDeviceVoipStatus(bool voipActive) {
    const bool on = voipActive && PlaysOn(AUDIO_DEVICE_OUT_ALL_BUILTIN);
    TarvDevice::UpdateDeviceStatus(SENSOR_DEVICE, VOTER, on ? SENSOR_CALL_ON : SENSOR_CALL_OFF);
}

}  // namespace tarv
