#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/log.h"

namespace tarv {
namespace {

enum BsdStatus : uint32_t { IDLE = 0, TURNED_ON = 1, LINE_ON = 2 };

// By what the host's value begins with.
constexpr std::pair<std::string_view, BsdStatus> STATES[] = {
    {"phone_idle", IDLE}, {"phone_turnon", TURNED_ON}, {"phone_lineon", LINE_ON},
    {"phone_mute", IDLE}, {"phone_hold", IDLE},        {"bsd_hang_up", IDLE},
};

struct BsdStatusMsg {
    uint32_t id = 0xDDC6;
    uint32_t status = IDLE;
};
static_assert(sizeof(BsdStatusMsg) == 8);

}  // namespace

// Tells the DSP the state of a BSD phone call, which goes from idle to turned on to line on, and from anywhere to idle.
class BsdPhoneScene : public TarvScene {
public:
    int Init() override;
    void SetParameters(const StrParams& kv) override;

private:
    void SetBsdPhoneParameters(const std::string& value);
    void UpdateBsdPhoneStatus(BsdStatus status);

    std::mutex lock;             // guards bsdStatus, and keeps its messages in order
    BsdStatus bsdStatus = IDLE;  // the last that the DSP took
};

TARV_REGISTER_CLASS(TarvSceneRegister, BsdPhoneScene);

int BsdPhoneScene::Init() {
    TARV_LOGI("init bsd phone scene");
    return 0;
}

void BsdPhoneScene::SetParameters(const StrParams& kv) {
    if (const std::optional<std::string> value = kv.Find("BSD_phone_state")) {
        TARV_LOGI("value: %{public}s", *value);
        SetBsdPhoneParameters(*value);
    }
}

void BsdPhoneScene::SetBsdPhoneParameters(const std::string& value) {
    for (const auto& [prefix, status] : STATES) {
        if (value.starts_with(prefix)) {
            UpdateBsdPhoneStatus(status);
            return;
        }
    }
}

void BsdPhoneScene::UpdateBsdPhoneStatus(BsdStatus status) {
    const std::lock_guard guard(lock);
    if (status == IDLE ? bsdStatus == IDLE : status != bsdStatus + 1) {
        return;
    }
    const bool sent = TarvPlatform::Instance()->PostDspMsg(BsdStatusMsg{.status = status}) == 0;
    if (sent) {
        bsdStatus = status;
    }
    TARV_LOGI("bsd phone status %{public}u %{public}s", status, sent ? "succ" : "not succ");
}

}  // namespace tarv
