/*
 * Runs a call, a recording and music on the example phone while one of its parts is missing or
 * broken, and checks both the samples and the log. Each entry of FAULTS says how to cause a fault,
 * what it must log and whether the gain is lost. The fault is caused before the library is loaded,
 * so the library meets it from its first step. A last test runs the same audio without a fault and
 * requires that none of those texts is logged, which shows that they really point to the faults.
 */
#include <dlfcn.h>

#include "robustness/example_phone_test.h"
#include "support/shortages.h"

namespace tarv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* GAIN = "/vendor/lib64/soundfx/libgain.so";
constexpr rlim_t ROOM = 2000;  // bytes in a file: two periods

// A default Fault means a sound phone. `cause` changes the phone beforehand and may be empty,
// because missingPlugin and diskFull take effect inside ExpectAudioToFlow.
struct Fault {
    std::string name;
    Lines logged;
    std::function<void(TempPhone&)> cause;
    std::string missingPlugin;
    // Without the gain the speech and the recording must come out unchanged; with it they are
    // multiplied by 3/2.
    bool losesGain = false;
    bool diskFull = false;
};

// The name must match the library's file name, case included. One that matches no file would leave
// out nothing, and the fault would not happen.
Fault Missing(const std::string& plugin, const std::string& logged) {
    return {.name = plugin + "Missing", .logged = {logged}, .missingPlugin = "lib" + plugin + ".so"};
}

Fault Incomplete(const std::string& plugin, const std::string& logged) {
    // The lambda keeps its own copy of the name, since it runs long after this function has
    // returned.
    return {
        plugin + "Incomplete", {logged}, [plugin](TempPhone&) { TempPhone::InstallPlugin("incomplete_" + plugin); }};
}

// A directory in a node's place refuses root too.
void BlockNodes(TempPhone& phone) {
    // The paths are collected first and replaced afterwards, as changing a tree while an iterator
    // walks it could skip entries or visit new ones.
    std::vector<fs::path> nodes = {phone.PathOf("/dev/audio_gpio_ctl")};
    for (const char* tree : {"/proc", "/sys", "/mnt"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(phone.PathOf(tree))) {
            if (entry.is_regular_file()) {
                nodes.push_back(entry);
            }
        }
    }
    for (const fs::path& node : nodes) {
        fs::remove(node);
        fs::create_directory(node);
    }
}

const std::vector<Fault> FAULTS = {
    Missing("ampkit", "E dlopen fail"),
    Missing("dropdetect", "dlopen libdropdetect.so failed"),
    Missing("TarvAsd", "dlopen failed error is libTarvAsd.so"),
    Missing("echorange", "dlopen libechorange.so fail"),
    Incomplete("ampkit", "can not get symbols dev_power_on_v2"),
    Incomplete("dropdetect", "undefined symbol: pop_device_process"),
    Incomplete("tarvasd", "dlsym func fail"),
    Incomplete("echorange", "dlsym libechorange.so fail"),
    {.name = "AlgorithmMissing",
     .logged = {"libgain.so is invalid"},
     .cause = [](TempPhone& phone) { phone.Remove(GAIN); },
     .losesGain = true},
    {.name = "AlgorithmWithoutItsModule",
     .logged = {"dlsym gain_module failed"},
     .cause =
         [](TempPhone& phone) {
             // The expected text is about a symbol and not an invalid library, so here a library
             // must load in the gain's place and then lack the gain's module.
             phone.Remove(GAIN);
             phone.InstallAlgo("aec", "gain");
         },
     .losesGain = true},
    {"DspAbsent", {"soc hifi is not available"}, [](TempPhone& phone) { phone.Remove("/dev/coproc"); }},
    {"DspFailing",
     {"send smartpa cmd:2 fail, error:-5", "mode private in fail"},
     [](TempPhone&) { TempPhone::AnswerDsp([](auto, auto) { return -EIO; }); }},
    {"NodesUnreadable",
     {"invalid dts node " + DTS + "smartpa_num", "rpc_motion_req fail", "audio_gpio_ctl fail", "oem read fail"},
     BlockNodes},
    {"DumpDirectoryUnwritable",
     {"create dir /data/vendor"},
     [](TempPhone& phone) { phone.WriteFile("/data/vendor", ""); }},
    {.name = "DumpDirectoryFull", .logged = {".pcm fail, errno:File too large"}, .diskFull = true},
};

// The suite uses this text as the end of each test's name, so a fault's name may hold only
// letters, digits and underscores and must be unique.
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class FaultTest : public ExamplePhoneTest, public ::testing::WithParamInterface<Fault> {
protected:
    // A plug-in that is already loaded keeps its name.
    static void LoadPluginsBut(const std::string& missing) {
        // The handles are not closed, so these plug-ins stay loaded and the library finds them by
        // name. The one left out cannot be found that way.
        for (const fs::directory_entry& plugin : fs::directory_iterator(example::LibraryDirectory() / "plugins")) {
            if (plugin.path().filename() != missing) {
                ASSERT_NE(dlopen(plugin.path().c_str(), RTLD_NOW), nullptr) << dlerror();
            }
        }
    }

    // A call, a recording and music, with dumps, on both of the phone's speakers.
    static void ExpectAudioToFlow(const Fault& fault) {
        LoadPluginsBut(fault.missingPlugin);
        Hal hal;
        ASSERT_TRUE(hal.Init());
        // The limit must stand before the dumps start. Without the fault it is 1 GiB, far more
        // than ten periods need.
        const FileSizeLimit limit(fault.diskFull ? ROOM : 1 << 30);
        hal.SetMode(AUDIO_MODE_IN_COMMUNICATION);
        hal.SetParameters("dump_audio_file=pcm_start;proximity=on");
        Capture uplink(hal, 1);
        Capture recording(hal, 2, CAMCORDER);
        Playback downlink(hal, 3);
        Playback music(hal, 4, MUSIC);
        uplink.Start();
        recording.Start();
        downlink.Start();
        music.Start();
        for (int n = 0; n < 10; ++n) {
            // Five periods go to each speaker, so the switch happens while all the streams run.
            hal.SetOutDevices(n < 5 ? AUDIO_DEVICE_OUT_EARPIECE : AUDIO_DEVICE_OUT_SPEAKER);
            // Ramp's samples are even, so the gain is exact: 10 becomes 15 with nothing rounded
            // away.
            const Samples expected = fault.losesGain ? Ramp(n) : Gained(Ramp(n));
            ASSERT_EQ(Play(downlink, Ramp(n)), expected);
            ASSERT_EQ(Record(recording, Ramp(n)), expected);
            // Music has no gain with or without a fault. It is stereo, hence twice the samples for
            // the same frames.
            ASSERT_EQ(Play(music, Ramp(n, 2 * FRAMES)), Ramp(n, 2 * FRAMES));
            // The uplink is processed further, so no exact samples are expected, only that it is
            // not silent.
            ASSERT_THAT(Record(uplink, Ramp(n)), Contains(::testing::Ne(0)));
        }
    }
};

TEST_P(FaultTest, AudioKeepsFlowingAndTheLogSaysWhatFailed) {
    // An empty function would throw if it were called.
    if (GetParam().cause) {
        GetParam().cause(*this);
    }
    ExpectAudioToFlow(GetParam());
    for (const std::string& text : GetParam().logged) {
        EXPECT_TRUE(Logged(text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, FaultTest, ::testing::ValuesIn(FAULTS), ::testing::PrintToStringParamName());

// The separate name keeps this plain test out of FaultTest's parameterised suite. It must not call
// GetParam, as it has no parameter.
class SoundPhoneTest : public FaultTest {};

TEST_F(SoundPhoneTest, LogsNoneOfThoseFaults) {
    ExpectAudioToFlow({});
    for (const Fault& fault : FAULTS) {
        for (const std::string& text : fault.logged) {
            EXPECT_FALSE(Logged(text)) << text;
        }
    }
}

}  // namespace
}  // namespace tarv::test
