/*
 * Merges two independent sets of votes, one for the earpiece and one for calls, and reports both
 * through the same sensor node. UpdatePowerStatus picks the set by the value it is given, and the
 * number written tells the sensor which of the two changed.
 */
#include "device/tarv_device.h"
#include "device/vote_merger.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

// Keeps the motion sensor told whether a call is on the phone's own speakers, and whether the earpiece is in use.
class SensorDevice : public TarvDevice {
public:
    using TarvDevice::UpdatePowerStatus;

    int Init() override;
    void UpdatePowerStatus(std::string_view voter, int value) override;

private:
    static void NotifySensorUpdateStatus(int state);

    VoteMerger receiverVotes{NotifySensorUpdateStatus};
    // The merger deals in on and off votes, so its outcome is turned back into the call codes.
    // Unchanged, it would read as an earpiece state.
    VoteMerger callVotes{
        [](int state) { NotifySensorUpdateStatus(state == VOTE_ON ? SENSOR_CALL_ON : SENSOR_CALL_OFF); }};
    bool sarSupport = false;
};

TARV_REGISTER_CLASS(TarvDeviceRegister, SensorDevice);

int SensorDevice::Init() {
    TARV_LOGI("init sensor device");
    // A phone whose node cannot be read counts as one without support.
    sarSupport = KnodeReader("/proc/device-tree/audio_qz_config/audio_sar_support").ReadOr("false") == "true";
    return 0;
}

void SensorDevice::UpdatePowerStatus(std::string_view voter, int value) {
    if (voter == status::NONE) {
        receiverVotes.Close();
        callVotes.Close();
    } else if (value == SENSOR_CALL_ON || value == SENSOR_CALL_OFF) {
        // Call votes are taken whether or not sarSupport is set; only the earpiece votes below
        // depend on it.
        callVotes.Cast(voter, VoteFor(value == SENSOR_CALL_ON));
    } else if (value != VOTE_OFF && value != VOTE_ON) {
        TARV_LOGE("status not support %{public}d\n", value);
    } else if (sarSupport) {
        receiverVotes.Cast(voter, value);
    }
}

void SensorDevice::NotifySensorUpdateStatus(int state) {
    TARV_LOGI("status %{public}d", state);
    KnodeWriter("/sys/class/sensors/rpc_sensor/rpc_motion_req").Write(std::to_string(state));
}

}  // namespace tarv
