/*
 * Turns the command line into Options in one pass, and holds the help text. Options that take a
 * value consume the next argument through a shared helper. Rules that span several options are
 * checked after the pass, so the order on the command line does not matter. Errors are thrown,
 * with nothing printed here.
 */
#include "host/options.h"

#include <sstream>
#include <stdexcept>

namespace tarv::example {

// The limits named here, such as the 15 dB, are plain text; a change to the constants in the code
// has to be repeated by hand.
const char* const USAGE = R"(Usage: tarv-host [option]...

Plays a phone's audio HAL and runs a VoIP call through libTarvAudio.so, on a scratch copy of a phone.
The call plays one channel, and captures one microphone beside an echo reference, whatever the phone has;
so a capture chain's channels are a microphone and ec, such as main,ec. Half-way, the call moves from the
earpiece to the speaker.

  --far FILE    play this WAV file as the far end, in place of generated speech:
                mono, at 8, 16, 32 or 48 kHz, lasting between a second and an hour
  --mic FILE    take this WAV file as the microphone, in place of a simulated echo;
                needs --far, and the same rate
  --phone DIR   use this phone's tree in place of example/phone; it is only read
  --set TEXT    set parameters once the call is up, such as 'gain_percent=50;proximity=on'; may be repeated
  --ask KEYS    ask for parameters before the call ends, such as 'gain_percent;ASR_AEC', and show
                each key's answer on a row of its own; may be repeated
  --dump        have the library dump the audio after every step of its chains
  --out DIR     write to this new or empty directory, in place of a new one in the build's calls/
  --help        show this text

A plug-in that the loader finds, as through LD_LIBRARY_PATH, is used in place of the example's, and so is
an algorithm library in the phone's vendor/lib64/soundfx/.

Fails when a step failed, or when the echo of the generated speech did not drop by 15 dB.
)";

Options ParseOptions(std::span<char*> arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string name = arguments[i];
        // Moves the loop's own index on, so the value is not read as an option next: `--out
        // --dump` names a directory called --dump. An empty value is refused, because an empty
        // path stands for an option that was not given.
        const auto value = [&] {
            if (++i == arguments.size() || *arguments[i] == '\0') {
                throw std::runtime_error(name + " needs a value; see --help");
            }
            return arguments[i];
        };
        if (name == "--far") {
            options.farEnd = value();
        } else if (name == "--mic") {
            options.microphone = value();
        } else if (name == "--phone") {
            options.phone = value();
        } else if (name == "--set") {
            options.settings.emplace_back(value());
        } else if (name == "--ask") {
            // The library gives one answer to a text, however many keys it holds.
            std::istringstream keys(value());
            // Empty keys are dropped: "gain_percent;;ASR_AEC" adds two questions.
            for (std::string key; std::getline(keys, key, ';');) {
                if (!key.empty()) {
                    options.questions.push_back(key);
                }
            }
        } else if (name == "--out") {
            options.out = value();
        } else if (name == "--dump") {
            options.dump = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else {
            throw std::runtime_error("unknown option " + name + "; see --help");
        }
    }
    // This holds beside --help too, since that option only sets a flag and the parsing goes on.
    if (!options.microphone.empty() && options.farEnd.empty()) {
        throw std::runtime_error("--mic needs --far, the audio whose echo it holds");
    }
    return options;
}

}  // namespace tarv::example
