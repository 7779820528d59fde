#pragma once

#include "host/hal.h"
#include "host/phone.h"
#include "support/phone_test.h"

// An exported function of the library that `hal` has loaded.
#define ENTRY(hal, name) (hal).Entry<decltype(name)>(#name)

namespace tarv::test {

using example::Capture;
using example::Hal;
using example::Playback;
using Samples = std::vector<int16_t>;

constexpr size_t FRAMES = example::PeriodFrames(48000);
constexpr example::CaptureConfig CAMCORDER = {.source = AUDIO_SOURCE_CAMCORDER, .flags = AUDIO_INPUT_FLAG_FAST};
constexpr example::PlaybackConfig MUSIC = {.type = OUTPUT_PRIMARY, .channels = AUDIO_CHANNEL_OUT_STEREO};

// Even values, different in every period.
inline Samples Ramp(int period, size_t size = FRAMES) {
    Samples samples(size);
    for (size_t i = 0; i < size; ++i) {
        samples[i] = static_cast<int16_t>(2 * (period % 1000 + i));
    }
    return samples;
}

// What the example phone's gain chains make of them.
inline Samples Gained(Samples samples) {
    for (int16_t& sample : samples) {
        sample = static_cast<int16_t>(sample * 3 / 2);
    }
    return samples;
}

// A period's outcome, which is empty when the library refused it.
inline Samples Play(Playback& stream, Samples source) {
    Samples played(source.size());
    return stream.Write(source, played) == 0 ? played : Samples();
}

inline Samples Record(Capture& stream, Samples microphone) {
    return stream.Read(microphone, Ramp(0)) == 0 ? microphone : Samples();
}

// A test on a copy of the example phone. This program does not link the library, so a Hal really loads and unloads it.
class ExamplePhoneTest : public PhoneTest {
protected:
    ExamplePhoneTest() { example::CopyPhone(TARV_EXAMPLE_PHONE, PathOf("/")); }
};

}  // namespace tarv::test
