#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "config/value.h"
#include "hal/audio_hal.h"
#include "utils/class_registry.h"
#include "utils/parse_xml.h"
#include "utils/str_params.h"

namespace tarv {

// The devices that others address by name.
constexpr std::string_view CHARGER_DEVICE = "ChargerDevice";
constexpr std::string_view SENSOR_DEVICE = "SensorDevice";
constexpr std::string_view SMARTPA_DEVICE = "SmartpaDevice";
constexpr std::string_view TDD_DEVICE = "TddDevice";
constexpr std::string_view THIRD_MODEM = "ThirdModem";

// The keys of a power status. All but the first are the amplifier's; the other devices take a voter's name as the key.
namespace status {
// No particular request: the device looks at the current state. The shutdown sends it to every device, and the devices
// that merge voters then withdraw every vote, so that what they last wrote is the state with all voters off.
constexpr std::string_view NONE = "none";
constexpr std::string_view FORCE_ON = "force_on";
constexpr std::string_view TRY_OFF = "try_off";
constexpr std::string_view PD_LOCK = "pd_lock";
constexpr std::string_view PD_UNLOCK = "pd_unlock";
constexpr std::string_view UPDATE_PA_ALGO = "update_pa_algo";
constexpr std::string_view VOTE = "vote";
}  // namespace status

// The values of a voter's status.
enum VoteValue : int { VOTE_OFF = 0, VOTE_ON = 1, SENSOR_CALL_ON = 162, SENSOR_CALL_OFF = 163 };

constexpr VoteValue VoteFor(bool on) {
    return on ? VOTE_ON : VOTE_OFF;
}

// A peripheral device, and the registry that is the only way to reach one. The registry changes only at initialisation
// and shutdown. A device is called on any thread. While it holds a lock of its own, it may use the streams' queries
// but none of their other operations.
class TarvDevice {
public:
    using Registry = ClassRegistry<TarvDevice>;

    // A vote to power the amplifier for `device`. A lower priority number is more important. A `device` of
    // AUDIO_DEVICE_NONE withdraws the vote that has that priority.
    struct UpdateContent {
        std::string source;
        audio_devices_t device;
        int32_t priority;
    };

    static Registry& GetClassMap();
    static void RegisterClassFunc(const std::string& name, Registry::Factory factory);

    static int InitAllDevices();
    static void DeInitAllDevices();

    // Unlike DeInitAllDevices, sends no status first. For the unload, when the HAL may be gone.
    static void DestroyAllDevices();

    static std::string GetDeviceParameters(const StrParams& params);
    static void SetDeviceParameters(const StrParams& params);

    // A device that is not there does nothing, and its status is false.
    static void UpdateDeviceStatus(std::string_view name, std::string_view key, int value = 0);
    static void UpdateDeviceStatus(std::string_view name, std::string_view key, const UpdateContent& vote);
    static Value GetDeviceStatus(std::string_view name);
    static void DeviceBatteryReport(std::string_view name);

    // The device's element in the main XML; invalid when it has none.
    static ParseXml GetConfigParser(const std::string& name);

    virtual ~TarvDevice() = default;

    // Anything but 0 drops the device.
    virtual int Init() = 0;

    virtual std::string GetParameters(const StrParams& /*params*/) { return {}; }
    virtual void SetParameters(const StrParams& /*params*/) {}
    virtual void UpdatePowerStatus(std::string_view /*key*/, int /*value*/) {}
    virtual void UpdatePowerStatus(std::string_view /*key*/, const UpdateContent& /*vote*/) {}

    // These two run on the audio thread.
    virtual Value GetPowerStatus() { return Value(false); }
    virtual void BatteryReport() {}

private:
    static TarvDevice* Find(std::string_view name);

    static std::map<std::string, std::unique_ptr<TarvDevice>, std::less<>> devices;
};

// For TARV_REGISTER_CLASS.
struct TarvDeviceRegister {
    using Registry = TarvDevice::Registry;
    TarvDeviceRegister(const std::string& name, Registry::Factory factory);
};

}  // namespace tarv
