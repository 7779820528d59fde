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

}  // namespace

// The mutes of an emergency call. They apply at once and again when a call starts; the end of a call lifts them.
class SosScene : public TarvScene {
public:
    int Init() override;
    void Start(TriggerSrc src, int handle) override;
    void Stop(TriggerSrc src, int handle) override;
    std::string GetParameters(const StrParams& keys) override;
    void SetParameters(const StrParams& kv) override;

private:
    void Apply(bool mute, const std::string& direction, const std::string& key);
    void SosSetDeviceMute(const std::string& direction, const std::string& key) const;
    void SosSetDeviceUnmute(const std::string& direction, const std::string& key);

    std::mutex lock;  // guards the requests, and keeps their messages in order
    bool inputMute = false;
    bool outputMute = false;
    bool callMute = false;
};

TARV_REGISTER_CLASS(TarvSceneRegister, SosScene);

int SosScene::Init() {
    TARV_LOGI("init sos scene");
    return 0;
}

void SosScene::Start(TriggerSrc src, int /*handle*/) {
    if (src == TriggerVoice) {
        const std::lock_guard guard(lock);
        SosSetDeviceMute(DOWNLINK, OUTPUT_MUTE);
        SosSetDeviceMute(UPLINK, INPUT_MUTE);
    }
}

void SosScene::Stop(TriggerSrc src, int /*handle*/) {
    if (src == TriggerVoice) {
        const std::lock_guard guard(lock);
        SosSetDeviceUnmute(DOWNLINK, OUTPUT_MUTE);
        SosSetDeviceUnmute(UPLINK, INPUT_MUTE);
    }
}

std::string SosScene::GetParameters(const StrParams& keys) {
    if (const std::lock_guard guard(lock); keys.Has(MUTE_CALL) && callMute) {
        return "true";
    }
    return keys.Has("vassistant_call") ? DtsSet::Instance()->FormatSwitch(dts::VASSISTANT_CALL) : "";
}

void SosScene::SetParameters(const StrParams& kv) {
    const std::lock_guard guard(lock);
    if (kv.Get(INPUT_MUTE, inputMute) >= 0) {
        TARV_LOGI("set input mute state to %{public}d", inputMute);
        Apply(inputMute, UPLINK, INPUT_MUTE);
    }
    if (kv.Get(OUTPUT_MUTE, outputMute) >= 0) {
        TARV_LOGI("set output mute state to %{public}d", outputMute);
        Apply(outputMute, DOWNLINK, OUTPUT_MUTE);
    }
    if (kv.Get(MUTE_CALL, callMute) >= 0) {
        TARV_LOGI("mute_call set output mute state to %{public}d", callMute);
        Apply(callMute, DOWNLINK, MUTE_CALL);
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
