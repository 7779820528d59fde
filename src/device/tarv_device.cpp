/*
 * Holds the registered device classes and the devices created from them, and passes requests to
 * one device by name or to all in turn. Classes have to be registered before InitAllDevices, which
 * creates the devices and fills the map that the requests search. The map has no lock, so creation
 * and teardown must not overlap with requests.
 */
#include "device/tarv_device.h"

#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {

// The transparent comparison lets Find search with a string_view without building a string.
std::map<std::string, std::unique_ptr<TarvDevice>, std::less<>> TarvDevice::devices;

TarvDeviceRegister::TarvDeviceRegister(const std::string& name, Registry::Factory factory) {
    if (factory) {
        TARV_LOGI("register device class func for %{public}s", name);
        TarvDevice::RegisterClassFunc(name, std::move(factory));
    }
}

TarvDevice::Registry& TarvDevice::GetClassMap() {
    // Created on first use, so a registration that runs during static initialisation finds it
    // ready, whatever the order of the source files.
    static Registry registry;
    return registry;
}

void TarvDevice::RegisterClassFunc(const std::string& name, Registry::Factory factory) {
    GetClassMap().Register(name, std::move(factory));
}

int TarvDevice::InitAllDevices() {
    GetClassMap().CreateAll([](const std::string&, const Registry::Entry&) { return true; },
                            [](const std::string& name, std::unique_ptr<TarvDevice> device) {
                                devices[name] = std::move(device);
                                TARV_LOGI("init tarv device %{public}s", name);
                            });
    return 0;
}

void TarvDevice::DeInitAllDevices() {
    // Every device is told before the first one is destroyed, because a device may reach another
    // by name while it reacts, as the amplifier does with the charger.
    for (const auto& [name, device] : devices) {
        device->UpdatePowerStatus(status::NONE, 0);
    }
    DestroyAllDevices();
}

void TarvDevice::DestroyAllDevices() {
    devices.clear();
}

std::string TarvDevice::GetDeviceParameters(const StrParams& params) {
    return FirstAnswer(devices, [&](const auto& named) { return named.second->GetParameters(params); });
}

void TarvDevice::SetDeviceParameters(const StrParams& params) {
    // There is no addressee: each device picks out the keys it knows, and one key may serve
    // several. The mmi_test key is read by both SmartpaDevice and ThirdModem.
    for (const auto& [name, device] : devices) {
        device->SetParameters(params);
    }
}

// The map keeps ownership, so the pointer is good only until the devices are destroyed.
TarvDevice* TarvDevice::Find(std::string_view name) {
    const auto found = devices.find(name);
    return found != devices.end() ? found->second.get() : nullptr;
}

void TarvDevice::UpdateDeviceStatus(std::string_view name, std::string_view key, int value) {
    if (TarvDevice* device = Find(name)) {
        device->UpdatePowerStatus(key, value);
    }
}

void TarvDevice::UpdateDeviceStatus(std::string_view name, std::string_view key, const UpdateContent& vote) {
    if (TarvDevice* device = Find(name)) {
        device->UpdatePowerStatus(key, vote);
    }
}

Value TarvDevice::GetDeviceStatus(std::string_view name) {
    TarvDevice* device = Find(name);
    return device != nullptr ? device->GetPowerStatus() : Value(false);
}

void TarvDevice::DeviceBatteryReport(std::string_view name) {
    if (TarvDevice* device = Find(name)) {
        device->BatteryReport();
    }
}

ParseXml TarvDevice::GetConfigParser(const std::string& name) {
    const ParseXml section = OpenMainXmlAt("-TDevices");
    if (!section.IsValid()) {
        TARV_LOGI("not need devices node");
        return {};
    }
    // An element without a name is logged and skipped, and the first one that matches wins.
    for (const ParseXml& device : section.Children("-TDevice")) {
        if (std::string deviceName; device.GetPropValue("name", deviceName) != 0) {
            TARV_LOGE("get device name fail");
        } else if (deviceName == name) {
            return device;
        }
    }
    TARV_LOGE("device name = %{public}s not have config", name);
    return {};
}

}  // namespace tarv
