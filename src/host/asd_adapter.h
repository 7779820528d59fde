#pragma once

#include <cstddef>

#include "tarv/asd.h"
#include "utils/shared_library.h"
#include "utils/str_params.h"

namespace tarv {

// Feeds the scene-detection plug-in. After Init, any thread; whatever the plug-in lacks is skipped.
class AsdAdapter {
public:
    static AsdAdapter* Instance();

    // Loads the plug-in, at most once for the process.
    void Init();

    void Start(AsdTypeIdEm type, uint32_t channels, audio_format_t format) const;
    void Stop(AsdTypeIdEm type) const;
    void Proc(AsdTypeIdEm type, void* data, size_t length) const;
    void SetMode(audio_mode_t mode) const;
    void SetOutputDevice(audio_devices_t device) const;
    void SetParameters(const StrParams& params) const;

private:
    SharedLibrary library;
    AsdOperations operations{};
};

}  // namespace tarv
