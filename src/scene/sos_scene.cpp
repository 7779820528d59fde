#include <mutex>

#include "config/dts_set.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr const char* UPLINK = "tx";
constexpr const char* DOWNLINK = "rx";
constexpr const char* INPUT_MUTE = "input_mute";
constexpr const char* OUTPUT_MUTE = "output_mute";
constexpr const char* MUTE_CALL = "mute_call";

// Ride mode sets the "output_mute" and "input_mute" switches too, and lifts them when it ends.
bool IsRideModeOn() {
    TarvScene* rideMode = TarvScene::GetScene("RideModeScene");
    return rideMode != nullptr && rideMode->IsActive(TARV_ALL_STREAMS).Bool();
}

}  // namespace

// The mutes of an emergency call. They apply at once and again when a call starts; the end of a call lifts them,
// but leaves the switches that ride mode holds.
//
// "output_mute" and "mute_call" are two switches on the DSP. Lifting either forgets both requests, so the other switch
// is lifted too, except an "output_mute" that the host itself asked for.
class SosScene : public TarvScene {
public:
    int Init() override;
    void Start(TriggerSrc src, int handle) override;
    void Stop(TriggerSrc src, int handle) override;
    std::string GetParameters(const StrParams& keys) override;
    void SetParameters(const StrParams& kv) override;

private:
    enum Owner { NOBODY, HOST, CALL_MUTE };

    void Apply(bool mute, const std::string& direction, const std::string& key);
    void SosSetDeviceMute(const std::string& direction, const std::string& key) const;
    void SosSetDeviceUnmute(const std::string& direction, const std::string& key);

    // muteLock guards all four.
    bool inputMute = false;
    bool outputMute = false;
    bool callMute = false;
    Owner outputSwitchOwner = NOBODY;  // for whom the DSP's "output_mute" switch is set
};

TARV_REGISTER_CLASS(TarvSceneRegister, SosScene);

int SosScene::Init() {
    TARV_LOGI("init sos scene");
    return 0;
}

void SosScene::Start(TriggerSrc src, int /*handle*/) {
    if (src == TriggerVoice) {
        const std::lock_guard guard(muteLock);
        SosSetDeviceMute(DOWNLINK, OUTPUT_MUTE);
        SosSetDeviceMute(UPLINK, INPUT_MUTE);
        if (callMute && outputSwitchOwner == NOBODY) {
            outputSwitchOwner = CALL_MUTE;
        }
    }
}

void SosScene::Stop(TriggerSrc src, int /*handle*/) {
    if (src == TriggerVoice) {
        const std::lock_guard guard(muteLock);
        const bool callSwitchSet = callMute;
        if (IsRideModeOn()) {
            inputMute = outputMute = callMute = false;
        } else {
            SosSetDeviceUnmute(DOWNLINK, OUTPUT_MUTE);
            SosSetDeviceUnmute(UPLINK, INPUT_MUTE);
        }
        outputSwitchOwner = NOBODY;
        if (callSwitchSet) {
            SosSetDeviceUnmute(DOWNLINK, MUTE_CALL);
        }
    }
}

std::string SosScene::GetParameters(const StrParams& keys) {
    if (const std::lock_guard guard(muteLock); keys.Has(MUTE_CALL) && callMute) {
        return "true";
    }
    return keys.Has("vassistant_call") ? DtsSet::Instance()->FormatSwitch(dts::VASSISTANT_CALL) : "";
}

void SosScene::SetParameters(const StrParams& kv) {
    const std::lock_guard guard(muteLock);
    if (kv.Get(INPUT_MUTE, inputMute) >= 0) {
        TARV_LOGI("set input mute state to %{public}d", inputMute);
        Apply(inputMute, UPLINK, INPUT_MUTE);
    }
    if (kv.Get(OUTPUT_MUTE, outputMute) >= 0) {
        TARV_LOGI("set output mute state to %{public}d", outputMute);
        const bool callSwitchSet = callMute;
        Apply(outputMute, DOWNLINK, OUTPUT_MUTE);
        outputSwitchOwner = outputMute ? HOST : NOBODY;
        if (callSwitchSet && !callMute) {
            SosSetDeviceUnmute(DOWNLINK, MUTE_CALL);
        }
    }
    if (kv.Get(MUTE_CALL, callMute) >= 0) {
        TARV_LOGI("mute_call set output mute state to %{public}d", callMute);
        Apply(callMute, DOWNLINK, MUTE_CALL);
        if (!callMute && outputSwitchOwner == CALL_MUTE) {
            outputSwitchOwner = NOBODY;
            if (!IsRideModeOn()) {
                SosSetDeviceUnmute(DOWNLINK, OUTPUT_MUTE);
            }
        }
    }
}

void SosScene::Apply(bool mute, const std::string& direction, const std::string& key) {
    if (mute) {
        SosSetDeviceMute(direction, key);
    } else {
        SosSetDeviceUnmute(direction, key);
    }
}

void SosScene::SosSetDeviceMute(const std::string& direction, const std::string& key) const {
    if (direction == UPLINK ? inputMute : outputMute || callMute) {
        TarvPlatform::Instance()->SetDeviceMute(true, direction, key);
    }
}

void SosScene::SosSetDeviceUnmute(const std::string& direction, const std::string& key) {
    TarvPlatform::Instance()->SetDeviceMute(false, direction, key);
    if (direction == UPLINK) {
        inputMute = false;
    } else {
        outputMute = callMute = false;
    }
}

}  // namespace tarv
