#pragma once

#include "tarv/ultrasonic.h"
#include "utils/shared_library.h"

namespace tarv {

// Holds the ultrasonic proximity plug-in, on a phone that has the feature. After Init, any thread.
class Ultrasonic {
public:
    static Ultrasonic& Instance();

    void Init();
    void EnableUltraAlgo(audio_device* adev, bool on) const;

private:
    SharedLibrary library;
    decltype(&AudioUltrasonicStartDspAlgo) start = nullptr;  // both are set, or neither
    decltype(&AudioUltrasonicStopDspAlgo) stop = nullptr;
};

}  // namespace tarv
