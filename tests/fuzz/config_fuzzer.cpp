// Takes its input as the main XML: initialises, and runs a few periods of several streams on two routes.
#include <algorithm>
#include <random>

#include "fuzzed_phone.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace tarv::test {
namespace {

using namespace example;

constexpr size_t FRAMES = PeriodFrames(48000);
constexpr size_t MAX_VALUE_GROWTH = 32;

std::optional<FuzzedPhone> phone;

void RunStreams(Hal& hal) {
    hal.SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Capture uplink(hal, 1);
    Capture recording(hal, 2, {.source = AUDIO_SOURCE_CAMCORDER, .microphones = AUDIO_CHANNEL_IN_STEREO});
    Playback downlink(hal, 3);
    Playback stereo(hal, 4, {.channels = AUDIO_CHANNEL_OUT_STEREO});
    uplink.Start();
    recording.Start();
    downlink.Start();
    stereo.Start();

    // Each is exactly a period, so that the sanitizer sees a step that goes past one.
    std::vector<int16_t> mono(FRAMES, 1), otherMono(FRAMES, 2), pairs(2 * FRAMES, 3), otherPairs(2 * FRAMES, 4);
    for (const audio_devices_t device : {AUDIO_DEVICE_OUT_EARPIECE, AUDIO_DEVICE_OUT_SPEAKER}) {
        hal.SetOutDevices(device);
        downlink.Write(mono, otherMono);
        stereo.Write(pairs, otherPairs);
        uplink.Read(mono, otherMono);
        recording.Read(pairs, otherMono);
        hal.SetParameters("proximity=on;gain_percent=50");
        hal.GetParameters("gain_percent");
    }
}

// From the `mark` at or before `at`, exclusive, to the next one. Empty at the text's end when there are not both.
std::pair<size_t, size_t> Between(const std::string& text, size_t at, char mark) {
    const size_t before = text.rfind(mark, at);
    const size_t after = text.find(mark, at + 1);
    return std::max(before, after) != std::string::npos ? std::pair(before + 1, after - before - 1)
                                                        : std::pair(text.size(), size_t{0});
}

}  // namespace
}  // namespace tarv::test

using namespace tarv::test;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    phone.emplace();
    return 0;
}

// Changed bytes seldom leave XML well formed, so most changes are to one attribute's value or to whole lines.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand random(seed);
    std::string xml(reinterpret_cast<char*>(data), size);
    const auto anyLine = [&] { return Between(xml, random() % size, '\n'); };
    const size_t choice = random() % 8;
    if (size == 0 || choice == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (choice == 1) {
        const auto [start, length] = anyLine();
        xml.erase(start, length + 1);
    } else if (choice == 2) {
        const auto [start, length] = anyLine();
        xml.insert(anyLine().first, xml.substr(start, length + 1));
    } else {
        const auto [start, length] = Between(xml, std::min(xml.find("=\"", random() % size), size) + 1, '"');
        std::string value = xml.substr(start, length) + std::string(MAX_VALUE_GROWTH, ' ');
        value.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(value.data()), length, value.size()));
        std::erase_if(value, [](char c) { return c < ' ' || c > '~' || c == '"' || c == '<'; });
        xml.replace(start, length, value);
    }
    return xml.copy(reinterpret_cast<char*>(data), maxSize);
}

// The streams run after a failed initialisation too, as a HAL's would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    phone->WriteFile(MAIN_XML, {reinterpret_cast<const char*>(data), size});
    static_cast<void>(phone->hal->Init());
    RunStreams(*phone->hal);
    phone->hal->DeInit();
    return 0;
}
