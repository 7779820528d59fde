#include <sys/mman.h>
#include <unistd.h>

#include <fstream>

#include "stream/stream_rig.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "tarv/amp_kit.h"

namespace tarv::test {
namespace {

using ::testing::AnyOf;

using StreamThreadsTest = StreamRig;

bool IsAsleep(pid_t thread) {
    std::string status;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(thread) + "/stat"), status);
    return status.find(") S ") != std::string::npos;
}

TEST_F(StreamThreadsTest, NothingFreesWhatAPeriodUses) {
    InstallPlugin("fake_dropdetect");
    BootWith(PlayChain("increment"));
    for (const int op : {TARV_OP_START, TARV_OP_STOP, TARV_OP_CLOSE, TARV_OP_OPEN}) {
        SCOPED_TRACE(op);
        Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
        TakeNotes();
        const Hold period("pop.process");
        auto written = OnAnotherThread([] { return Write(OUT); });
        period.AwaitEntry();
        auto changed = OnAnotherThread([op] { Out(OUT, {op}); });
        EXPECT_TRUE(KeepsWaiting(changed));
        period.Release();

        EXPECT_THAT(written.get(), Each(-9));
        changed.get();
        EXPECT_THAT(TakeNotesOf({"increment.process", "pop.close"}), ElementsAre("increment.process", "pop.close"));
    }
}

TEST_F(StreamThreadsTest, APeriodKeepsTheFormatAndTheDumpThatItBeganWith) {
    in.channel_mask = AUDIO_CHANNEL_IN_STEREO;
    BootWith(CaptureChain("twice", "main,top"));
    EarlyOpen(IN, AUDIO_CHANNEL_IN_MONO);
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Set("dump_audio_file=pcm_start");
    Samples captured(STEREO);
    captured[0] = 8;
    Samples mixed(STEREO);
    mixed[0] = mixed[1] = 8;

    const Hold period("twice.process");
    auto read = OnAnotherThread([&] { return Read(IN, captured); });
    period.AwaitEntry();
    in.format = AUDIO_FORMAT_PCM_32_BIT;
    auto updated = OnAnotherThread([] { In(IN, {TARV_OP_UPDATE}); });
    auto switched = OnAnotherThread([] { Set("dump_audio_file=pcm_stop"); });
    EXPECT_TRUE(KeepsWaiting(updated));
    period.Release();

    EXPECT_EQ(read.get(), mixed);
    EXPECT_EQ(Dumped("in_14", "after_convert"), BytesOf(mixed));
    updated.get();
    EXPECT_EQ(Read(IN, captured), captured);
}

TEST_F(StreamThreadsTest, ASlowPeriodHoldsUpNoOtherStream) {
    hal.AddOutput(OTHER_OUT);
    BootWith(PlayChain("increment") + CaptureChain("twice"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    const Hold period("increment.process");
    auto written = OnAnotherThread([] { return Write(OUT); });
    period.AwaitEntry();

    EXPECT_THAT(Write(OTHER_OUT), Each(11));
    auto closed = OnAnotherThread([] { Out(OUT, {TARV_OP_CLOSE}); });
    EXPECT_TRUE(KeepsWaiting(closed));
    EXPECT_THAT(Read(IN), Each(20));
    period.Release();
}

// While the dump switch stands, a period looks at no other stream than its own.
TEST_F(StreamThreadsTest, AStandingDumpSwitchHoldsUpNoCapturePeriodBehindAPlaybackChange) {
    constexpr int PERIODS = 10;
    hal.AddOutput(OTHER_OUT);
    BootWith(PlayChain("increment") + CaptureChain("twice"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    for (const auto& [property, command] : {std::pair{"true", ""}, {"false", "dump_audio_file=pcm_start"}}) {
        SCOPED_TRACE(property);
        SetDumpProperty(property);
        Set(command);
        Read(IN);
        const Hold period("increment.process");
        auto written = OnAnotherThread([] { return Write(OUT); });
        period.AwaitEntry();
        auto opened = OnAnotherThread([] { Out(OTHER_OUT, {TARV_OP_OPEN}); });
        EXPECT_TRUE(KeepsWaiting(opened));
        std::atomic<int> reads = 0;
        auto captured = OnAnotherThread([&] {
            for (int read = 0; read < PERIODS; ++read) {
                EXPECT_THAT(Read(IN), Each(20));
                ++reads;
            }
        });
        captured.wait_for(std::chrono::seconds(10));
        EXPECT_EQ(reads, PERIODS);
        period.Release();
        written.get();
        opened.get();
        captured.get();
        Out(OTHER_OUT, {TARV_OP_CLOSE});
    }
    EXPECT_THAT(List(STREAM_DUMPS), Contains(StartsWith("pcm_in_14_")));
}

// Each period lasts until the change has ended or has to wait, so the count does not depend on the machine's speed.
TEST_F(StreamThreadsTest, AChangeWaitsForOnlyAFewOfThePeriodsThatComeBackToBack) {
    constexpr int FEW = 10;
    BootWith(PlayChain("increment") + CaptureChain("increment"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    DiscardLog();
    const auto periodsDuring = [changer = gettid()](bool playback, int op) {
        std::latch running(1);
        std::atomic<bool> begun = false;
        std::atomic<bool> ended = false;
        int periods = 0;
        OnCall("increment.process", [&] {
            if (periods++ == 0) {
                running.count_down();
            }
            while (!ended && !(begun && IsAsleep(changer))) {
                std::this_thread::yield();
            }
            return 0;
        });
        auto stream = OnAnotherThread([&] {
            while (!ended && periods <= FEW) {
                playback ? Write(OUT) : Read(IN);
            }
        });
        running.wait();
        begun = true;
        playback ? Out(OUT, {op}) : In(IN, {op});
        ended = true;
        stream.get();
        return periods;
    };
    for (int round = 0; round < 10; ++round) {
        for (const int op : {TARV_OP_UPDATE, TARV_OP_START, TARV_OP_STOP}) {
            ASSERT_LE(periodsDuring(true, op), FEW) << op;
            ASSERT_LE(periodsDuring(false, op), FEW) << op;
        }
    }
}

// The closed records stay in their slots, as they do for a period that looks just before the HAL clears them.
TEST_F(StreamThreadsTest, APeriodDoesNotReadTheRecordOfAStreamThatHasClosed) {
    struct Records {
        stream_out out;
        stream_in in;
    };
    void* page = mmap(nullptr, sizeof(Records), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* closed = new (page) Records{{.io_handle = OTHER_OUT}, {.io_handle = OTHER_IN}};
    BootWith(PlayChain("increment") + CaptureChain("twice"));

    // The running streams had the first slots in an earlier life.
    Out(OUT, {TARV_OP_OPEN, TARV_OP_CLOSE});
    In(IN, {TARV_OP_OPEN, TARV_OP_CLOSE});
    hal.adev.outputs[1] = hal.adev.outputs[0].exchange(&closed->out);
    hal.adev.inputs[1] = hal.adev.inputs[0].exchange(&closed->in);
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_CLOSE});
    In(OTHER_IN, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_CLOSE});

    // Every period asks for the devices of all running streams, also of those that have no record.
    Out(UNKNOWN, {TARV_OP_OPEN, TARV_OP_START});
    In(UNKNOWN + 1, {TARV_OP_OPEN, TARV_OP_START});
    ASSERT_EQ(mprotect(page, sizeof(Records), PROT_NONE), 0);

    Out(OUT, {TARV_OP_UPDATE});  // the playback module does this inside its first period
    EXPECT_THAT(Write(OUT), Each(11));
    EXPECT_THAT(Read(IN), Each(20));
}

TEST_F(StreamThreadsTest, OverlappingZeroVolumesLeaveTheAmplifierAndTheMockWritesAgreed) {
    BootWith("");
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Overlap(
        "SmartpaDevice.status", [] { Set("zero_volume=true"); }, [] { Set("zero_volume=false"); });
    EXPECT_EQ(TakeStatuses().back(), "pd_unlock");
    EXPECT_EQ(MockOutStreamWrite(OUT, 0), 0);
}

TEST_F(StreamThreadsTest, ShutdownWaitsForAChainBuild) {
    BootWith(CaptureChain("increment"));
    const Hold build("increment.init");
    In(IN, {TARV_OP_OPEN});
    build.AwaitEntry();
    auto shutdown = OnAnotherThread(DeInitTarvAudio);
    EXPECT_TRUE(KeepsWaiting(shutdown));
    build.Release();
    shutdown.get();
    EXPECT_THAT(TakeNotes("increment.de"), ElementsAre("increment.deinit", "increment.destroy"));

    // A build that has not even begun must not come after the shutdown either.
    for (int opens = 2; opens < 20; ++opens) {
        BootWith(CaptureChain("increment"));
        In(IN, {TARV_OP_OPEN});
        DeInitTarvAudio();
        ASSERT_EQ(CountLogged("OpenAlgoChain handle 14"), opens);
    }
}

TEST_F(StreamThreadsTest, ABuildThatRacesWithTheFirstReadBuildsTheChainOnce) {
    BootWith(CaptureChain("increment"));
    for (int round = 0; round < 50; ++round) {
        In(IN, {TARV_OP_OPEN});
        ASSERT_THAT(Read(IN), Each(11));
        In(IN, {TARV_OP_CLOSE});
        ASSERT_THAT(TakeNotesOf({"increment.create", "increment.destroy"}),
                    ElementsAre("increment.create", "increment.destroy"));
    }
}

TEST_F(StreamThreadsTest, ABuildThatComesAfterAPeriodLeavesThatPeriodsChainAlone) {
    BootWith(CaptureChain("increment"));
    TreatLogAsCalls();
    const Hold build("log OpenAlgoChain handle 14");
    activeScene = "";
    In(IN, {TARV_OP_OPEN});
    build.AwaitEntry();
    activeScene = "VoipScene";
    EXPECT_THAT(Read(IN), Each(11));

    // The close waits for the build, and must be the one that destroys the chain.
    const std::thread::id closer = std::this_thread::get_id();
    OnCall("increment.destroy", [closer] {
        EXPECT_TRUE(std::this_thread::get_id() == closer);
        return 0;
    });
    build.Release();
    In(IN, {TARV_OP_CLOSE});
    EXPECT_THAT(TakeNotes("increment.destroy"), ElementsAre("increment.destroy"));
}

// These run with the library's own scenes and devices.
class BusyHostTest : public PeriodTest {
protected:
    void SetUp() override {
        InstallPlugin("fake_ampkit");
        InstallPlugin("fake_dropdetect");
        hal.AddVoipOutput(OUT).config.flags |= AUDIO_OUTPUT_FLAG_DIRECT_PCM;
        hal.AddInput(IN, AUDIO_SOURCE_VOICE_COMMUNICATION);
        const std::string chains = Chain("playback='true'", "left", "pass") + CaptureChain("pass") +
                                   DspChain("near", "playback='true' devices='0x1'");
        Boot("<Scenes>" + Scene("VoipScene", chains) + "</Scenes>" + DspModes());
        In(IN, {TARV_OP_OPEN, TARV_OP_START});
        Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    }
};

TEST_F(BusyHostTest, TheKitMayAskAboutTheStreamsInsideAWriteWhileChangesWait) {
    std::future<void> closedOut;
    std::future<void> closedIn;
    OnCall("kit.battery_report", [&] {
        closedOut = OnAnotherThread([] { Out(OUT, {TARV_OP_CLOSE}); });
        EXPECT_TRUE(KeepsWaiting(closedOut));
        const auto* callbacks = static_cast<const PlatformAudioCapability*>(Kept("kit.callbacks"));
        EXPECT_EQ(callbacks->getInputSource(), AUDIO_SOURCE_VOICE_COMMUNICATION);
        closedIn = OnAnotherThread([] { In(IN, {TARV_OP_CLOSE}); });
        closedIn.wait();
        EXPECT_STREQ(callbacks->getMMIOutput(), "speaker");
        return 0;
    });
    char mmiOutput[] = "speaker";
    hal.adev.mmi_output = mmiOutput;

    EXPECT_THAT(Write(OUT, Samples(MONO, 10)), Each(-10));
    ASSERT_TRUE(closedOut.valid());
    closedOut.get();
    hal.adev.mmi_output = nullptr;
}

// Mostly for the sanitizers.
TEST_F(BusyHostTest, PeriodsStayWholeWhileEverythingElseChanges) {
    DiscardLog();
    const std::function<void(int)> changes[] = {
        [](int) {
            Out(OUT, {TARV_OP_STOP, TARV_OP_START, TARV_OP_START, TARV_OP_OPEN, TARV_OP_CLOSE, TARV_OP_OPEN});
        },
        [](int) {
            EarlyOpen(IN, AUDIO_CHANNEL_IN_MONO);
            In(IN, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_STOP, TARV_OP_CLOSE, TARV_OP_OPEN});
        },
        [this](int round) {
            Out(TARV_ALL_STREAMS, {TARV_OP_PRE_ROUTE});
            hal.adev.out_devices = 1 + round % 2;
            Out(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
            In(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
        },
        [](int round) {
            Set(round % 2 == 0 ? "dump_audio_file=pcm_start;zero_volume=true" : "dump_audio_file=factory_test_success");
            SetDumpProperty(round % 3 == 0 ? "true" : "false");
            MockOutStreamWrite(OUT, 2);
            Set("zero_volume=false");
        },
        [this](int round) {
            SetMode(round % 4);
            Voice(round % 2 == 0 ? TARV_OP_START : TARV_OP_STOP);
            Ask("nearby_record_time");
            std::free(GetInStreamPropValue(IN, "need_restart_stream"));
        },
    };
    std::atomic<bool> done = false;
    const auto untilDone = [&](auto period) {
        return OnAnotherThread([&done, period] {
            while (!done.load(std::memory_order_relaxed)) {
                period();
                std::this_thread::yield();
            }
        });
    };
    auto playback = untilDone([] { EXPECT_THAT(Write(OUT, Samples(MONO, 10)), AnyOf(Each(10), Each(-10))); });
    auto capture = untilDone([] { EXPECT_THAT(Read(IN), Each(10)); });
    std::vector<std::future<void>> changers;
    for (const auto& change : changes) {
        changers.push_back(OnAnotherThread([&change] {
            for (int round = 0; round < 60; ++round) {
                change(round);
            }
        }));
    }
    changers.clear();
    done = true;
    playback.get();
    capture.get();

    EXPECT_EQ(TarvStreamOut::pool.ActiveCount() + TarvStreamOut::pool.StandbyCount(), 1);
    EXPECT_EQ(TarvStreamIn::pool.ActiveCount() + TarvStreamIn::pool.StandbyCount(), 1);
}

}  // namespace
}  // namespace tarv::test
