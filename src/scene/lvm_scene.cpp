#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_voice.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr const char* LVM_KEY = "VOICE_LVM_Enable";

}  // namespace

// The volume boost of a call on the phone's own speakers. It stays on after the call, until the host switches it off.
class LvmScene : public TarvScene {
public:
    int Init() override;
    std::string GetParameters(const StrParams& keys) override { return keys.Has(LVM_KEY) && lvmOn ? "true" : ""; }
    void SetParameters(const StrParams& kv) override;

private:
    void CloseLvm(const std::string& value);
    void OpenLvm(const std::string& value);
    void SetLvmMode() const;

    std::mutex lock;  // keeps the switches in order
    std::atomic<bool> lvmOn = false;
    bool lvmSupport = false;
};

TARV_REGISTER_CLASS(TarvSceneRegister, LvmScene);

int LvmScene::Init() {
    TARV_LOGI("init lvm scene");
    lvmSupport = KnodeReader("/proc/device-tree/audio_qz_config/audio_capability/lvm_support").ReadOr("") == "true";
    return 0;
}

void LvmScene::SetParameters(const StrParams& kv) {
    if (!lvmSupport) {
        TARV_LOGD("this device not support lvm");
    } else if (const std::optional<std::string> value = kv.Find(LVM_KEY)) {
        const std::lock_guard guard(lock);
        CloseLvm(*value);
        OpenLvm(*value);
    }
}

void LvmScene::CloseLvm(const std::string& value) {
    if (value != "false") {
        return;
    }
    if (lvmOn.exchange(false)) {
        SetLvmMode();
    } else {
        TARV_LOGI("LvmScene: Lvm mode is already closed");
    }
}

void LvmScene::OpenLvm(const std::string& value) {
    if (value != "true" || TarvVoice::Mode() != AUDIO_MODE_IN_CALL ||
        (TarvVoice::GetAudioOutDevice() & AUDIO_DEVICE_OUT_ALL_BUILTIN) == 0) {
        return;
    }
    if (!lvmOn.exchange(true)) {
        SetLvmMode();
    } else {
        TARV_LOGI("LvmScene: Lvm mode is already opened");
    }
}

void LvmScene::SetLvmMode() const {
    const std::string state = lvmOn ? "on" : "off";
    StrParams params("volume_boost=" + state);
    TarvPlatform::Instance()->EnableLvmMode(params);
    TARV_LOGI("LvmScene: set volume boost %{public}s", state);
}

}  // namespace tarv
