// An ultrasonic plug-in whose calls go to the journal as "ultra.<entry> <device>". The incomplete one cannot stop.
#include "support/journal.h"
#include "tarv/ultrasonic.h"

using namespace tarv::test;

void AudioUltrasonicStartDspAlgo(audio_device*, audio_devices_t* device) {
    Called("ultra.start", *device);
}

#ifndef INCOMPLETE

void AudioUltrasonicStopDspAlgo(audio_device*, audio_devices_t* device) {
    Called("ultra.stop", *device);
}

#endif
