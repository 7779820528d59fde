/*
 * Runs many kinds of work against one loaded library at the same time and checks that the audio
 * periods still come back with the samples they should have. A latch holds all threads until they
 * can start together; the disturbers then make a fixed number of rounds, while the period threads
 * go on until the disturbers are done. The free functions are bodies for disturbers, and each
 * disturber draws its choices from a generator of its own with a fixed seed. So the choices of a
 * thread repeat from run to run, while the interleaving of the threads does not.
 */
#include <algorithm>
#include <fstream>
#include <latch>
#include <random>
#include <thread>

#include "coproc_bridge/workstation.h"
#include "portbase/osal.h"
#include "robustness/example_phone_test.h"
#include "sound_unit_hub/workstation.h"

// Otherwise any two threads that use files count as ordered, and their races go unreported.
extern "C" const char* __tsan_default_options() {
    // ThreadSanitizer finds this function by its C name when the process starts, which is why it
    // has C linkage and stands outside the namespace.
    return "io_sync=0";
}

namespace tarv::test {
namespace {

using ::testing::AnyOf;
using Random = std::minstd_rand;

// The rounds of a disturber, the least number of periods in a run without failures, and the bound
// that the plugin's callback count has to exceed at the end.
constexpr int ROUNDS = 300;
constexpr std::chrono::microseconds PACE(200);  // keeps the dumps small

// Both callbacks report success with 0 and leave the reply buffer as it was. They hold no state,
// so any number of threads may be in them at once.
constexpr DspItef SILENT_DSP = {[](uint32_t, const void*, uint32_t, void*, uint32_t) { return 0; },
                                [](uint32_t, const void*, uint32_t) { return 0; }};

// Works on arrays and vectors alike and returns a copy. The choices must not be empty, as the
// remainder would then divide by zero.
template <typename Choices>
auto Pick(Random& random, const Choices& choices) {
    return std::data(choices)[random() % std::size(choices)];
}

Lines EveryParameterText() {
    // A line counts if it starts with a quote, and its first and last characters are cut off: the
    // 14 characters of "proximity=on" with its quotes become the 12 between them. A file that
    // cannot be opened gives an empty list, so the caller has to check before it takes a remainder
    // by the size.
    Lines texts;
    std::ifstream dictionary(TARV_SOURCE_DIR "/tests/fuzz/parameters.dict");
    for (std::string line; std::getline(dictionary, line);) {
        if (line.starts_with('"')) {
            texts.push_back(line.substr(1, line.size() - 2));
        }
    }
    return texts;
}

// Threads that start together. The disturbers make a fixed number of rounds, and periods run until they have.
class Crowd {
public:
    void Periods(std::function<void(int)> period) {
        // The thread keeps its own copy of the function but refers to the crowd, which must
        // therefore stay where it is while threads run.
        periods.emplace_back([this, period] {
            start.wait();
            // At least ROUNDS periods run even if the disturbers finish sooner. A failure ends the
            // loop early, so that one broken period is not reported hundreds of times.
            for (int count = 0; (count < ROUNDS || !done) && !::testing::Test::HasFailure(); ++count) {
                period(count);
                std::this_thread::sleep_for(PACE);
            }
        });
    }

    void Disturber(std::function<void(Random&, int)> round) {
        // The size is read before the new thread is added, so the seeds are 1, 2, 3 and so on. A
        // seed of 0 would give this generator the same sequence as 1.
        disturbers.emplace_back([this, round, seed = disturbers.size() + 1] {
            Random random(seed);
            start.wait();
            for (int count = 0; count < ROUNDS; ++count) {
                round(random, count);
                std::this_thread::sleep_for(PACE);
            }
        });
    }

    void Run() {
        start.count_down();
        // Destroying a jthread joins it, so this line returns once all disturbers have finished.
        // The flag has to be set between the two clears: joining the periods first would wait for
        // threads that still wait for the flag.
        disturbers.clear();
        done = true;
        periods.clear();
    }

private:
    // A latch cannot be raised again, so a crowd runs once.
    std::latch start{1};
    std::atomic<bool> done = false;
    // Declared after the latch and the flag, and so destroyed and joined before them.
    std::vector<std::jthread> periods;
    std::vector<std::jthread> disturbers;
};

// One pair of streams from open to close, with any of the steps between left out.
void LiveOnce(Hal& hal, int handle, Random& random) {
    constexpr audio_source_t SOURCES[] = {AUDIO_SOURCE_MIC, AUDIO_SOURCE_VOICE_RECOGNITION,
                                          AUDIO_SOURCE_VOICE_COMMUNICATION};
    const bool music = random() % 2 == 0;
    // Takes two handles, this one and the next, so callers that run side by side must be at least
    // two apart.
    Capture in(hal, handle, {.source = Pick(random, SOURCES)});
    Playback out(hal, handle + 1, music ? MUSIC : example::PlaybackConfig());
    // In one round of four the streams stay unstarted, and the periods below then meet streams
    // that are merely open.
    if (random() % 4 != 0) {
        in.Start();
        out.Start();
    }
    for (size_t left = random() % 3; left != 0; --left) {
        // Other threads change scenes and chains meanwhile, so the test asks for samples of some
        // kind and not for particular ones.
        EXPECT_NE(Play(out, Ramp(0, music ? 2 * FRAMES : FRAMES)), Samples());
        EXPECT_NE(Record(in, Ramp(0)), Samples());
    }
}

void ChangeModeAndCall(Hal& hal, Random& random) {
    constexpr audio_mode_t MODES[] = {AUDIO_MODE_NORMAL, AUDIO_MODE_IN_CALL, AUDIO_MODE_IN_COMMUNICATION};
    // Session 0 or 1. The operations below follow whatever mode was drawn, so a session also
    // starts and stops outside a modem call.
    uint32_t session = random() % 2;
    hal.SetMode(Pick(random, MODES));
    for (const int op : {TARV_OP_START, TARV_OP_PRE_ROUTE, TARV_OP_POST_ROUTE, TARV_OP_STANDBY, TARV_OP_STOP}) {
        ENTRY(hal, RefTarvVoice)(op, &session, sizeof session);
    }
}

// What another of the HAL's modules may do, outside the lock of the route.
void AskAndUpdate(Hal& hal, int handle) {
    char key[32];
    ENTRY(hal, GetTarvOutDevice)(handle, AUDIO_DEVICE_OUT_SPEAKER, key, sizeof key);
    ENTRY(hal, GetTarvInDeviceByGroup)(handle, AUDIO_DEVICE_IN_BUILTIN_MIC, "shell", key, sizeof key);
    ENTRY(hal, GetTarvChannelMask)(handle, AUDIO_CHANNEL_IN_STEREO, 0);
    ENTRY(hal, MockOutStreamWrite)(handle, 2);
    ENTRY(hal, InvokeAlgoFun)(1, 2, nullptr, 0);
    // The caller owns the returned text; free also accepts a null pointer.
    std::free(ENTRY(hal, GetInStreamPropValue)(handle, "need_restart_stream"));
    for (const int op : {TARV_OP_PRE_ROUTE, TARV_OP_UPDATE, TARV_OP_STANDBY}) {
        ENTRY(hal, RefOutStream)(handle, op, nullptr, 0);
        ENTRY(hal, RefInStream)(handle, op, nullptr, 0);
    }
}

void SwitchDiagnostics(Hal& hal, Random& random) {
    // With "false" listed twice, a switch is turned on in about one round of four, which limits
    // what the dumps write.
    constexpr const char* STATES[] = {"true", "false", "false", "null"};
    osal::SetProperty("vendor.tarv.audio.dump", Pick(random, STATES));
    osal::SetProperty("vendor.tarv.audio.debug", Pick(random, STATES));
    hal.SetParameters(random() % 4 == 0 ? "dump_audio_file=pcm_start" : "dump_audio_file=factory_test_success");
    DispatchMessage("hifi_faults_report", hal.Device(), "hifi_faults_report=mic_silent");
}

using StressTest = ExamplePhoneTest;

TEST_F(StressTest, PeriodsKeepTheirSamplesWhileEverythingElseChanges) {
    // A recording then outranks the scenes that a call or a factory test makes active for every stream.
    std::string xml = ReadFile(MAIN_XML);
    // The minus goes right behind the opening quote, so a priority of "3" would become "-3".
    const std::string ranked = R"("RecordScene" priority=")";
    WriteFile(MAIN_XML, xml.insert(xml.find(ranked) + ranked.size(), "-"));
    const Lines texts = EveryParameterText();
    // Also proves that the dictionary was found, as the disturbers below divide by the number of
    // texts.
    ASSERT_THAT(texts, Contains("proximity=on"));
    DiscardLog();
    SetDspItef(&SILENT_DSP);
    InstallPlugin("fake_reentrant_ampkit");
    example::LoadPlugins();

    Hal hal;
    ASSERT_TRUE(hal.Init());
    Capture recording(hal, 1, CAMCORDER);
    Playback music(hal, 2, MUSIC);
    Capture uplink(hal, 3);
    Playback downlink(hal, 4);
    recording.Start();
    music.Start();

    // Nobody disturbs the first two. The call's chain comes and goes, but never within a period.
    Crowd crowd;
    // The start of the ramp changes with the period, so samples left over from another period
    // would show up.
    crowd.Periods([&](int n) { EXPECT_EQ(Record(recording, Ramp(n)), Gained(Ramp(n))); });
    crowd.Periods([&](int n) { EXPECT_EQ(Play(music, Ramp(n, 2 * FRAMES)), Ramp(n, 2 * FRAMES)); });
    crowd.Periods([&](int n) { EXPECT_NE(Record(uplink, Ramp(n)), Samples()); });
    // Each side of the choice is a whole period, so one that was gained in part matches neither.
    crowd.Periods([&](int n) { EXPECT_THAT(Play(downlink, Ramp(n)), AnyOf(Ramp(n), Gained(Ramp(n)))); });

    crowd.Disturber([&](Random& random, int) {
        // The coin is tossed without regard to the current state, so a stream is also started
        // twice or stopped twice in a row.
        random() % 2 == 0 ? uplink.Start() : uplink.Stop();
        random() % 2 == 0 ? downlink.Start() : downlink.Stop();
    });
    for (const int handle : {5, 7}) {
        // The handle is captured by value because the loop variable is gone before the threads are
        // released. The two threads use handles 5 and 6, and 7 and 8.
        crowd.Disturber([&hal, handle](Random& random, int) { LiveOnce(hal, handle, random); });
    }
    crowd.Disturber([&](Random& random, int) {
        constexpr audio_devices_t DEVICES[] = {AUDIO_DEVICE_OUT_EARPIECE, AUDIO_DEVICE_OUT_SPEAKER,
                                               AUDIO_DEVICE_OUT_ALL_BUILTIN, AUDIO_DEVICE_OUT_USB_HEADSET};
        hal.SetOutDevices(Pick(random, DEVICES));
    });
    crowd.Disturber([&](Random& random, int) { ChangeModeAndCall(hal, random); });
    // The handles run from -1 to 8: the four lasting streams, the four that come and go, and two
    // that this test opens no stream for.
    crowd.Disturber([&](Random&, int n) { AskAndUpdate(hal, n % 10 - 1); });
    crowd.Disturber([&](Random& random, int) { SwitchDiagnostics(hal, random); });

    // Two go through the texts side by side, so that each key meets itself, and one at random.
    for (const bool inOrder : {true, true, false}) {
        crowd.Disturber([&, inOrder](Random& random, int n) {
            // Both ordered threads start at the first text and advance by one each round, so they
            // stay close together; the remainder starts the list again when it is shorter than the
            // rounds.
            const std::string text = inOrder ? texts[n % texts.size()] : Pick(random, texts);
            hal.SetParameters(text);
            hal.GetParameters(text);
        });
    }
    crowd.Run();

    // Asked after all threads were joined. A missing answer counts as 0 and fails the comparison
    // instead of throwing.
    EXPECT_GT(std::stoi(hal.GetParameters("callback_rounds").value_or("0")), ROUNDS);
}

}  // namespace
}  // namespace tarv::test
