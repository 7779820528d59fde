#include <mutex>

#include "scene/tarv_scene.h"
#include "utils/log.h"

namespace tarv {

// Real-time amplification of what the microphone hears. It exists only where the platform has a loop stream for it.
class SoundBoostScene : public TarvScene {
public:
    ~SoundBoostScene() override { StopLoopBack(); }

    int Init() override;
    void SetParameters(const StrParams& kv) override;

private:
    void StartLoopBack();
    void StopLoopBack();

    std::mutex lock;  // guards the starts and stops
    std::unique_ptr<TarvLoopStream> loopStream;
};

TARV_REGISTER_CLASS(TarvSceneRegister, SoundBoostScene);

int SoundBoostScene::Init() {
    loopStream = CreateLoopStream("SoundBoostScene", "-TLoopStream");
    if (loopStream == nullptr) {
        TARV_LOGW("create boost loop stream fail");
        return -1;
    }
    return 0;
}

void SoundBoostScene::SetParameters(const StrParams& kv) {
    std::string value;
    if (kv.Get("real_time_amplification", value) < 0 && kv.Get("real_time_accessibility", value) < 0) {
        return;
    }
    if (value == "on") {
        StartLoopBack();
    } else {
        StopLoopBack();
    }
}

void SoundBoostScene::StartLoopBack() {
    const std::lock_guard guard(lock);
    if (loopStream != nullptr) {
        loopStream->Stop();
        loopStream->Start();
    }
}

void SoundBoostScene::StopLoopBack() {
    const std::lock_guard guard(lock);
    if (loopStream != nullptr) {
        loopStream->Stop();
    }
}

}  // namespace tarv
