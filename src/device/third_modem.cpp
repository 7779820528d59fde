/*
 * Follows the call mode and the choice of modem, and reports both to the DSP. The choice arrives
 * as a parameter or is picked up from a system property when a call is seen; UpdatePowerStatus
 * compares the current mode with the last one to notice the end of a call. SetParameters and
 * UpdatePowerStatus take the lock, and the private helpers rely on it being held.
 */
#include <atomic>
#include <mutex>

#include "device/tarv_device.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_voice.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr const char* USED_MODEM_PROPERTY = "vendor.tarv.usedmodem";
constexpr const char* SECOND_MODEM = "secondmodem";
constexpr const char* SATELLITE_MODEM = "satemodem";

struct ModemLoopModeMsg {
    uint32_t id = 0xDD97;
    audio_mode_t mode = AUDIO_MODE_NORMAL;
};
static_assert(sizeof(ModemLoopModeMsg) == 8);

struct ModemStateMsg {
    uint16_t id = 0xDF76;
    // Fills the two bytes before the 32-bit state, so they are sent as zero and not as undefined
    // padding: 2 + 2 + 4 + 4 = 12.
    uint16_t reserved = 0;
    uint32_t state = 0;
    uint32_t loop = 0;
};
static_assert(sizeof(ModemStateMsg) == 12);

}  // namespace

// Tells the DSP whether a call runs over the satellite modem, and loops that modem back for the factory test.
class ThirdModem : public TarvDevice {
public:
    using TarvDevice::UpdatePowerStatus;

    int Init() override;
    void SetParameters(const StrParams& params) override;
    void UpdatePowerStatus(std::string_view key, int value) override;
    Value GetPowerStatus() override { return Value(isInSateCall.load()); }

private:
    void SetLoopOn() { SetLoop(true, AUDIO_MODE_IN_CALL); }
    void SetLoopOff() { SetLoop(false, TarvVoice::Mode()); }
    void SetLoop(bool on, audio_mode_t mode);
    void SetUsedModem(const std::string& name);
    void SetThirdModemState(bool satellite);

    std::mutex lock;  // guards the next three, and keeps the DSP's messages in order
    bool loopOn = false;
    bool satelliteUsed = false;
    audio_mode_t lastMode = AUDIO_MODE_INVALID;
    // Atomic because GetPowerStatus reads it on the audio thread without the lock.
    std::atomic<bool> isInSateCall = false;
};

TARV_REGISTER_CLASS(TarvDeviceRegister, ThirdModem);

int ThirdModem::Init() {
    TARV_LOGI("init third modem device");
    return 0;
}

void ThirdModem::SetParameters(const StrParams& params) {
    const std::lock_guard guard(lock);
    const std::optional<std::string> test = params.Find("mmi_test");
    if (test == "on" && params.Find("output_device") == "modem_loop") {
        SetLoopOn();
        // A set that starts the loop ends here, so a USEDMODEM in the same set is not applied.
        return;
    }
    // Other factory tests send the same "off", so the DSP is told only if this device had started
    // a loop.
    if (test == "off" && loopOn) {
        SetLoopOff();
    }
    if (const std::optional<std::string> modem = params.Find("USEDMODEM")) {
        SetUsedModem(*modem);
        // During a call the DSP hears of the choice at once. Otherwise the choice waits in
        // satelliteUsed until an update finds the call running.
        if (TarvVoice::Mode() == AUDIO_MODE_IN_CALL) {
            SetThirdModemState(satelliteUsed);
        }
    }
}

void ThirdModem::UpdatePowerStatus(std::string_view /*key*/, int /*value*/) {
    const std::lock_guard guard(lock);
    const audio_mode_t mode = TarvVoice::Mode();
    if (mode == AUDIO_MODE_IN_CALL) {
        std::string modem;
        MiscHelps::PropertyGetValue(USED_MODEM_PROPERTY, modem, SECOND_MODEM);
        // The property can outlive this object, whose flag starts as false, so a satellite modem
        // named there is taken over during the call.
        if (modem == SATELLITE_MODEM && !satelliteUsed) {
            TarvPlatform::Instance()->SetParameters(StrParams("USEDMODEM=satemodem"));
            satelliteUsed = true;
        }
        // Runs only on the first update after a call. For the modes normal, in call, normal,
        // normal, the third update resets the modem and the fourth does nothing; a choice made
        // while idle is therefore kept for the next call.
        SetThirdModemState(satelliteUsed);
    } else if (lastMode == AUDIO_MODE_IN_CALL) {
        SetThirdModemState(false);
        satelliteUsed = false;
        MiscHelps::PropertySetValue(USED_MODEM_PROPERTY, SECOND_MODEM);
    }
    lastMode = mode;
}

void ThirdModem::SetLoop(bool on, audio_mode_t mode) {
    TarvPlatform* platform = TarvPlatform::Instance();
    // The mode goes out before the state. The two results are added up for the log only.
    int result = platform->PostDspMsg(ModemLoopModeMsg{.mode = mode});
    result += platform->PostDspMsg(ModemStateMsg{.state = on, .loop = on});
    TARV_LOGI("send cmd to dsp ret = %{public}d", result);
    loopOn = on;
}

void ThirdModem::SetUsedModem(const std::string& name) {
    if (name != SECOND_MODEM && name != SATELLITE_MODEM) {
        TARV_LOGE("unknown value %s", name);
        return;
    }
    satelliteUsed = name == SATELLITE_MODEM;
    MiscHelps::PropertySetValue(USED_MODEM_PROPERTY, name);
    TARV_LOGI("use %{public}s", name);
}

void ThirdModem::SetThirdModemState(bool satellite) {
    if (const int result = TarvPlatform::Instance()->PostDspMsg(ModemStateMsg{.state = satellite}); result != 0) {
        TARV_LOGE("send thirdmodem cmd ret = %{public}d", result);
        return;
    }
    // Changed only after the DSP has accepted the message, so a failed one leaves the reported
    // status as it was.
    isInSateCall = satellite;
    TARV_LOGI("update isInSateCall state %{public}u", satellite);
}

}  // namespace tarv
