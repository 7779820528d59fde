/* The interface of the ultrasonic proximity plug-in, libechorange.so. It needs both entries: the algorithm is stopped
 * before every change of devices and started after it, each time with the primary output device of that moment. */
#ifndef TARV_ULTRASONIC_H
#define TARV_ULTRASONIC_H

#include "tarv/audio_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void AudioUltrasonicStartDspAlgo(struct audio_device* adev, audio_devices_t* device);
void AudioUltrasonicStopDspAlgo(struct audio_device* adev, audio_devices_t* device);

#ifdef __cplusplus
}
#endif

#endif
