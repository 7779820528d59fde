#include <cerrno>
#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

constexpr size_t PARA_BYTES = 6504;
constexpr size_t DIGITS_PER_BYTE = 2;
constexpr int MAX_ENVIRONMENT = 7;

enum EnhanceMsgId : uint16_t { ENHANCE_SWITCH = 0xDF62, ENHANCE_ENVIRONMENT = 0xDF63, ENHANCE_PARA_READY = 0xDF64 };

struct EnhanceMsg {
    uint16_t id;
    uint16_t reserved = 0;
    int32_t value = 0;
};
static_assert(sizeof(EnhanceMsg) == 8);

int Post(EnhanceMsgId id, int32_t value) {
    return TarvPlatform::Instance()->PostDspMsg(EnhanceMsg{.id = id, .value = value});
}

// Whatever follows the block is ignored. Empty for a text that is short or not hexadecimal.
std::vector<int8_t> DecodeBlock(std::string_view hexText) {
    if (hexText.size() < PARA_BYTES * DIGITS_PER_BYTE) {
        return {};
    }
    std::vector<int8_t> bytes(PARA_BYTES);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = ParseNumber<uint8_t>(hexText.substr(i * DIGITS_PER_BYTE, DIGITS_PER_BYTE), HEXADECIMAL);
        if (!byte) {
            return {};
        }
        bytes[i] = static_cast<int8_t>(*byte);
    }
    return bytes;
}

}  // namespace

// Carries the host's hearing-aid settings to the DSP.
class SoundEnhanceScene : public TarvScene {
public:
    int Init() override;
    void SetParameters(const StrParams& kv) override;

private:
    void InitSoundEnhanceEnable();
    static int SetSwitch(const std::string& value);
    static int SetSwitchToHifi(bool on);
    static int SetScene(const std::string& value);
    static void ParseInParaData(const std::string& hexText);
    static int SetParaToHifi(std::vector<int8_t> bytes);

    bool enhanceEnable = false;
    std::mutex lock;  // keeps a parameter block and its ready message together
};

TARV_REGISTER_CLASS(TarvSceneRegister, SoundEnhanceScene);

int SoundEnhanceScene::Init() {
    TARV_LOGI("init sound enhance scene");
    InitSoundEnhanceEnable();
    return 0;
}

void SoundEnhanceScene::InitSoundEnhanceEnable() {
    const std::optional<bool> configured = ReadConfigSwitch("SoundEnhanceScene", "-TenhanceSwitch", "enhanceEnable");
    if (!configured) {
        TARV_LOGI("sound enhance switch not enable");
    }
    enhanceEnable = configured.value_or(false);
}

void SoundEnhanceScene::SetParameters(const StrParams& kv) {
    if (!enhanceEnable) {
        return;
    }
    const std::lock_guard guard(lock);
    if (const std::optional<std::string> state = kv.Find("hearing_aid_switch_set")) {
        SetSwitch(*state);
    } else if (const std::optional<std::string> environment = kv.Find("hearing_aid_environment_set")) {
        SetScene(*environment);
    } else if (const std::optional<std::string> block = kv.Find("hearing_aid_enhance_effect_set")) {
        ParseInParaData(*block);
    }
}

int SoundEnhanceScene::SetSwitch(const std::string& value) {
    if (value != "1" && value != "0") {
        TARV_LOGE("sound enhance switch value error");
        return -EFAULT;
    }
    TARV_LOGI("sound enhance switch is %{public}d", value == "1");
    const int result = SetSwitchToHifi(value == "1");
    if (result < 0) {
        TARV_LOGE("set sound enhance switch fail, ret = %{public}d", result);
    }
    return result;
}

int SoundEnhanceScene::SetSwitchToHifi(bool on) {
    const int result = Post(ENHANCE_SWITCH, on ? 1 : 0);
    if (result < 0) {
        TARV_LOGE("set sound enhance switch to hifi fail, ret = %{public}d", result);
    }
    return result;
}

int SoundEnhanceScene::SetScene(const std::string& value) {
    const std::optional<int> environment = ParseNumber<int>(value);
    if (!environment || *environment < 0 || *environment > MAX_ENVIRONMENT) {
        TARV_LOGE("set sound enhance scence illegal");
        return -EFAULT;
    }
    const int result = Post(ENHANCE_ENVIRONMENT, *environment);
    if (result < 0) {
        TARV_LOGE("sound enhance scene set fail, ret = %{public}d", result);
    }
    return result;
}

void SoundEnhanceScene::ParseInParaData(const std::string& hexText) {
    std::vector<int8_t> bytes = DecodeBlock(hexText);
    if (bytes.empty()) {
        TARV_LOGE("in size invalid %{public}d", static_cast<int>(hexText.size()));
        return;
    }
    SetParaToHifi(std::move(bytes));
}

// The DSP is told that the block is ready even when the copy reported a failure.
int SoundEnhanceScene::SetParaToHifi(std::vector<int8_t> bytes) {
    uint32_t answer = 0;
    if (TarvPlatform::Instance()->SendDspMsg(DSP_SYNC_ALTERNATIVE, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                             &answer, sizeof answer) != 0) {
        TARV_LOGE("copy sound enhance param to dsp failed");
    }
    const int result = Post(ENHANCE_PARA_READY, 1);
    if (result < 0) {
        TARV_LOGE("set sound enhance para to hifi failed, ret = %{public}d", result);
    }
    return result;
}

}  // namespace tarv
