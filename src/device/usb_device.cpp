/*
 * Answers the headset query by reading the USB ids that ALSA publishes under /proc/asound and
 * comparing the first one found with the supported id.
 */
#include "device/tarv_device.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

// Tells whether the USB-C headset that is plugged in is the supported one.
class UsbDevice : public TarvDevice {
public:
    int Init() override;
    std::string GetParameters(const StrParams& params) override;

private:
    static constexpr int SOUND_CARDS = 8;

    static int GetUsbId(std::string& id, int card);
    static bool TypecCompatibilityCheck();
};

TARV_REGISTER_CLASS(TarvDeviceRegister, UsbDevice);

int UsbDevice::Init() {
    TARV_LOGI("init usb device");
    return 0;
}

std::string UsbDevice::GetParameters(const StrParams& params) {
    return params.Has("typec_compatibility_check") ? BoolText(TypecCompatibilityCheck()) : "";
}

// A card that is not a USB device has no usbid file, so a failed read is an ordinary result.
// Without a newline, the whole text is the id.
int UsbDevice::GetUsbId(std::string& id, int card) {
    std::string text;
    const int result = KnodeReader("/proc/asound/card" + std::to_string(card) + "/usbid").ReadRawStr(text);
    if (result == 0) {
        id = text.substr(0, text.find('\n'));
    }
    return result;
}

bool UsbDevice::TypecCompatibilityCheck() {
    for (int card = 0; card < SOUND_CARDS; ++card) {
        if (std::string id; GetUsbId(id, card) == 0) {
            // The first USB card decides, and later ones are not looked at.
            return id == TARV_USB_HEADSET_ID;
        }
    }
    return false;
}

}  // namespace tarv
