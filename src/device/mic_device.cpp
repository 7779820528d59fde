/*
 * Answers one parameter query with the content of a device tree node, and keeps no state.
 */
#include "device/tarv_device.h"
#include "utils/knode.h"
#include "utils/log.h"

namespace tarv {

// Tells the factory test which microphones the phone has.
class MicDevice : public TarvDevice {
public:
    int Init() override;
    std::string GetParameters(const StrParams& params) override;
};

TARV_REGISTER_CLASS(TarvDeviceRegister, MicDevice);

int MicDevice::Init() {
    TARV_LOGI("init mic device");
    return 0;
}

std::string MicDevice::GetParameters(const StrParams& params) {
    // An empty answer is also what a query for other parameters gets.
    if (!params.Has("mic_test_content")) {
        return {};
    }
    // The node is read again for each query. A failed read and an empty node both end as an empty
    // text, which is logged as a warning because a phone may lack it.
    std::string content = KnodeReader("/proc/device-tree/audio_qz_config/mic_test_content").ReadOr("");
    if (content.empty()) {
        TARV_LOGW("MicDevice: get mic_test_content failed, and may not be required");
    } else {
        TARV_LOGI("MicDevice: successful, mic_test_content is %{public}s", content);
    }
    return content;
}

}  // namespace tarv
