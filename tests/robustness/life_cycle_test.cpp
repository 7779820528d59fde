#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <thread>

#include "robustness/example_phone_test.h"
#include "sound_unit_hub/workstation.h"
#include "support/overlap.h"

namespace tarv::test {
namespace {

using ::testing::ExitedWithCode;

constexpr int ROUNDS = 100;
constexpr int SETTLING_ROUNDS = 10;
constexpr size_t HEAP_NOISE = 32 * 1024;  // the allocator's caches; far less than a call's buffers
constexpr int EXITS = 5;
constexpr unsigned PATIENCE_SECONDS = 60;

size_t CountEntries(const char* directory) {
    return std::distance(std::filesystem::directory_iterator(directory), {});
}

// The kernel lists a thread for a moment after it was joined.
size_t ThreadsWhenSettledAt(size_t wanted) {
    for (int tries = 0; CountEntries("/proc/self/task") > wanted && tries < 5000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return CountEntries("/proc/self/task");
}

bool IsLoaded(const std::filesystem::path& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return handle != nullptr && dlclose(handle) == 0;
}

class LifeCycleTest : public ExamplePhoneTest {
protected:
    LifeCycleTest() { example::LoadPlugins(); }

    static void RunCall(Hal& hal) {
        hal.SetMode(AUDIO_MODE_IN_COMMUNICATION);
        Capture uplink(hal, 1);
        Playback downlink(hal, 2);
        uplink.Start();
        downlink.Start();
        for (const audio_devices_t device : {AUDIO_DEVICE_OUT_EARPIECE, AUDIO_DEVICE_OUT_SPEAKER}) {
            hal.SetOutDevices(device);
            EXPECT_EQ(Play(downlink, Ramp(0)), Gained(Ramp(0)));
            EXPECT_NE(Record(uplink, Ramp(0)), Samples());
        }
    }

    // Leaves a copy of the DSP's log waiting and an ultrasonic message held back, each for a second.
    static void StartBackgroundWork(Hal& hal) {
        ENTRY(hal, SetTarvMode)(AUDIO_MODE_NORMAL);
        ENTRY(hal, SetTarvParameters)("proximity=on;dsp_dump_log=on");
        ENTRY(hal, RefOutStream)(TARV_ALL_STREAMS, TARV_OP_UPDATE, nullptr, 0);
        EXPECT_TRUE(Logged("enter delay standby mode"));
    }

    // An uplink that the HAL will not close. With TARV_OP_OPEN, a thread builds its chain.
    static void AbandonUplink(Hal& hal, int op) {
        TarvEarlyOpenRecord record = {
            AUDIO_FORMAT_PCM_16_BIT,          48000,  AUDIO_CHANNEL_IN_STEREO,    AUDIO_INPUT_FLAG_VOIP_TX,
            AUDIO_SOURCE_VOICE_COMMUNICATION, FRAMES, AUDIO_DEVICE_IN_BUILTIN_MIC};
        ENTRY(hal, RefInStream)(9, TARV_OP_EARLY_OPEN, &record, sizeof record);
        ENTRY(hal, RefInStream)(9, op, nullptr, 0);
    }

    // A call with both chains, dumps and the background work, of which `hal` knows nothing and so shuts nothing down.
    static void AbandonCall(Hal& hal, FakeHal& records) {
        AudioBase& module = *GetAudioModules().back();
        ASSERT_EQ(module.Init(&records.adev), 0);
        module.SetMode(&records.adev, AUDIO_MODE_IN_COMMUNICATION);
        AbandonUplink(hal, TARV_OP_START);
        stream_out& downlink = records.AddVoipOutput(2);
        module.OutOpen(&downlink);
        module.OutStart(&downlink);
        ENTRY(hal, SetTarvParameters)("dump_audio_file=pcm_start");

        Samples period = Ramp(0);
        Samples microphone = Ramp(0);
        ENTRY(hal, RefOutStream)(2, TARV_OP_WRITE, period.data(), 2 * FRAMES);
        ENTRY(hal, ReadInStreamData)(9, microphone.data(), 2 * FRAMES, period.data(), 2 * FRAMES);
        EXPECT_EQ(period, Gained(Ramp(0)));
        StartBackgroundWork(hal);
    }

    // Runs `round`, which loads and unloads the library, again and again.
    void ExpectNothingLeftAfterEach(const std::function<void()>& round) const {
        std::thread([] {}).join();  // a sanitizer starts a thread of its own with the first one
        const size_t threads = CountEntries("/proc/self/task");
        const size_t descriptors = CountEntries("/proc/self/fd");
        size_t heap = 0;
        for (int count = 0; count < ROUNDS && !HasFailure(); ++count) {
            TakeLog();
            TakeNotes();
            round();
            EXPECT_FALSE(IsLoaded(example::LibraryDirectory() / "libTarvAudio.so"));
            EXPECT_FALSE(IsLoaded(PathOf("/vendor/lib64/soundfx/libaec.so")));
            EXPECT_THAT(GetAudioModules(), IsEmpty());
            EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
            EXPECT_LE(ThreadsWhenSettledAt(threads), threads);
            heap = count == SETTLING_ROUNDS ? mallinfo2().uordblks : heap;
        }
        EXPECT_LE(mallinfo2().uordblks, heap + HEAP_NOISE);
    }

    // The process's own exit is part of what is tested, with the sanitizers' checks in it.
    [[noreturn]] static void Exit() { std::exit(HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS); }

    [[noreturn]] static void ExitInACall(bool closeFirst) {
        FakeHal records;
        std::optional<Hal> hal(std::in_place);
        AbandonCall(*hal, records);
        AbandonUplink(*hal, TARV_OP_OPEN);
        if (closeFirst) {
            hal.reset();
        }
        Exit();
    }

    // Both chains run an instance of the module that exits. Without a start, the thread that builds the capture's chain
    // ahead is still on its way.
    [[noreturn]] static void ExitInsideAModule(bool playback, bool started) {
        alarm(PATIENCE_SECONDS);
        Hal hal;
        EXPECT_TRUE(hal.Init());
        hal.SetMode(AUDIO_MODE_IN_COMMUNICATION);
        StartBackgroundWork(hal);
        Playback downlink(hal, 2);
        downlink.Start();
        TreatLogAsCalls();
        const Hold build("log OpenAlgoChain handle 1");
        Capture uplink(hal, 1);
        if (started) {
            build.Release();
            uplink.Start();
            Play(downlink, Ramp(0));
        }
        for (const char* forbidden : {"increment.deinit", "log AlgoModule: dlclose lib"}) {
            OnCall(forbidden, []() -> int { std::abort(); });
        }
        OnCall("increment.process", [&]() -> int {
            if (!started) {
                build.Release();
            }
            Exit();
        });
        playback ? Play(downlink, Ramp(0)) : Record(uplink, Ramp(0));
        std::abort();
    }
};

TEST_F(LifeCycleTest, AHundredCallsFromLoadToUnloadLeaveNothingBehind) {
    ExpectNothingLeftAfterEach([] {
        Hal hal;
        ASSERT_TRUE(hal.Init());
        RunCall(hal);
        StartBackgroundWork(hal);
        AbandonUplink(hal, TARV_OP_OPEN);
        hal.DeInit();
        EXPECT_TRUE(Logged("stream 9: create algo chain"));
    });
    EXPECT_EQ(List("/data/vendor/log/audio_logs/audio_hook/hifi_log").size(), ROUNDS);
}

TEST_F(LifeCycleTest, AnUnloadInACallWithoutAShutdownLeavesNothingBehind) {
    ExpectNothingLeftAfterEach([] {
        Hal hal;
        const auto records = std::make_unique<FakeHal>();  // gone before the library is
        AbandonCall(hal, *records);
    });
}

// With a chain being built, dlclose leaves the unload to the exit instead of waiting for ever.
TEST_F(LifeCycleTest, ExitingWithoutAShutdownIsCleanWithOrWithoutDlclose) {
    for (int count = 0; count < EXITS; ++count) {
        EXPECT_EXIT(ExitInACall(false), ExitedWithCode(EXIT_SUCCESS), "");
        EXPECT_EXIT(ExitInACall(true), ExitedWithCode(EXIT_SUCCESS), "");
    }
}

TEST_F(LifeCycleTest, AnExitFromInsideAModuleEndsTheProcessAndLeavesTheModulesAlone) {
    std::string xml = ReadFile(MAIN_XML);
    for (const std::string step : {R"("gain" module="gain_module")", R"("aec" module="aec_module")"}) {
        xml.replace(xml.find(step), step.size(), R"("fake_algo" module="increment")");
    }
    WriteFile(MAIN_XML, xml);
    InstallAlgo("fake_algo");

    EXPECT_EXIT(ExitInsideAModule(true, true), ExitedWithCode(EXIT_SUCCESS), "");
    EXPECT_EXIT(ExitInsideAModule(false, true), ExitedWithCode(EXIT_SUCCESS), "");
    EXPECT_EXIT(ExitInsideAModule(false, false), ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace tarv::test
