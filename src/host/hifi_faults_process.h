// Collects the DSP's log and the codec's state when the DSP reports a silent microphone.
#pragma once

#include <cstddef>

#include "hal/audio_hal.h"

namespace tarv {

// At initialisation and shutdown.
void InitHifiFaultsPorcess();
void DeInitHifiFaultsPorcess();

// Any thread. `msg` is `len` bytes. Always 0.
int ProcessMsg(audio_device* adev, const char* msg, size_t len);

}  // namespace tarv
