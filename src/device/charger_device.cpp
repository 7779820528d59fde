/*
 * Collects votes for limiting the wireless charger and writes the outcome to a kernel node.
 * UpdatePowerStatus filters the values and passes them to the merger, which was given
 * NotifyChargerUpdateStatus as its callback.
 */
#include "device/tarv_device.h"
#include "device/vote_merger.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

// Limits the wireless charger while the earpiece alone is powered.
class ChargerDevice : public TarvDevice {
public:
    using TarvDevice::UpdatePowerStatus;

    int Init() override;
    void UpdatePowerStatus(std::string_view voter, int value) override;

private:
    void UpdateChargerLimitStatus(std::string_view voter, int value) { votes.Cast(voter, value); }
    static void NotifyChargerUpdateStatus(int state);

    VoteMerger votes{NotifyChargerUpdateStatus};
};

TARV_REGISTER_CLASS(TarvDeviceRegister, ChargerDevice);

int ChargerDevice::Init() {
    TARV_LOGI("init charger device");
    // Puts the driver in the unlimited state before there is a vote, whatever it was left in.
    NotifyChargerUpdateStatus(VOTE_OFF);
    return 0;
}

void ChargerDevice::UpdatePowerStatus(std::string_view voter, int value) {
    // This voter name closes the voting, and the value that comes with it is ignored.
    if (voter == status::NONE) {
        votes.Close();
        return;
    }
    if (value != VOTE_OFF && value != VOTE_ON) {
        TARV_LOGE("status not support %{public}d\n", value);
        return;
    }
    UpdateChargerLimitStatus(voter, value);
}

void ChargerDevice::NotifyChargerUpdateStatus(int state) {
    // The driver takes these with their terminator.
    constexpr char LIMITED[] = "1 1";
    constexpr char UNLIMITED[] = "1 0";

    TARV_LOGI("NotifyChargerUpdateStatus: %{public}d", state);
    // Both texts must keep the same length. Then the conditional yields an array of four
    // characters, whose size includes the terminator; with different lengths it would decay to a
    // pointer.
    KnodeWriter("/sys/class/qz_power/charger/wireless_charger/cm_ctrl").Write(state == VOTE_ON ? LIMITED : UNLIMITED);
}

}  // namespace tarv
