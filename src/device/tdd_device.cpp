#include "device/tarv_device.h"
#include "device/vote_merger.h"
#include "tarv/bounds.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr uint32_t GPIO_SET_MODE = 0x40144101;

struct GpioRequest {
    char name[10] = "tdd";
    char mode[10] = "default";
};
static_assert(sizeof(GpioRequest) == 20);

}  // namespace

// The switch that keeps the radio's TDD noise out of the earpiece during a call.
class TddDevice : public TarvDevice {
public:
    using TarvDevice::UpdatePowerStatus;

    int Init() override;
    void UpdatePowerStatus(std::string_view voter, int value) override;

private:
    static void Switch(int state);
    static void Ioctl(const char* mode);

    VoteMerger votes{Switch};
};

TARV_REGISTER_CLASS(TarvDeviceRegister, TddDevice);

int TddDevice::Init() {
    TARV_LOGI("init tdd device");
    return 0;
}

void TddDevice::UpdatePowerStatus(std::string_view voter, int value) {
    if (voter == status::NONE) {
        votes.Close();
        return;
    }
    votes.Cast(voter, value);
    if (value != VOTE_OFF && value != VOTE_ON) {
        TARV_LOGI("gpio status %{public}d", value);
    }
}

// Any other state counts as a voter that is on, but moves no pin.
void TddDevice::Switch(int state) {
    if (state == VOTE_OFF || state == VOTE_ON) {
        Ioctl(state == VOTE_ON ? "active" : "default");
        TARV_LOGI("gpio status %{public}d", state);
    }
}

void TddDevice::Ioctl(const char* mode) {
    GpioRequest request;
    if (strcpy_s(request.mode, sizeof request.mode, mode) != 0) {
        TARV_LOGI("strcpy_s gpio mode fail");
    }
    KnodeIoctl("/dev/audio_gpio_ctl").Ioctl(GPIO_SET_MODE, &request);
}

}  // namespace tarv
