#pragma once

#include <deque>

#include "hal/audio_hal.h"
#include "tarv/tarv_audio.h"

namespace tarv::test {

// The HAL's records, with hooks that go to the journal as "hal.<hook> <arguments>". It starts on the speaker.
class FakeHal {
public:
    static constexpr uint32_t RATE = 48000;
    static constexpr uint32_t PERIOD_FRAMES = 480;

    FakeHal();

    // Streams of 10 ms periods at 48 kHz in 16 bits, for the test to change before it opens them.

    // A stereo primary output.
    stream_out& AddOutput(int handle);

    // A mono direct output that is marked as a call's downlink.
    stream_out& AddVoipOutput(int handle);

    // One built-in microphone without an echo reference. Having no flags, it counts as an uplink.
    stream_in& AddInput(int handle, audio_source_t source = AUDIO_SOURCE_MIC);

    audio_device adev;
    audio_device_ops ops;
    audio_route route;
    audio_route volumeRoute;
    PlatformInfo info{&adev};

private:
    std::deque<stream_out> outputs;
    std::deque<stream_in> inputs;
};

}  // namespace tarv::test
