#include "config/dts_set.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "utils/log.h"

namespace tarv {

// A capture for speech recognition, while the host wants its echo cancelled.
class PreprcScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int handle) override { return Value(!TarvStream::IsPlayBack(handle) && IsTxActive(handle)); }
    std::string GetParameters(const StrParams& keys) override;
    void SetParameters(const StrParams& kv) override;

private:
    static bool SupportsWhisper() { return (*DtsSet::Instance())[dts::WHISPER].Bool(); }
    bool IsTxActive(int handle) const;

    const bool ecInHal = (*DtsSet::Instance())[dts::GET_EC_IN_HAL].Bool();
    std::atomic<bool> asrAecStandard = false;
    std::atomic<bool> asrAec = false;
};

TARV_REGISTER_CLASS(TarvSceneRegister, PreprcScene);

int PreprcScene::Init() {
    TARV_LOGI("init preprocess scene");
    RegisterActivityWord("asr_aec");
    return 0;
}

bool PreprcScene::IsTxActive(int handle) const {
    const audio_source_t source = TarvStreamIn::GetSource(handle);
    if (asrAecStandard && source == AUDIO_SOURCE_WHISPER && SupportsWhisper()) {
        return true;
    }
    TARV_LOGD("handle:%{public}x, source:%{public}d, viopEcEnable:%{public}d, asrAec:%{public}d", handle, source,
              ecInHal, asrAec.load());
    return ecInHal && source == AUDIO_SOURCE_VOICE_RECOGNITION && asrAec;
}

std::string PreprcScene::GetParameters(const StrParams& keys) {
    if (!keys.Has("ASR_AEC")) {
        return {};
    }
    return asrAec ? "ON" : "OFF";
}

void PreprcScene::SetParameters(const StrParams& kv) {
    const std::optional<std::string> mode = kv.Find("asr_aec_mode");
    if (SupportsWhisper() && (mode == "STANDARD" || mode == "BYPASS")) {
        asrAecStandard = mode == "STANDARD";
        TARV_LOGI("asr_aec_mode=%{public}s", *mode);
    }
    if (const std::optional<std::string> value = kv.Find("ASR_AEC")) {
        asrAec = value == "ON";
        TARV_LOGI("ASR_AEC=%{public}s", value == "ON" ? "ON" : "OFF");
    }
}

}  // namespace tarv
