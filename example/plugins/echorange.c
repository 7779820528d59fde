/* The least that an ultrasonic proximity plug-in can be: it logs what it is asked to do. */
#include "plugin_log.h"
#include "tarv/ultrasonic.h"

void AudioUltrasonicStartDspAlgo(struct audio_device* adev, audio_devices_t* device) {
    PLUGIN_LOG("echorange", "start on 0x%{public}x", *device);
}

void AudioUltrasonicStopDspAlgo(struct audio_device* adev, audio_devices_t* device) {
    PLUGIN_LOG("echorange", "stop on 0x%{public}x", *device);
}
