#pragma once

#include "tarv/amp_kit.h"

namespace tarv {

// What the amplifier's kit may call. None of it waits for a lock that is held while the kit is called.
extern const PlatformAudioCapability PLATFORM_AUDIO_CAPABILITY;

}  // namespace tarv
