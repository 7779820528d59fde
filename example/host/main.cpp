// tarv-host: runs a VoIP call through the library on a workstation, and tells what happened.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "host/account.h"
#include "host/call.h"
#include "host/options.h"
#include "host/phone.h"

namespace tarv::example {
namespace {

namespace fs = std::filesystem;

// Relative to the root of a phone's tree. Run refuses a tree that lacks this file.
constexpr const char* MAIN_XML = "odm/etc/audio/tarv_audio.xml";
constexpr const char* DUMP_DIRECTORY = "data/vendor/log/audio_logs/audio_hook";
// Compared with the worse of the two legs, and only when the far end is generated speech.
constexpr double WANTED_DROP_DB = 15;

// The earpiece reaches the microphone through the case, and the speaker by way of the room too.
constexpr Reflection EARPIECE_ECHO[] = {{1.0, 0.20}, {1.6, -0.08}, {3.1, 0.03}};
constexpr Reflection SPEAKER_ECHO[] = {{2.2, 0.55}, {5.3, -0.25}, {11.9, 0.12}, {19.4, -0.06}, {27.7, 0.03}};

// RunLegs gives the first entry half of the call and any later one the rest, so the periods add up
// only with two entries.
constexpr struct {
    const char* name;
    audio_devices_t device;
    std::span<const Reflection> echoPath;
} LEGS[] = {
    {"earpiece", AUDIO_DEVICE_OUT_EARPIECE, EARPIECE_ECHO},
    {"speaker", AUDIO_DEVICE_OUT_SPEAKER, SPEAKER_ECHO},
};

// Relative where it lies below the working directory.
std::string Shown(const fs::path& path) {
    // From /work, /work/calls/1 is shown as calls/1, while /tmp/a would need a leading .. and is
    // shown in full.
    const std::string relative = fs::proximate(path);
    return relative.starts_with("..") ? path.string() : relative;
}

// Nothing is ever overwritten or deleted.
fs::path MakeOutDirectory(const Options& options) {
    const fs::path parent = LibraryDirectory().parent_path() / "calls";
    fs::path out = fs::weakly_canonical(fs::absolute(options.out.empty() ? parent : options.out));
    // Seen from the phone's tree, a path outside it starts with "..": for a phone at /p, /q gives
    // ../q and passes, while /p/calls gives calls and is refused. Both paths have their links
    // resolved first, so the comparison of names holds. A directory inside would have CopyPhone
    // copying the tree into itself, so the test comes before anything is created.
    if (*out.lexically_relative(fs::canonical(options.phone)).begin() != "..") {
        throw std::runtime_error(out.string() + " is inside the phone; choose another with --out");
    }
    fs::create_directories(out);
    if (!options.out.empty()) {
        if (!fs::is_empty(out)) {
            throw std::runtime_error(options.out.string() + " is not empty");
        }
        return out;
    }
    int number = 1;
    // create_directory answers false for a directory that exists, so this takes the first free
    // number: with 1 and 2 there, 3. Making and testing in one step keeps two runs from sharing a
    // directory.
    while (!fs::create_directory(out / std::to_string(number))) {
        ++number;
    }
    return out / std::to_string(number);
}

// Answers the smaller of the two drops.
double RunLegs(Hal& hal, Call& call, Account& account, bool recorded) {
    const size_t half = call.Periods() / 2;
    double worst = INFINITY;
    for (const auto& leg : LEGS) {
        // An odd count gives the speaker the extra period: 301 splits into 150 and 151.
        const size_t periods = &leg == LEGS ? half : call.Periods() - half;
        Account::Heading(std::string("On the ") + leg.name + " for " +
                         Fixed(static_cast<double>(periods) * PERIOD_MS / 1000) + " s");
        Account::ShowRoute(hal.SetOutDevices(leg.device));
        const double drop = call.Talk(periods, leg.echoPath);
        account.ShowEvents();
        account.ShowMissingChains();
        Account::Row(recorded ? "microphone" : "echo", Fixed(drop) + " dB removed");
        worst = std::min(worst, drop);
    }
    return worst;
}

// The settings go in before the first leg, so both legs run under them. The questions are put
// before the mode returns to normal and the streams stop, so the answers are those of a call still
// up.
double RunCall(Hal& hal, Call& call, Account& account, const Options& options) {
    Account::Row("manager", call.playback.ChainName() + ", " + call.capture.ChainName());
    if (options.dump) {
        hal.SetParameters("dump_audio_file=pcm_start");
    }
    for (const std::string& kv : options.settings) {
        Account::Row("set", kv);
        hal.SetParameters(kv);
    }
    account.ShowEvents();

    const double drop = RunLegs(hal, call, account, !options.microphone.empty());

    Account::Heading("Time for a period of " + std::to_string(PERIOD_MS) + " ms");
    Account::ShowTimes("playback", call.playbackTimes);
    Account::ShowTimes("capture", call.captureTimes);

    Account::Heading("Hanging up");
    for (const std::string& keys : options.questions) {
        Account::Row("asked", keys + ": " + hal.GetParameters(keys).value_or("no answer"));
    }
    hal.SetMode(AUDIO_MODE_NORMAL);
    call.playback.Stop();
    call.capture.Stop();
    account.ShowEvents();
    return drop;
}

void WriteFiles(const Call& call, const fs::path& out, const Options& options) {
    Account::Heading("Files");
    for (const auto& [name, audio] :
         {std::pair{"played", &call.played}, {"microphone", &call.microphone}, {"cleaned", &call.cleaned}}) {
        const fs::path path = out / (std::string(name) + ".wav");
        WriteWav(path, *audio);
        Account::Row(name, Shown(path));
    }
    Account::Row("log", Shown(out / "library.log"));
    Account::Row("phone", Shown(out / "phone"));
    if (options.dump) {
        const fs::path dumps = out / "phone" / DUMP_DIRECTORY;
        Account::Row("dumps", fs::exists(dumps) ? Shown(dumps) : "none were made");
    }
}

void RunOnPhone(const Options& options, const fs::path& out, Audio farEnd, std::optional<Audio> recording) {
    // Declared first and so destroyed last: it still takes lines while the call ends and the
    // library closes.
    LogBook log(out / "library.log");
    Account account(log, out / "phone");
    // Loaded before Hal loads the library, so that the plug-ins are there whenever it asks for
    // them by name.
    LoadPlugins();
    Hal hal;
    if (!hal.Init()) {
        throw std::runtime_error("the library refused " + Shown(options.phone / MAIN_XML) + ": " +
                                 account.LastFailure());
    }
    Account::Heading("A VoIP call at " + std::to_string(farEnd.rate) + " Hz on " + Shown(options.phone));
    account.ShowErrors(log.Take());
    hal.SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Call call(hal, std::move(farEnd), std::move(recording));
    const double drop = RunCall(hal, call, account, options);
    WriteFiles(call, out, options);
    // Checked after the files are written, so that a failed call can still be listened to. A drop
    // of exactly 15 dB passes.
    if (options.farEnd.empty() && drop < WANTED_DROP_DB) {
        throw std::runtime_error("the echo dropped by " + Fixed(drop) + " dB, not by " + Fixed(WANTED_DROP_DB));
    }
}

void Run(const Options& options) {
    // The inputs are read and compared before any directory is made, so an error in them leaves
    // nothing behind.
    Audio farEnd = options.farEnd.empty() ? MakeSpeech() : ReadWav(options.farEnd);
    auto recording = options.microphone.empty() ? std::nullopt : std::optional(ReadWav(options.microphone));
    if (recording && recording->rate != farEnd.rate) {
        throw std::runtime_error("--far is at " + std::to_string(farEnd.rate) + " Hz and --mic at " +
                                 std::to_string(recording->rate) + " Hz; they must be the same");
    }
    if (!fs::is_regular_file(options.phone / MAIN_XML)) {
        throw std::runtime_error(options.phone.string() + " is no phone: it has no " + MAIN_XML);
    }
    const fs::path out = MakeOutDirectory(options);
    CopyPhone(options.phone, out / "phone");
    // Set before the plug-ins and the library are loaded, and names the copy, so that the phone
    // given by the user is not the one in use.
    setenv("TARV_ROOT", (out / "phone").c_str(), 1);
    // Only errors from here on point to the log, because RunOnPhone is what creates it.
    try {
        RunOnPhone(options, out, std::move(farEnd), std::move(recording));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(error.what() + (" (see " + Shown(out / "library.log") + ")"));
    }
}

}  // namespace
}  // namespace tarv::example

int main(int argc, char** argv) {
    using namespace tarv::example;
    try {
        const Options options = ParseOptions({argv + 1, argv + argc});
        if (options.help) {
            std::cout << USAGE;
        } else {
            Run(options);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "tarv-host: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
