// Takes its input as a host's calls on the example phone, one a line. The first character says which:
//   S<text>  set parameters          O<h><op><data>  the playback dispatcher      M<n>  the mode
//   G<text>  ask for parameters      I<h><op><data>  the capture dispatcher       R<n>  the route
//   Q<h><text>  the small queries    V<op><data>     the voice dispatcher         K<text>  a kernel message
//   P<h><n><n>  a period of each direction, with buffers of any size
// <h>, <op> and <n> are one character each, counted from '0'.
#include <cstdlib>
#include <sstream>

#include "fuzzed_phone.h"
#include "sound_unit_hub/workstation.h"
#include "tarv/tarv_audio.h"

namespace tarv::test {
namespace {

using namespace example;

constexpr int HANDLES = 7;  // TARV_ALL_STREAMS, and 0 to 5 of which the HAL knows 1 to 4
constexpr size_t SIZE_STEP = 120;

std::optional<FuzzedPhone> phone;

#define ENTRY(name) phone->hal->Entry<decltype(name)>(#name)

// The rest of a line.
class Arguments {
public:
    explicit Arguments(std::string_view text) : text(text) {}

    int Number() {
        const uint8_t number = text.empty() ? 0 : static_cast<uint8_t>(text.front() - '0');
        text.remove_prefix(text.empty() ? 0 : 1);
        return number;
    }

    int Handle() { return (Number() + 1) % HANDLES - 1; }
    std::string Text() const { return std::string(text); }

    // Exactly as long as it is, so that the sanitizer sees a read past it.
    std::vector<char> Bytes() const { return {text.begin(), text.end()}; }

private:
    std::string_view text;
};

void Dispatch(decltype(&RefOutStream) dispatcher, Arguments arguments) {
    const int handle = arguments.Handle();
    const int op = arguments.Number();
    std::vector<char> data = arguments.Bytes();
    if (op == TARV_OP_TRACE_POINT) {
        data.push_back('\0');
    }
    dispatcher(handle, op, data.data(), data.size());
}

void RunPeriods(Arguments arguments) {
    const int handle = arguments.Handle();
    std::vector<char> audio(arguments.Number() * SIZE_STEP, 1);
    std::vector<char> reference(arguments.Number() * SIZE_STEP, 2);
    ENTRY(RefOutStream)(handle, TARV_OP_WRITE, audio.data(), audio.size());
    ENTRY(ReadInStreamData)(handle, audio.data(), audio.size(), reference.data(), reference.size());
}

void Query(Arguments arguments) {
    const int handle = arguments.Handle();
    const std::string text = arguments.Text();
    std::vector<char> key(text.size());
    const auto keySize = static_cast<int>(key.size());
    ENTRY(GetTarvOutDeviceByGroup)(handle, AUDIO_DEVICE_OUT_SPEAKER, text.c_str(), key.data(), keySize);
    ENTRY(GetTarvInDeviceByGroup)(handle, AUDIO_DEVICE_IN_BUILTIN_MIC, text.c_str(), key.data(), keySize);
    ENTRY(IsSceneActive)(handle, text.c_str());
    ENTRY(GetTarvChannelMask)(handle, keySize, 0);
    ENTRY(GetDtsIntValue)(text.c_str(), 0);
    ENTRY(MockOutStreamWrite)(handle, 1);
    std::free(ENTRY(GetInStreamPropValue)(handle, text.c_str()));
}

void RunLine(Hal& hal, char call, Arguments arguments) {
    switch (call) {
        case 'S':
            return hal.SetParameters(arguments.Text());
        case 'G':
            return static_cast<void>(hal.GetParameters(arguments.Text()));
        case 'O':
            return Dispatch(ENTRY(RefOutStream), arguments);
        case 'I':
            return Dispatch(ENTRY(RefInStream), arguments);
        case 'V': {
            const int op = arguments.Number();
            std::vector<char> data = arguments.Bytes();
            return ENTRY(RefTarvVoice)(op, data.data(), data.size());
        }
        case 'P':
            return RunPeriods(arguments);
        case 'Q':
            return Query(arguments);
        case 'M':
            return hal.SetMode(arguments.Number());
        case 'R':
            return static_cast<void>(hal.SetOutDevices(arguments.Number()));
        case 'K': {
            const std::vector<char> message = arguments.Bytes();
            return static_cast<void>(
                DispatchMessage("hifi_faults_report", hal.Device(), {message.data(), message.size()}));
        }
        default:
            return;
    }
}

void RunLines(Hal& hal, const std::string& script) {
    Capture uplink(hal, 1);
    Playback downlink(hal, 2);
    const Capture recording(hal, 3, {.source = AUDIO_SOURCE_MIC, .flags = AUDIO_INPUT_FLAG_FAST});
    const Playback music(hal, 4, {.type = OUTPUT_PRIMARY, .channels = AUDIO_CHANNEL_OUT_STEREO});
    uplink.Start();
    downlink.Start();
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            RunLine(hal, line.front(), Arguments(std::string_view(line).substr(1)));
        }
    }
}

}  // namespace
}  // namespace tarv::test

using namespace tarv::test;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    phone.emplace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!phone->hal->Init()) {
        std::abort();
    }
    RunLines(*phone->hal, {reinterpret_cast<const char*>(data), size});
    phone->hal->DeInit();

    // The copy of the DSP's log may still be on its way there.
    std::error_code busy;
    std::filesystem::remove_all(phone->PathOf("/data/vendor"), busy);
    return 0;
}
