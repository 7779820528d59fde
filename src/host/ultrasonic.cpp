#include "host/ultrasonic.h"

#include "hal/audio_hal.h"
#include "utils/knode.h"
#include "utils/lazy.h"
#include "utils/log.h"

namespace tarv {
namespace {

Lazy<Ultrasonic> instance;

}  // namespace

Ultrasonic& Ultrasonic::Instance() {
    return instance.Get();
}

void Ultrasonic::Init() {
    if (KnodeReader("/proc/device-tree/audio_qz_config/ultrasonic_info/support_ultrasonic").ReadOr("false") != "true") {
        TARV_LOGI("not support ultrasonic");
        return;
    }
    SharedLibrary opened("libechorange.so");
    if (!opened.IsOpen()) {
        TARV_LOGE("dlopen libechorange.so fail");
        return;
    }
    library = std::move(opened);
    if (!library.Find("AudioUltrasonicStartDspAlgo", start) || !library.Find("AudioUltrasonicStopDspAlgo", stop)) {
        *this = {};
        TARV_LOGE("dlsym libechorange.so fail");
        return;
    }
    TARV_LOGI("ultrasonic handle init success");
}

void Ultrasonic::EnableUltraAlgo(audio_device* adev, bool on) const {
    if (adev != nullptr && adev->get_primary_out_device != nullptr && start != nullptr) {
        audio_devices_t device = adev->get_primary_out_device(adev);
        (on ? start : stop)(adev, &device);
    }
}

}  // namespace tarv
