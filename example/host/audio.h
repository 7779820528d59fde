// The call's audio: WAV files, a made-up far end and its echo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarv::example {

// Mono.
struct Audio {
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

// Both throw std::runtime_error with a message for the user; reading, for a file that a call cannot use too.
Audio ReadWav(const std::filesystem::path& path);
void WriteWav(const std::filesystem::path& path, const Audio& audio);

// Syllables of changing pitch and vowel, with hisses and pauses. The same every time.
Audio MakeSpeech();

// One way by which what is played reaches the microphone.
struct Reflection {
    double delayMs;
    double gain;
};

// Fills `heard` with the echo of `played`, from its sample `first` on, over a faint noise.
void Hear(const Audio& played, size_t first, std::span<const Reflection> path, std::span<int16_t> heard);

// How much weaker `after` is, in dB.
double DropDb(std::span<const int16_t> before, std::span<const int16_t> after);

}  // namespace tarv::example
