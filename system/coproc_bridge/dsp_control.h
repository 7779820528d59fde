// Control of the phone's DSPs. Any thread.
#pragma once

#include <cstdint>

enum DspType : int { DSP_SOC_AUDIO = 0 };

// Either entry may be null. Both answer 0 or a negative error number.
struct DspItef {
    int (*sendSync)(uint32_t command, const void* request, uint32_t requestSize, void* reply, uint32_t replySize);
    int (*sendAsync)(uint32_t command, const void* request, uint32_t requestSize);
};

// Null when the DSP is not there.
extern "C" const DspItef* GetDspItef(DspType type);
