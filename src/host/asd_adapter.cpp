/*
 * Loads the scene-detection plug-in and passes stream, mode, device and parameter events on to it.
 * Init lets the plug-in fill a table of functions. The other methods test their entry in that
 * table first, so they do nothing before Init or after a failed load.
 */
#include "host/asd_adapter.h"

#include <climits>

#include "platform/audio_format.h"
#include "utils/lazy.h"
#include "utils/log.h"

namespace tarv {
namespace {

Lazy<AsdAdapter> instance;

}  // namespace

AsdAdapter* AsdAdapter::Instance() {
    return &instance.Get();
}

void AsdAdapter::Init() {
    // An open library ends the call here. After a failed load the library is still not open, so a
    // later Init tries again.
    if (library.IsOpen()) {
        return;
    }
    library = SharedLibrary("libTarvAsd.so");
    if (!library.IsOpen()) {
        TARV_LOGE("dlopen failed error is %{public}s", SharedLibrary::LastError());
        return;
    }
    decltype(&AsdDevOpen) open = nullptr;
    if (!library.Find("AsdDevOpen", open)) {
        TARV_LOGE("dlsym func fail");
        return;
    }
    // The plug-in writes its functions into the table; entries that it leaves null stay switched
    // off.
    open(&operations);
    TARV_LOGI("asd init success");
}

// The plug-in knows the plain PCM formats only.
void AsdAdapter::Start(AsdTypeIdEm type, uint32_t channels, audio_format_t format) const {
    if (operations.start != nullptr && format <= AUDIO_FORMAT_PCM_24_BIT_PACKED) {
        // The plug-in takes the sample width in bits: a 16-bit sample has 2 bytes, and 2 * 8 = 16.
        operations.start(type, static_cast<uint16_t>(channels), SampleBytes(format) * CHAR_BIT);
    }
}

void AsdAdapter::Stop(AsdTypeIdEm type) const {
    if (operations.control != nullptr) {
        operations.control(type, ASD_CMD_STOP, nullptr);
    }
}

void AsdAdapter::Proc(AsdTypeIdEm type, void* data, size_t length) const {
    if (operations.control != nullptr) {
        // This description lives only for the call, and the samples stay in the caller's buffer;
        // neither is copied here.
        AsdData period{0, static_cast<uint32_t>(length), data};
        operations.control(type, ASD_CMD_PROCESS, &period);
    }
}

void AsdAdapter::SetMode(audio_mode_t mode) const {
    if (operations.setMode != nullptr) {
        operations.setMode(mode);
    }
}

void AsdAdapter::SetOutputDevice(audio_devices_t device) const {
    if (operations.setOutputDevice != nullptr) {
        operations.setOutputDevice(device);
    }
}

void AsdAdapter::SetParameters(const StrParams& params) const {
    // A missing function counts as result 0, so only a real refusal is logged.
    if (const int result = operations.setParameters != nullptr ? operations.setParameters(params.GetCptr()) : 0;
        result != 0) {
        TARV_LOGE("asd set parameters fail ret=%{public}d", result);
    }
}

}  // namespace tarv
