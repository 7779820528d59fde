#pragma once

#include "coproc_bridge/dsp_control.h"

// Puts `itef` in the audio DSP's place. Null goes back to the file /dev/coproc.
extern "C" void SetDspItef(const DspItef* itef);

// The interface that records into that file, for a stand-in that wants to pass messages on.
extern "C" const DspItef* GetFileDspItef();
