/*
 * Reads, writes, makes and compares the mono 16-bit audio of a call. MakeSpeech strings together
 * syllables, each a raw source that resonators shape into a vowel or a hiss, while Hear sums
 * delayed copies of played samples into what a microphone would pick up. Computed values become
 * samples through ToSample, which rounds and limits them. The random engines start from fixed
 * seeds or from a sample's position, so the same calls give the same audio.
 */
#include "host/audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sndfile.hh>
#include <stdexcept>
#include <string>

namespace tarv::example {
namespace {

constexpr int CALL_RATES[] = {8000, 16000, 32000, 48000};
constexpr int MAX_SECONDS = 3600;
constexpr double FULL_SCALE = 32768;

constexpr uint32_t SPEECH_RATE = 48000;
constexpr size_t SPEECH_SECONDS = 12;
constexpr double SYLLABLE_RMS = 2000;
constexpr double NOISE_PEAK = 4;

// The first three formants, in Hz.
constexpr double VOWELS[][3] = {
    {730, 1090, 2440}, {270, 2290, 3010}, {530, 1840, 2480}, {570, 840, 2410}, {300, 870, 2240},
};
constexpr double HISS[3] = {2500, 4000, 6000};

// Full scale is not symmetric: 32768 becomes 32767, while -32768 stays. A NaN would pass through
// the clamp, and casting it is undefined, so callers must keep it out.
int16_t ToSample(double value) {
    return static_cast<int16_t>(std::clamp(std::round(value), -FULL_SCALE, FULL_SCALE - 1));
}

// The standard fixes what the engine gives, but not what its distributions make of that.
double Between(std::minstd_rand& random, double low, double high) {
    // The engine gives 1 to its maximum, so `high` can occur and `low` is only approached.
    return low + (high - low) * static_cast<double>(random()) / std::minstd_rand::max();
}

template <typename Samples>
double Energy(const Samples& samples) {
    double sum = 0;
    // Each sample becomes a double before it is squared, so 16-bit samples cannot overflow.
    for (const double sample : samples) {
        sum += sample * sample;
    }
    return sum;
}

// Adds to `sound` what a two-pole resonator makes of `source`.
void AddFormant(const std::vector<double>& source, double hertz, double bandwidth, std::vector<double>& sound) {
    // Below 1 for any positive bandwidth, which makes the ringing die away. A bandwidth of 120 Hz
    // gives about 0.992, and 1500 Hz about 0.906, which fades much sooner.
    const double radius = std::exp(-std::numbers::pi * bandwidth / SPEECH_RATE);
    const double angle = 2 * std::numbers::pi * hertz / SPEECH_RATE;
    const double feedback = 2 * radius * std::cos(angle);
    double last = 0;
    double beforeLast = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const double next = source[i] + feedback * last - radius * radius * beforeLast;
        // The older value must be saved before `last` is overwritten.
        beforeLast = last;
        last = next;
        sound[i] += next;
    }
}

// A vowel is a gliding train of pulses with some breath, and a hiss is breath alone.
void AddSyllable(std::minstd_rand& random, std::vector<int16_t>& speech) {
    // Four syllables in five are vowels on average.
    const bool voiced = random() % 5 != 0;
    // Between 5760 and 13440 samples.
    const auto length = static_cast<size_t>(Between(random, 0.12, 0.28) * SPEECH_RATE);
    // The change per sample, up to 60 Hz in a second. Over the longest syllable the pitch moves by
    // less than 17 Hz, so it stays well above zero.
    const double glide = Between(random, -60, 60) / SPEECH_RATE;
    double pitch = Between(random, 100, 190);
    double phase = 0;
    std::vector<double> source(length);
    for (double& value : source) {
        pitch += glide;
        phase += pitch / SPEECH_RATE;
        // The phase counts periods of the pitch. Its floor is 1 in the sample where a period ends
        // and 0 elsewhere, so 120 Hz gives a pulse every 400 samples. Keeping the fraction
        // afterwards stops the pulses from drifting.
        value = Between(random, -0.03, 0.03) + (voiced ? std::floor(phase) : 0);
        phase -= std::floor(phase);
    }

    std::vector<double> sound(length);
    // Both arms are arrays of three, which lets the conditional choose between them. A hiss draws
    // no vowel from the engine.
    for (const double formant : voiced ? VOWELS[random() % std::size(VOWELS)] : HISS) {
        AddFormant(source, formant, voiced ? 120 : 1500, sound);
    }
    const auto samples = static_cast<double>(length);
    // Brings the level to 2000 RMS for a vowel and 800 for a hiss, whatever gain the resonators
    // had. The envelope then lowers it somewhat.
    const double scale = SYLLABLE_RMS * (voiced ? 1 : 0.4) / std::sqrt(Energy(sound) / samples);
    for (size_t i = 0; i < length; ++i) {
        // Rises from 0 to 1 in the middle and falls back, so that syllables join without clicks.
        const double envelope = std::sqrt(std::sin(std::numbers::pi * static_cast<double>(i) / samples));
        speech.push_back(ToSample(sound[i] * scale * envelope));
    }
}

}  // namespace

Audio ReadWav(const std::filesystem::path& path) {
    // Only builds the exception; each caller throws it.
    const auto refuse = [&](const std::string& why) { return std::runtime_error(path.string() + ": " + why); };
    SndfileHandle file(path.c_str());
    if (file.error() != SF_ERR_NO_ERROR) {
        throw refuse(std::string("cannot read it as audio: ") + file.strError());
    }
    if (file.channels() != 1) {
        throw refuse("has " + std::to_string(file.channels()) + " channels, and a call needs 1");
    }
    if (std::ranges::count(CALL_RATES, file.samplerate()) == 0) {
        throw refuse("is at " + std::to_string(file.samplerate()) + " Hz, and a call needs 8, 16, 32 or 48 kHz");
    }
    // The rate was checked above, so the division cannot be by zero. Whole seconds are compared,
    // so exactly 3600 is already too long.
    if (file.frames() < file.samplerate() || file.frames() / file.samplerate() >= MAX_SECONDS) {
        throw refuse("must last between a second and an hour");
    }
    // Read as 16 bits, a file of floats would come unscaled.
    std::vector<float> values(file.frames());
    if (file.read(values.data(), file.frames()) != file.frames()) {
        throw refuse("is cut short");
    }
    Audio audio{static_cast<uint32_t>(file.samplerate()), std::vector<int16_t>(values.size())};
    // Floats span -1 to 1, so 0.5 becomes 16384 and 1.0 is limited to 32767.
    std::ranges::transform(values, audio.samples.begin(),
                           [](float value) { return ToSample(std::isnan(value) ? 0 : value * FULL_SCALE); });
    return audio;
}

void WriteWav(const std::filesystem::path& path, const Audio& audio) {
    SndfileHandle file(path.c_str(), SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, static_cast<int>(audio.rate));
    if (file.error() != SF_ERR_NO_ERROR ||
        file.write(audio.samples.data(), std::ssize(audio.samples)) != std::ssize(audio.samples)) {
        throw std::runtime_error(path.string() + ": cannot write it: " + file.strError());
    }
}

Audio MakeSpeech() {
    // The default seed is fixed. An added or reordered draw changes all the speech after it.
    std::minstd_rand random;
    Audio speech{SPEECH_RATE, {}};
    while (speech.samples.size() < SPEECH_SECONDS * SPEECH_RATE) {
        AddSyllable(random, speech.samples);
        const double pause = random() % 4 == 0 ? Between(random, 0.05, 0.2) : 0;
        // Growing the vector appends zeros, which are the pause. The resize after the loop cuts
        // the overshoot to exactly 576000 samples.
        speech.samples.resize(speech.samples.size() + static_cast<size_t>(pause * SPEECH_RATE));
    }
    speech.samples.resize(SPEECH_SECONDS * SPEECH_RATE);
    return speech;
}

void Hear(const Audio& played, size_t first, std::span<const Reflection> path, std::span<int16_t> heard) {
    // Seeded by position, so the noise of a period does not depend on how the call was divided.
    std::minstd_rand random(first);
    for (size_t i = 0; i < heard.size(); ++i) {
        double value = Between(random, -NOISE_PEAK, NOISE_PEAK);
        for (const Reflection& reflection : path) {
            const auto delay = static_cast<size_t>(reflection.delayMs * played.rate / 1000);
            // At 48 kHz, 12.5 ms is 600 samples. Before that many have been played there is no
            // echo, and the test also keeps the unsigned index from wrapping. `played` must
            // already be filled up to the last sample heard.
            value += first + i >= delay ? reflection.gain * played.samples[first + i - delay] : 0;
        }
        heard[i] = ToSample(value);
    }
}

// The ones keep silence from dividing by zero.
double DropDb(std::span<const int16_t> before, std::span<const int16_t> after) {
    // A hundredth of the energy gives 20 dB, and a negative result means that `after` is louder.
    // These are sums, not means, so both spans should have the same length.
    return 10 * std::log10((Energy(before) + 1) / (Energy(after) + 1));
}

}  // namespace tarv::example
