/*
 * Turns the output state of the streams, the call and the outside votes into power calls on the
 * amplifier kit, a library loaded by Init. Unless a power down is forced, a power decision starts
 * in GetAudioDevice, which merges those three sources under the lock; PowerOn and PowerOff then
 * reduce the result to the built-in outputs and pass it on. A status update carries no outputs
 * itself, so the streams' state has to change before the update is sent. Parameters and queries go
 * to the kit without that merge. Entries that the kit lacks stay null, and the calls that need
 * them are skipped.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "config/dts_set.h"
#include "device/smartpa_callbacks.h"
#include "device/tarv_device.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/shared_library.h"
#include "utils/text.h"

namespace tarv {
namespace {

constexpr int32_t LOWEST_PRIORITY = 0xFFFF;
constexpr uint32_t KIT_ANSWER_SIZE = 512;
// The name under which this device votes at the charger. PowerOn and PowerOff have to share it, or
// the vote cast by one could not be withdrawn by the other.
constexpr std::string_view CHARGER_VOTER = "Receiver";

// Each is null where the kit lacks it.
struct KitEntries {
    decltype(&GetSmartpaRunningStatus) getRunningStatus = nullptr;
    decltype(&dev_open) open = nullptr;
    decltype(&dev_close) close = nullptr;
    decltype(&dev_power_on_v2) powerOn = nullptr;
    decltype(&dev_power_off_v2) powerOff = nullptr;
    decltype(&dev_get_r0) getR0 = nullptr;
    decltype(&dev_get_f0) getF0 = nullptr;
    decltype(&dev_mute) mute = nullptr;
    decltype(&dev_pa_reg_dump) dumpRegisters = nullptr;
    decltype(&dev_set_parameters) setParameters = nullptr;
    decltype(&dev_get_parameter) getParameter = nullptr;
    decltype(&set_ampkit_calib) setCalib = nullptr;
    decltype(&get_ampkit_oeminfo) getOemInfo = nullptr;
    decltype(&get_ampkit_coef) getCoef = nullptr;
    decltype(&dev_algo_bypass) algoBypass = nullptr;
    decltype(&dev_algo_unbypass) algoUnbypass = nullptr;
    decltype(&battery_report) batteryReport = nullptr;
    decltype(&force_update_pa_algo) updatePaAlgo = nullptr;
};

void LogMissingEntry(const char* name) {
    TARV_LOGE("can not get symbols %{public}s, use default\n", name);
}

// The function type is deduced from the member, which takes it from the kit's header. The lookup
// itself goes by name, so a library built against other signatures would not be noticed here. A
// missing entry is only logged, and the callers test for null.
template <typename Function>
void GetPaKitFuncPtr(Function*& pointer, const SharedLibrary& library, const char* name) {
    if (!library.Find(name, pointer)) {
        LogMissingEntry(name);
    }
}

// Has the kit fill a buffer, which it need not terminate. Nothing when it fails.
template <typename Fill>
std::optional<std::string> AskKit(Fill fill) {
    char buffer[KIT_ANSWER_SIZE] = {};
    // The length is bounded by the array, not by a terminator: an answer that fills all 512 bytes
    // comes back as 512 characters, and a shorter one ends at its first zero byte.
    return fill(buffer) == 0 ? std::optional(std::string(buffer, strnlen(buffer, sizeof buffer))) : std::nullopt;
}

}  // namespace

// Powers the amplifier of the earpiece and the speaker, through its kit, for the streams, the call and the votes.
class SmartpaDevice : public TarvDevice {
public:
    ~SmartpaDevice() override { SpkDevClose(); }

    int Init() override;
    std::string GetParameters(const StrParams& params) override;
    void SetParameters(const StrParams& params) override;
    void UpdatePowerStatus(std::string_view key, int value) override;
    void UpdatePowerStatus(std::string_view key, const UpdateContent& vote) override;
    void BatteryReport() override;

private:
    using Voter = std::pair<std::string, int32_t>;  // source and priority

    // Two sources of one priority are one voter.
    struct VoterCompare {
        bool operator()(const Voter& a, const Voter& b) const { return a.second < b.second; }
    };

    void GetBypassValue();
    int SpkDevOpen();
    void SpkDevClose();

    static bool IsRelatedWithSmartpa(audio_devices_t wanted);

    // For these four, hold the lock.
    audio_devices_t GetAudioDevice();
    void PowerOn(bool force);
    void PowerOff(bool force);
    void UpdatePaAlgo();

    void SetMmiTest(const StrParams& params);
    void SetMmiBypass(const std::string& value);
    void SetDeviceAlgoBypass(const std::string& name);
    int SetDeviceCalib(const std::string& text) const;
    std::string GetOemInfo() const;
    std::string GetCoefficients() const;
    std::string GetRunningInfo() const;
    std::string DevGetParameters(const StrParams& params) const;

    // Guards the next three, from each decision until the kit has been told. Queries and the battery report, which can
    // come from inside a period, do not take it.
    std::mutex lock;
    // Passed along with each power on, so a bypass chosen while the amplifier is off still reaches
    // the kit at the next one.
    bool algoBypassed = false;
    bool powerDownLocked = false;
    std::map<Voter, audio_devices_t, VoterCompare> voters;

    // Fixed by Init.
    void* kitDevice = nullptr;  // kits keep their own state and are always given null
    SharedLibrary library;
    KitEntries kit;
    std::vector<std::string> bypassOutputs = {"speaker_no_algorithm", "spk_high_power_no_algo", "receiver-high-power",
                                              "modem_loop",           "sound_zone_calib_spk",   "sound_zone_calib_rcv"};
};

TARV_REGISTER_CLASS(TarvDeviceRegister, SmartpaDevice);

int SmartpaDevice::Init() {
    TARV_LOGI("init smartpa device");
    // This entry adds no output to the merge. A vote cast with the same priority, 0xFFFF, replaces
    // its device instead of adding an entry.
    voters[{"default", LOWEST_PRIORITY}] = AUDIO_DEVICE_NONE;
    GetBypassValue();
    return SpkDevOpen();
}

// The configured names replace the built-in list and do not extend it. A missing node, a missing
// property or an empty value leaves the built-in list in force.
void SmartpaDevice::GetBypassValue() {
    const ParseXml node = GetConfigParser("SmartpaDevice");
    if (!node.IsValid()) {
        return;
    }
    std::string names;
    if (node.GetPropValue("algo_bypass_value", names) != 0) {
        TARV_LOGI("get SmartpaDevice algo_bypass_value fail");
        return;
    }
    TARV_LOGI("SmartpaDevice algoBypassDevice is: %{public}s ", names);
    if (!names.empty()) {
        bypassOutputs = MiscHelps::SplitString(names, ",");
    }
}

// A library that cannot be opened is the one failure returned to Init, and it drops the device.
// Missing entries and a failed open are logged, and the device stays.
int SmartpaDevice::SpkDevOpen() {
    library = SharedLibrary("libampkit.so");
    if (!library.IsOpen()) {
        TARV_LOGE("dlopen fail\n");
        return -EINVAL;
    }
    // Looked up before the open, because GetRunningInfo has to work even when the open fails.
    GetPaKitFuncPtr(kit.getRunningStatus, library, "GetSmartpaRunningStatus");
    GetPaKitFuncPtr(kit.open, library, "dev_open");
    // A kit without dev_open counts as opened. When the open fails, the entries below are not
    // looked up and stay null, so neither a power call nor dev_close reaches a kit that did not
    // open.
    if (kit.open != nullptr && kit.open(&PLATFORM_AUDIO_CAPABILITY, TarvPlatform::Instance()->GetPrimaryDev()) != 0) {
        TARV_LOGE("open ampkit device fail\n");
        return 0;  // the device stays, so that the kit can still be asked what is wrong
    }
    GetPaKitFuncPtr(kit.close, library, "dev_close");
    GetPaKitFuncPtr(kit.powerOn, library, "dev_power_on_v2");
    GetPaKitFuncPtr(kit.powerOff, library, "dev_power_off_v2");
    GetPaKitFuncPtr(kit.getR0, library, "dev_get_r0");
    GetPaKitFuncPtr(kit.getF0, library, "dev_get_f0");
    GetPaKitFuncPtr(kit.mute, library, "dev_mute");
    GetPaKitFuncPtr(kit.dumpRegisters, library, "dev_pa_reg_dump");
    GetPaKitFuncPtr(kit.setParameters, library, "dev_set_parameters");
    GetPaKitFuncPtr(kit.getParameter, library, "dev_get_parameter");
    GetPaKitFuncPtr(kit.setCalib, library, "set_ampkit_calib");
    GetPaKitFuncPtr(kit.getOemInfo, library, "get_ampkit_oeminfo");
    GetPaKitFuncPtr(kit.getCoef, library, "get_ampkit_coef");
    GetPaKitFuncPtr(kit.algoBypass, library, "dev_algo_bypass");
    GetPaKitFuncPtr(kit.algoUnbypass, library, "dev_algo_unbypass");
    GetPaKitFuncPtr(kit.batteryReport, library, "battery_report");
    GetPaKitFuncPtr(kit.updatePaAlgo, library, "force_update_pa_algo");
    return 0;
}

// Also runs from the destructor, after an Init that failed or an earlier close: close is then null
// and the kit is not called.
void SmartpaDevice::SpkDevClose() {
    if (kit.close != nullptr) {
        kit.close(kitDevice);
    }
    // The pointers lead into the library's code, so they are cleared before it is unloaded.
    kit = {};
    library.Close();
}

// Votes are merged from the most important down, and only until some part of the amplifier is in use.
audio_devices_t SmartpaDevice::GetAudioDevice() {
    audio_devices_t wanted = TarvStreamOut::GetAudioDevice();
    wanted |= TarvVoice::GetAudioOutDevice();
    // With something playing, the threshold of 0 lets only votes of priority 0 or lower join
    // outputs that are already built in. With the speaker playing, a vote of priority 1 for the
    // earpiece is left out; with only a headset playing, it is merged.
    int32_t threshold = wanted != AUDIO_DEVICE_NONE ? 0 : LOWEST_PRIORITY;
    for (const auto& [voter, device] : voters) {
        // The map runs from the lowest number up. With nothing playing and votes of 1 for the
        // earpiece and 5 for the speaker, the first is merged and sets the threshold to 1; then 5
        // > 1 with a built-in output in use ends the loop, and the result is the earpiece alone.
        if (voter.second > threshold && (wanted & AUDIO_DEVICE_OUT_ALL_BUILTIN) != 0) {
            break;
        }
        wanted |= device;
        threshold = voter.second;
    }
    return wanted;
}

// The earpiece has an amplifier only where there are two. A device tree that does not say counts as having them.
bool SmartpaDevice::IsRelatedWithSmartpa(audio_devices_t wanted) {
    return (wanted & AUDIO_DEVICE_OUT_SPEAKER) != 0 ||
           ((wanted & AUDIO_DEVICE_OUT_EARPIECE) != 0 && (*DtsSet::Instance())[dts::SMARTPA_NUM].Long() >= 2);
}

// Does nothing when the merged outputs do not involve the amplifier. The force flag does not
// override that test; it is only handed on to the kit.
void SmartpaDevice::PowerOn(bool force) {
    const audio_devices_t wanted = GetAudioDevice();
    if (!IsRelatedWithSmartpa(wanted)) {
        return;
    }
    if (kit.powerOn == nullptr) {
        TARV_LOGE("devPowerOnPtr is null\n");
        return;
    }
    const audio_devices_t outputs = wanted & AUDIO_DEVICE_OUT_ALL_BUILTIN;
    TARV_LOGD("smartpa audio device=%{public}x\n", outputs);
    // The charger's vote is cast before the amplifier gets power and withdrawn only after the
    // kit's power off. It applies to the earpiece alone: earpiece and speaker together do not cast
    // it.
    if (outputs == AUDIO_DEVICE_OUT_EARPIECE) {
        UpdateDeviceStatus(CHARGER_DEVICE, CHARGER_VOTER, VOTE_ON);
    }
    kit.powerOn(kitDevice, outputs, algoBypassed, force);
}

// The kit is told which outputs stay in use, not which ones go. If the speaker's stream ends while
// a call holds the earpiece, it receives the earpiece; a forced power off passes none and so
// covers everything.
void SmartpaDevice::PowerOff(bool force) {
    const audio_devices_t wanted = force ? AUDIO_DEVICE_NONE : GetAudioDevice();
    const audio_devices_t stillInUse = wanted & AUDIO_DEVICE_OUT_ALL_BUILTIN;
    TARV_LOGD("smartpa audio raw device is %{public}x, devices is %{public}x\n", wanted, stillInUse);
    if (kit.powerOff == nullptr) {
        return;
    }
    kit.powerOff(kitDevice, stillInUse);
    if (stillInUse != AUDIO_DEVICE_OUT_EARPIECE) {
        UpdateDeviceStatus(CHARGER_DEVICE, CHARGER_VOTER, VOTE_OFF);
    }
}

// The kit gets the call mode, the recording source and the merged outputs together, since a change
// in one of them is reported without saying which.
void SmartpaDevice::UpdatePaAlgo() {
    if (kit.updatePaAlgo != nullptr) {
        kit.updatePaAlgo(TarvVoice::Mode(), TarvStreamIn::GetSource(), GetAudioDevice());
    }
}

// Takes the lock for the whole decision, so that two updates cannot interleave their off and on
// calls. The helpers called here rely on it and must not take it again, as the mutex is not
// recursive.
void SmartpaDevice::UpdatePowerStatus(std::string_view key, int /*value*/) {
    const std::lock_guard guard(lock);
    if (key == status::UPDATE_PA_ALGO) {
        TARV_LOGI("update_pa_algo");
        UpdatePaAlgo();
    } else if (key == status::PD_LOCK) {
        TARV_LOGI("smartpa power down lock");
        powerDownLocked = true;
        PowerOff(true);
    } else if (key == status::PD_UNLOCK) {
        TARV_LOGI("smartpa power down unlock");
        // The merge is done afresh here, so outputs that came or went during the lock need not be
        // remembered.
        powerDownLocked = false;
        PowerOn(false);
    } else if (key == status::TRY_OFF) {
        PowerOff(false);
        TARV_LOGD("try off pa");
    } else {
        // Every remaining key ends up here, status::NONE included; force_on differs only in the
        // flag that the kit receives.
        const bool force = key == status::FORCE_ON;
        if (force) {
            TARV_LOGI("force on");
        }
        if (powerDownLocked) {
            TARV_LOGI("bypass update power status");
            return;
        }
        // Off comes before on, so the kit lets go of outputs no longer wanted before it powers the
        // current ones. With nothing in use, the first call passes no outputs and the second
        // returns early.
        PowerOff(false);
        PowerOn(force);
    }
}

void SmartpaDevice::UpdatePowerStatus(std::string_view key, const UpdateContent& vote) {
    if (key != status::VOTE) {
        return;
    }
    const std::lock_guard guard(lock);
    TARV_LOGD("voter size %lu, new vote src %s, device %d", voters.size(), vote.source, vote.device);
    if (vote.device != AUDIO_DEVICE_NONE) {
        // An entry of the same priority is left as it is by try_emplace, and only then does the
        // exchange store the new device and yield the old one. Moving priority 5 from speaker to
        // earpiece runs PowerOff and PowerOn; repeating the speaker runs PowerOn alone.
        const auto [voter, added] = voters.try_emplace({vote.source, vote.priority}, vote.device);
        // A moved vote lets go of the output that it left, and of the charger's limit for it.
        if (!added && std::exchange(voter->second, vote.device) != vote.device) {
            PowerOff(false);
        }
        PowerOn(false);
    } else {
        voters.erase({vote.source, vote.priority});
        PowerOff(false);
    }
}

void SmartpaDevice::BatteryReport() {
    if (kit.batteryReport != nullptr) {
        kit.batteryReport();
    }
}

// The kit sees the complete set first, then the keys handled here are picked out. They are
// independent of each other, so one call may carry several.
void SmartpaDevice::SetParameters(const StrParams& params) {
    if (kit.setParameters != nullptr) {
        kit.setParameters(params.GetCptr());
    }
    if (const std::optional<std::string> calibration = params.Find("SmartPA_calib")) {
        if (const int result = SetDeviceCalib(*calibration); result != 0) {
            TARV_LOGE("error. ret:%{public}d", result);
        }
    }
    if (params.Has("mmi_test")) {
        SetMmiTest(params);
    }
    if (const std::optional<std::string> bypass = params.Find("mmi_test_smartpa_algorithm_bypass")) {
        SetMmiBypass(*bypass);
    }
    if (params.Find("card_status") == "online") {
        const std::lock_guard guard(lock);
        PowerOn(true);
    }
}

// Reduces the factory test to an output name, and the name alone decides about the bypass. With
// the built-in list, output_device=modem_loop bypasses the algorithm, while the "none" of a
// finished test restores it.
void SmartpaDevice::SetMmiTest(const StrParams& params) {
    std::string target;
    if (params.Find("mmi_test") != "on") {
        target = "none";
        TARV_LOGI("mmi test off");
    } else if (params.Get("output_device", target) < 0) {
        TARV_LOGI("mmi set parameters");
    }
    SetDeviceAlgoBypass(target);
}

void SmartpaDevice::SetMmiBypass(const std::string& value) {
    if (value == "on") {
        SetDeviceAlgoBypass("speaker_no_algorithm");
        TARV_LOGI("set smartpa bypass for mmi");
    } else if (value == "off") {
        SetDeviceAlgoBypass("none");
        TARV_LOGI("cancel smartpa bypass for mmi");
    } else {
        TARV_LOGI("get unknown value[%{public}s]", value);
    }
}

// Takes the lock itself, so it must not be called with the lock held. A name outside the list ends
// a bypass.
void SmartpaDevice::SetDeviceAlgoBypass(const std::string& name) {
    const bool bypass = std::ranges::find(bypassOutputs, name) != bypassOutputs.end();
    if (const auto entry = bypass ? kit.algoBypass : kit.algoUnbypass) {
        const std::lock_guard guard(lock);
        // Recorded only when the kit has the matching entry, and under the same lock as the call,
        // so a power on cannot pass a value that differs from what the kit was last told.
        algoBypassed = bypass;
        entry();
    }
}

int SmartpaDevice::SetDeviceCalib(const std::string& text) const {
    if (kit.setCalib == nullptr) {
        TARV_LOGE("error. devSetSmartpaCalibPtr is nullptr");
        return -1;
    }
    // The size does not count the terminating zero: a text of 10 characters is passed as 10.
    return kit.setCalib(text.c_str(), text.size());
}

// One query gets one answer. The keys are tried in this order, and a set with none of them goes to
// the kit whole.
std::string SmartpaDevice::GetParameters(const StrParams& params) {
    if (params.Has("getSmartPANV")) {
        return GetOemInfo();
    }
    if (params.Has("SmartPA_coef")) {
        return GetCoefficients();
    }
    return params.Has("get_smartpa_running_info") ? GetRunningInfo() : DevGetParameters(params);
}

std::string SmartpaDevice::GetOemInfo() const {
    char* text = nullptr;
    if (kit.getOemInfo != nullptr && kit.getOemInfo(&text) == 0) {
        TARV_LOGI("ampkit oeminfo check success");
    }
    // The pointer is handed over whatever the kit returned; the result of the call decides only
    // about the log line.
    return TakeMallocText(text);
}

std::string SmartpaDevice::GetCoefficients() const {
    // The entry takes a pointer to a pointer, and what it gets is the address of the lambda's own
    // copy. Only text written into AskKit's array counts; a kit that redirected the pointer
    // instead would leave the answer empty.
    const auto text =
        AskKit([this](char* buffer) { return kit.getCoef != nullptr ? kit.getCoef(&buffer, KIT_ANSWER_SIZE) : -1; });
    if (text) {
        TARV_LOGI("coefinfo:%{public}s", *text);
    }
    return text.value_or("");
}

std::string SmartpaDevice::GetRunningInfo() const {
    const auto text = AskKit([this](char* buffer) {
        return kit.getRunningStatus != nullptr ? kit.getRunningStatus(buffer, KIT_ANSWER_SIZE) : -1;
    });
    if (text) {
        TARV_LOGI("SmartpaRunningStatus:%{public}s", *text);
    }
    return text.value_or("");
}

std::string SmartpaDevice::DevGetParameters(const StrParams& params) const {
    return kit.getParameter != nullptr ? TakeMallocText(kit.getParameter(params.GetCptr())) : "";
}

}  // namespace tarv
