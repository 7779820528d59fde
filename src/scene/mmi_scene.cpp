#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"
#include "utils/rw_lock.h"

namespace tarv {
namespace {

constexpr const char* NOT_FORCED = "none";
constexpr const char* NO_ALGORITHM = "speaker_no_algorithm";

enum MmiMode : int32_t { MMI_NONE = 0, MMI_OUTPUT = 1, MMI_INPUT = 2, MMI_LOOP = 3 };

struct MmiModeMsg {
    uint32_t id = 0xDD98;
    int32_t mode = MMI_NONE;
};
static_assert(sizeof(MmiModeMsg) == 8);

// The first key that is present decides; its value is the forced device.
constexpr struct {
    const char* key;
    bool forcesOut;
    bool forcesIn;
    MmiMode mode;
} TESTS[] = {
    {"output_device", true, false, MMI_OUTPUT},
    {"input_device", false, true, MMI_INPUT},
    {"audioloop", true, true, MMI_LOOP},
    {"bluetooth_loop", true, true, MMI_NONE},
};

}  // namespace

// The factory's audio tests. It names the devices that a test forces, for the expressions to route by.
class MmiScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int /*handle*/) override { return Value(forced.load()); }
    void SetParameters(const StrParams& kv) override;

private:
    Value InForceTypeSelector(int handle);
    Value OutForceTypeSelector(int handle);

    void SetMmiParameters(const StrParams& kv);
    void SetMmiOn(const StrParams& kv);
    void SetMmmiMode();
    void SetBypass(const std::string& value);

    // Nothing leaves that side as it is. With `onlyIfOutIs`, so does any other forced output.
    void Force(const std::optional<std::string>& out, const std::optional<std::string>& in = std::nullopt,
               const char* onlyIfOutIs = nullptr);

    RwLock lock;  // guards the two texts, and is held only to copy or replace them
    Value inForceType{std::string(NOT_FORCED)};
    Value outForceType{std::string(NOT_FORCED)};
    std::atomic<bool> forced = false;

    std::mutex modeLock;  // guards mmiMode, both while it is set with the forced devices and while the DSP is told
    MmiMode mmiMode = MMI_NONE;
};

TARV_REGISTER_CLASS(TarvSceneRegister, MmiScene);

int MmiScene::Init() {
    TARV_LOGI("init mmi scene");
    RegisterWord("in_forcetype", [this](int handle) { return InForceTypeSelector(handle); });
    RegisterWord("out_forcetype", [this](int handle) { return OutForceTypeSelector(handle); });
    RegisterActivityWord("mmi");
    return 0;
}

Value MmiScene::InForceTypeSelector(int /*handle*/) {
    const std::shared_lock guard(lock);
    return inForceType;
}

Value MmiScene::OutForceTypeSelector(int /*handle*/) {
    const std::shared_lock guard(lock);
    return outForceType;
}

void MmiScene::Force(const std::optional<std::string>& out, const std::optional<std::string>& in,
                     const char* onlyIfOutIs) {
    const std::lock_guard guard(lock);
    if (out && (onlyIfOutIs == nullptr || outForceType.String() == onlyIfOutIs)) {
        outForceType = Value(*out);
    }
    if (in) {
        inForceType = Value(*in);
    }
    forced = outForceType.String() != NOT_FORCED || inForceType.String() != NOT_FORCED;
}

// The amplifier's keys only name the output; it takes effect at the HAL's next choice of devices.
void MmiScene::SetParameters(const StrParams& kv) {
    SetMmiParameters(kv);
    if (const std::optional<std::string> bypass = kv.Find("mmi_test_smartpa_algorithm_bypass")) {
        SetBypass(*bypass);
    }
    if (const std::optional<std::string> calibration = kv.Find("SmartPA_calib"); calibration == "start") {
        Force("FORCE_AUTO_SPEAKER_SMARTPA_CALIB");
    } else if (calibration == "stop") {
        Force(NOT_FORCED);
    }
}

void MmiScene::SetMmiParameters(const StrParams& kv) {
    const std::optional<std::string> test = kv.Find("mmi_test");
    if (!test) {
        return;
    }
    if (const std::lock_guard guard(modeLock); test == "on") {
        SetMmiOn(kv);
    } else {
        Force(NOT_FORCED, NOT_FORCED);
        mmiMode = MMI_NONE;
        TARV_LOGI("mmi test off");
    }
    SetMmmiMode();
}

void MmiScene::SetMmiOn(const StrParams& kv) {
    for (const auto& test : TESTS) {
        if (const std::optional<std::string> device = kv.Find(test.key)) {
            Force(test.forcesOut ? device : std::nullopt, test.forcesIn ? device : std::nullopt);
            mmiMode = test.mode;
            return;
        }
    }
    TARV_LOGI("mmi set parameters");
}

void MmiScene::SetMmmiMode() {
    TarvPlatform* platform = TarvPlatform::Instance();
    platform->ReSelectDevices();
    const std::lock_guard guard(modeLock);
    platform->SetAdspDevice();
    platform->PostDspMsg(MmiModeMsg{.mode = mmiMode});
}

void MmiScene::SetBypass(const std::string& value) {
    if (value == "on") {
        Force(NO_ALGORITHM);
        TARV_LOGI("set smartpa bypass for mmi");
    } else if (value == "off") {
        Force(NOT_FORCED, std::nullopt, NO_ALGORITHM);
        TARV_LOGI("cancel smartpa bypass for mmi");
    } else {
        TARV_LOGI("get unknown value[%{public}s]", value);
    }
}

}  // namespace tarv
