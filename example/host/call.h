#pragma once

#include <condition_variable>
#include <optional>

#include "host/audio.h"
#include "host/hal.h"

namespace tarv::example {

// A VoIP call: a playback and a capture stream that run for as long as this lives. One thread drives it.
class Call {
public:
    static constexpr audio_io_handle_t PLAYBACK_HANDLE = 21;
    static constexpr audio_io_handle_t CAPTURE_HANDLE = 22;

    // Without a recording, the microphone hears the echo of what is played.
    Call(Hal& hal, Audio farEnd, std::optional<Audio> recording);

    size_t Periods() const { return farEnd.samples.size() / frames; }

    // Runs the next `count` periods as fast as they go, each direction on its own thread. Answers by how many dB the
    // capture chain lowered the second half of them, when a canceller has had time to learn.
    double Talk(size_t count, std::span<const Reflection> echoPath);

    Playback playback;
    Capture capture;
    Audio played;
    Audio microphone;
    Audio cleaned;

    // The time of every period so far, in microseconds.
    std::vector<double> playbackTimes;
    std::vector<double> captureTimes;

private:
    bool Play(size_t end);
    bool Record(size_t end, std::span<const Reflection> echoPath);
    std::span<int16_t> Period(Audio& audio, size_t index) const;
    void Await(const size_t& periods, size_t count);
    void Advance(size_t& periods);

    Audio farEnd;
    const size_t frames;  // in a period
    const bool recorded;
    size_t next = 0;  // the first period of a Talk

    std::mutex lock;  // guards the two counts
    std::condition_variable progress;
    size_t playedPeriods = 0;
    size_t capturedPeriods = 0;
};

}  // namespace tarv::example
