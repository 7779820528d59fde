#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"

namespace tarv {

// Plays music into a call in place of the call's own audio. While it does, it is active for every stream.
class RideModeScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int /*handle*/) override { return Value(incallMusicEnable.load()); }
    void SetParameters(const StrParams& kv) override;

private:
    std::atomic<bool> incallMusicEnable = false;
};

TARV_REGISTER_CLASS(TarvSceneRegister, RideModeScene);

int RideModeScene::Init() {
    TARV_LOGI("init ride mode scene");
    return 0;
}

void RideModeScene::SetParameters(const StrParams& kv) {
    constexpr const char* KEY = "INCALL_MUSIC_Enable";
    bool enable = false;
    if (kv.Get(KEY, enable) < 0) {
        return;
    }
    const std::lock_guard guard(muteLock);
    TARV_LOGI("INCALL_MUSIC_RIDEMODE_ENABLE %{public}d", incallMusicEnable.load());  // the state before
    TarvPlatform::Instance()->SetDeviceMute(enable, "rx", KEY);
    TarvPlatform::Instance()->SetDeviceMute(enable, "tx", KEY);
    incallMusicEnable = enable;
}

}  // namespace tarv
