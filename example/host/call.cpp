/*
 * Runs both directions of a call on two threads that keep in step through two counts of finished
 * periods. Play may run only LEAD periods ahead of the capture, and Record waits until its own
 * period has been played, because it needs those samples as the echo reference. The sample buffers
 * have no lock of their own: a period is filled before its count advances and read by the other
 * thread only after that.
 */
#include "host/call.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <stdexcept>

namespace tarv::example {
namespace {

// How many periods the playback may be ahead, as a sound card's buffer would allow.
constexpr size_t LEAD = 2;

// Answers whether the period succeeded.
template <typename Period>
bool Timed(std::vector<double>& times, Period period) {
    const auto start = std::chrono::steady_clock::now();
    const int result = period();
    // Failed periods are timed too. Each vector belongs to one thread while a Talk runs.
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    return result == 0;
}

}  // namespace

// Members are initialised in the order of their declaration, so `far.rate` is read before `far` is
// moved from, and `frames` can rely on `farEnd`.
Call::Call(Hal& hal, Audio far, std::optional<Audio> recording)
    : playback(hal, PLAYBACK_HANDLE, {.rate = far.rate}),
      capture(hal, CAPTURE_HANDLE, {.rate = far.rate}),
      farEnd(std::move(far)),
      frames(PeriodFrames(farEnd.rate)),
      recorded(recording.has_value()) {
    // The call ends with the last whole period of the shorter of the two.
    const size_t length = std::min(farEnd.samples.size(), recorded ? recording->samples.size() : SIZE_MAX);
    // With periods of 480, 1000 samples become 960.
    farEnd.samples.resize(length / frames * frames);
    played = cleaned = {farEnd.rate, std::vector<int16_t>(farEnd.samples.size())};
    // Without a recording this starts as silence, which Record fills period by period.
    microphone = std::move(recording).value_or(played);
    microphone.samples.resize(farEnd.samples.size());

    // A period of silence primes each stream, which gives it its chain.
    capture.Start();
    playback.Start();
    std::vector<int16_t> silence(frames);
    // Needs at least one whole period of audio. What it leaves in period 0 is overwritten by the
    // first Talk.
    if (playback.Write(silence, Period(played, 0)) != 0 || capture.Read(Period(cleaned, 0), silence) != 0) {
        throw std::runtime_error("the library refused the first period");
    }
}

double Call::Talk(size_t count, std::span<const Reflection> echoPath) {
    // Must not exceed Periods(), since Period does not check its index.
    const size_t end = next + count;
    auto playing = std::async(std::launch::async, [&] { return Play(end); });
    auto recording = std::async(std::launch::async, [&] { return Record(end, echoPath); });
    // If the playback failed, the capture's result is not asked for, but its future still waits
    // for the thread when destroyed.
    if (!playing.get() || !recording.get()) {
        throw std::runtime_error("the library refused a period");
    }
    next = end;
    const auto secondHalf = [&](const Audio& audio) {
        // A count of 100 compares the last 50 periods. A count of 1 compares nothing and gives 0
        // dB.
        return std::span(audio.samples).first(end * frames).last(count / 2 * frames);
    };
    return DropDb(secondHalf(microphone), secondHalf(cleaned));
}

std::span<int16_t> Call::Period(Audio& audio, size_t index) const {
    return std::span(audio.samples).subspan(index * frames, frames);
}

// Goes on after a failure, because the other thread waits for every period.
bool Call::Play(size_t end) {
    bool ok = true;
    for (size_t index = next; index < end; ++index) {
        // Period 5 waits for 3 captured ones. The minimum keeps periods 0 and 1 from wrapping
        // below zero.
        Await(capturedPeriods, index - std::min(index, LEAD));
        ok &= Timed(playbackTimes, [&] { return playback.Write(Period(farEnd, index), Period(played, index)); });
        Advance(playedPeriods);
    }
    return ok;
}

bool Call::Record(size_t end, std::span<const Reflection> echoPath) {
    bool ok = true;
    for (size_t index = next; index < end; ++index) {
        Await(playedPeriods, index + 1);
        if (!recorded) {
            Hear(played, index * frames, echoPath, Period(microphone, index));
        }
        // The capture works in place, so it gets a copy, and `microphone` stays as the measure for
        // DropDb.
        std::ranges::copy(Period(microphone, index), Period(cleaned, index).begin());
        ok &= Timed(captureTimes, [&] { return capture.Read(Period(cleaned, index), Period(played, index)); });
        Advance(capturedPeriods);
    }
    return ok;
}

void Call::Await(const size_t& periods, size_t count) {
    std::unique_lock guard(lock);
    progress.wait(guard, [&] { return periods >= count; });
}

void Call::Advance(size_t& periods) {
    const std::lock_guard guard(lock);
    ++periods;
    // Both threads wait on the same condition, each for its own count.
    progress.notify_all();
}

}  // namespace tarv::example
