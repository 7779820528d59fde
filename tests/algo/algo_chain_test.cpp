/*
 * Runs whole chains of audio steps and checks what comes out. A test builds a chain from XML,
 * sends it short periods of samples, then compares the samples, the notes of the fake steps or the
 * logged errors. The fakes do plain sums, "increment" adding 1 and "twice" doubling, so a result
 * tells which steps ran. Tests that check notes first call TakeNotes to drop those of the build.
 */
#include <atomic>
#include <latch>
#include <thread>

#include "algo/chain_test.h"
#include "platform/hifi_log_dump.h"

namespace tarv::test {
namespace {

using ::testing::AnyOf;
using ::testing::Pair;

class AlgoChainTest : public ChainTest {
protected:
    // The dumped bytes by key.
    std::map<std::string, std::string> Dumped() const {
        // back() needs a directory, so a dump must have been started before. After two dumps, the
        // last one listed is read.
        const std::string directory = DUMP_DIRECTORY + List(DUMP_DIRECTORY).back() + "/";
        std::map<std::string, std::string> dumped;
        for (const std::string& file : List(directory)) {
            EXPECT_TRUE(file.ends_with(".pcm")) << file;
            dumped[file.substr(0, file.find('-'))] = Hex(ReadFile(directory + file));
        }
        return dumped;
    }

    const ChainXml both{.steps = PrepareStep() + FakeStep("increment") + FakeStep("pass") + FakeStep("twice")};
};

// The order shows in the sums: "increment" then "twice" turns 1 into (1 + 1) * 2 = 4, and the
// other order makes 1 * 2 + 1 = 3. "parameters_only" leaves the samples alone.
TEST_F(AlgoChainTest, StepsRunInOrderWhicheverBufferTheyEndIn) {
    const std::pair<std::string, Samples> cases[] = {
        {FakeStep("increment"), {2, 3, 4, 5}},
        {FakeStep("increment") + FakeStep("twice"), {4, 6, 8, 10}},
        {FakeStep("twice") + FakeStep("pass") + FakeStep("increment"), {3, 5, 7, 9}},
        {FakeStep("parameters_only"), {1, 2, 3, 4}},
        {FakeStep("twice") + FakeStep("parameters_only") + FakeStep("twice"), {4, 8, 12, 16}},
    };
    for (const bool interlaced : {true, false}) {
        for (const auto& [steps, expected] : cases) {
            Build({"main,top", PrepareStep() + steps, interlaced});
            Period({9, 9, 9, 9});
            EXPECT_EQ(Period({1, 2, 3, 4}), expected) << steps;
        }
    }
}

// A period here is 2 frames of 16-bit samples. The first port carries "main" and "top", 2 * 2 * 2
// = 8 bytes, and the second carries "ec", 1 * 2 * 2 = 4.
TEST_F(AlgoChainTest, PortsFitEveryStepButOnlyTheLastStepsOutputComesBack) {
    Build({"main,top,ec", PrepareStep() + FakeStep("increment", MapXml("out", "main"))});

    EXPECT_THAT(TakeLog(), ::testing::IsSupersetOf({
                               "I stream 7, chain size=2",
                               "I stream 7, max port num is 2",
                               "I stream 7, max port size is 8 for 0",
                               "I stream 7, in ports=2,buf[0]=8,buf[1]=4",
                               "I stream 7, out ports=2,buf[0]=8,buf[1]=4",
                           }));
    // The step's output has one channel, thus 2 samples. They go to the front of the period, as 11
    // and 21, and the other four samples stay.
    EXPECT_THAT(Period({10, 20, 30, 40, 50, 60}), ElementsAre(11, 21, 30, 40, 50, 60));
}

// Two channels of 2 frames make 8 bytes of output, while the period has 2 samples, or 4 bytes.
// Neither sample changes, and three such periods log a single error.
TEST_F(AlgoChainTest, OutputThatDoesNotFitIsNotCopiedBackAtAllAndIsReportedOnce) {
    Build({"left,right", PrepareStep() + FakeStep("increment"), true, true});

    for (int period = 0; period < 3; ++period) {
        EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
    }
    EXPECT_THAT(TakeErrors(), ElementsAre("stream 7, algo fake_algo_increment out bytes 8 over 4"));
}

// With "ec" still in the result, each sample returns to its own channel instead of to the front:
// in "two microphones" the frame 10, 15, 11 comes back as 11, 16, 12. A reference in a buffer of
// its own is not written into the audio, so "beside them" returns two samples.
TEST_F(AlgoChainTest, AResultThatKeepsTheEchoReferencePutsEachChannelBackWhereItWasTaken) {
    const struct {
        const char* what;
        std::string map;
        std::string steps;
        Samples audio;
        Samples reference;
        Samples result;
    } cases[] = {
        {"in the frames", "main,ec", FakeStep("increment"), {10, 11, 20, 21}, {}, {11, 12, 21, 22}},
        {"beside them", "main,ec", FakeStep("increment"), {10, 20}, {11, 21}, {11, 21}},
        {"after two steps",
         "main,ec",
         FakeStep("increment") + FakeStep("twice"),
         {10, 11, 20, 21},
         {},
         {22, 24, 42, 44}},
        {"by AlgoPrepare alone", "main,ec", "", {10, 11, 20, 21}, {}, {10, 11, 20, 21}},
        {"among a channel that no port takes",
         "main,top,ec",
         "",
         {10, 15, 11, 20, 25, 21},
         {},
         {10, 15, 11, 20, 25, 21}},
        {"two microphones",
         "main,top,ec",
         FakeStep("increment"),
         {10, 15, 11, 20, 25, 21},
         {},
         {11, 16, 12, 21, 26, 22}},
        {"beside two microphones", "main,top,ec", FakeStep("increment"), {10, 15, 20, 25}, {11, 21}, {11, 16, 21, 26}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // In the row of three channels and no steps, AlgoPrepare leaves out "top", so 15 and 25
        // belong to no port and must stay in place.
        const std::string prepare =
            row.steps.empty() && row.map == "main,top,ec" ? PrepareStep(MapXml("out", "main,ec")) : PrepareStep();
        Build({row.map, prepare + row.steps});
        Period(row.audio, row.reference);
        EXPECT_EQ(Period(row.audio, row.reference), row.result);
        EXPECT_THAT(TakeErrors(), IsEmpty());
    }
}

// The chain takes 2 frames: 4 bytes of "main", or 8 with "ec" interleaved. A third whole frame
// makes the period pass unchanged, with an error. Five samples of "main,ec" exceed the 8 bytes by
// only 2, less than a 4-byte frame, so 1 and 2 are processed and come back doubled at the front.
TEST_F(AlgoChainTest, OnlyAnInterleavedPeriodThatIsAWholeFrameTooLongPassesUntouched) {
    const struct {
        const char* what;
        std::string map;
        bool interlaced;
        Samples audio;
        Samples reference;
        Samples result;
        std::string sizes;
    } cases[] = {
        {"a frame more", "main", true, {1, 2, 3}, {}, {1, 2, 3}, "6 bytes, but the chain takes 4"},
        {"beside a reference", "main,ec", true, {1, 2, 3}, {7, 8}, {1, 2, 3}, "6 bytes, but the chain takes 4"},
        {"with it", "main,ec", true, {1, 7, 2, 8, 3, 9}, {}, {1, 7, 2, 8, 3, 9}, "12 bytes, but the chain takes 8"},
        {"part of a frame more", "main,ec", true, {1, 7, 2, 8, 3}, {}, {2, 4, 2, 8, 3}},
        {"a longer reference", "main,ec", true, {1, 2}, {7, 8, 9}, {2, 4}},
        {"planar", "main", false, {1, 2, 3}, {}, {2, 4, 3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Build({row.map, PrepareStep() + FakeStep("twice", MapXml("out", "main")), row.interlaced});
        EXPECT_EQ(Period(row.audio, row.reference), row.result);
        EXPECT_EQ(TakeErrors(),
                  row.sizes.empty() ? Lines() : Lines{"AlgoPrepare stream 7: the period has " + row.sizes});
    }
}

// A step that fails again must give zeros, rather than the 2, 4, 6, 8 of an earlier period. The
// first failure after a 0 is not compared.
TEST_F(AlgoChainTest, AStepThatKeepsFailingGivesWhatItWritesAndOtherwiseSilence) {
    for (const bool playback : {true, false}) {
        // After "pass", the failing step's output port is the one that AlgoPrepare fills.
        for (const std::string& before : {std::string(), FakeStep("pass")}) {
            SCOPED_TRACE(before);
            Build({playback ? "left,right" : "main,top", PrepareStep() + before + FakeStep("twice"), false, playback});
            const auto periodWith = [this](int result) {
                SetResult("twice.process", result);
                return Period({1, 2, 3, 4});
            };
            EXPECT_THAT(periodWith(0), ElementsAre(2, 4, 6, 8));
            periodWith(-1);
            EXPECT_THAT(periodWith(-1), ElementsAre(0, 0, 0, 0));
            // A positive result counts as success, just like 0.
            EXPECT_THAT(periodWith(1), ElementsAre(2, 4, 6, 8));
            EXPECT_THAT(periodWith(-1), ElementsAre(0, 0, 0, 0));
        }
    }
}

// The port without a source starts as 0 and goes through both steps: (0 + 1) * 2 = 2. The second
// period would show a port that keeps its old content.
TEST_F(AlgoChainTest, APlanarPortWithoutASourceIsSilentInEveryPeriod) {
    for (const auto& [playback, in, out] :
         {std::tuple{true, "left,right", "left,third"}, {false, "main,top", "main,main"}}) {
        Build({in, PrepareStep(MapXml("out", out)) + FakeStep("increment") + FakeStep("twice"), false, playback});
        for (int period = 0; period < 2; ++period) {
            EXPECT_THAT(Period({1, 2, 3, 4}), ElementsAre(4, 6, 2, 2)) << out;
        }
    }
}

// At 2500 Hz, 1 ms is 2.5 frames: the ports hold 2 samples and the host's blocks 3. A third port, small enough for the
// period to hold all of the result, has no block of its own.
TEST_F(AlgoChainTest, APlanarResultGoesOnlyIntoTheHostsBlocks) {
    // One 8-bit channel of 2 samples is 2 bytes, so the three ports have 4 + 4 + 2 = 10 of the
    // period's 12 bytes.
    const std::string third = "<format dir='out' channel_no='2' " + FormatAttrs("2000", 1, 8) + "/>";
    Build({"left,right", PrepareStep() + FakeStep("mark_ports", MapXml("out", "left,right,third") + third), false, true,
           FormatAttrs("2500")});
    for (int period = 0; period < 2; ++period) {
        // The step adds 1 in the first port and 100 in the second. Each block gets 2 samples, and
        // its third, 12 or 22, stays as the host sent it.
        EXPECT_THAT(Period({10, 11, 12, 20, 21, 22}), ElementsAre(11, 12, 12, 120, 121, 22));
    }
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

TEST_F(AlgoChainTest, AChainThatDoesNotBeginWithAlgoPrepareRunsButIsReported) {
    Build({.steps = FakeStep("increment")});

    // The step sees zeros instead of 5 and 6, and 0 + 1 = 1.
    EXPECT_THAT(Period({5, 6}), ElementsAre(1, 1));
    EXPECT_THAT(TakeErrors(), ElementsAre("stream 7, chain uid=0 gets no audio: its first step is not an AlgoPrepare"));
}

TEST_F(AlgoChainTest, APeriodWithAnEmptyBufferIsNotProcessed) {
    Build(both);
    TakeNotes();
    dump.Start(STREAM, "in");
    int16_t audio[] = {1, 2};
    const RawBuf good = {audio, sizeof audio};
    // No buffer, one of 0 bytes, and a good one beside a null or a 0-byte one: a single empty
    // buffer is enough to skip the period.
    const std::vector<RawBuf> periods[] = {{}, {{audio, 0}}, {good, {nullptr, 4}}, {good, {audio, 0}}};
    for (const std::vector<RawBuf>& raws : periods) {
        chain.Process(raws, dump);
    }

    EXPECT_THAT(audio, ElementsAre(1, 2));
    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_THAT(Dumped(), IsEmpty());
}

TEST_F(AlgoChainTest, ADumpGetsEveryStepsOutputPortsAndTheResult) {
    Build({"main,ec", PrepareStep() + FakeStep("twice", MapXml("out", "main"))});
    Period({9, 9}, {9, 9});
    // Starts after the first period, so the nines must not be in the dump.
    dump.Start(STREAM, "in");
    Period({1, 2}, {3, 4});
    EXPECT_THAT(Dumped(),
                ElementsAre(Pair("back_to_raw", "02000400"), Pair("in_after_fake_algo_twice_port0", "02000400"),
                            Pair("in_after_prepare__port0", "01000200"), Pair("in_after_prepare__port1", "03000400")));

    // The step's own bytes, though its port is larger.
    Build({.map = "left,right", .steps = PrepareStep(MapXml("out", "right")), .playback = true});
    dump.Start(STREAM, "out");
    Period({1, 2, 3, 4});
    // Of the frames 1, 2 and 3, 4 the port has "right": 2 and 4. These go to the front, and the
    // period ends as 2, 4, 3, 4, low byte first in the hex.
    EXPECT_THAT(Dumped(),
                ElementsAre(Pair("back_to_raw", "0200040003000400"), Pair("out_after_prepare__port0", "02000400")));
}

TEST_F(AlgoChainTest, AFailedBuildReplacesTheChainAndKeepsItsUid) {
    Build(both);
    // This configuration is valid and gets the uid 1; only making its step fails, as the class is
    // unknown.
    Build({.steps = PrepareStep() + "<Algo class='AlgoOther' name='a' module='m'/>"}, "RecordScene");

    EXPECT_THAT(TakeErrors(), ElementsAre("invalid algo class AlgoOther"));
    EXPECT_FALSE(chain.IsNull());
    EXPECT_EQ(chain.GetUid(), 1);
    EXPECT_EQ(chain.GetScene(), "RecordScene");
    EXPECT_EQ(chain.GetDesc(), "");
    EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));

    EXPECT_EQ(chain.Create({STREAM, 99, "VoipScene"}), -1);
    EXPECT_THAT(TakeErrors(), ElementsAre("stream 7, create fail ports=0"));
    EXPECT_EQ(chain.GetUid(), 99);
}

TEST_F(AlgoChainTest, TheHolderDescribesItsChainOrItsLackOfOne) {
    Build({.steps = PrepareStep() + FakeStep("twice")});
    EXPECT_EQ(chain.DumpInfo(),
              "\n\n----------------------\nstream algo chain:\nscene=VoipScene\nuid=0\n"
              "description=prepare->fake_algo_twice\n----------------------\n");

    chain.Reset();
    TakeNotes();
    chain.SetParameters(StrParams("a=1"));
    chain.RefDevices(1, 1);
    EXPECT_TRUE(chain.IsNull());
    EXPECT_EQ(chain.GetUid(), -1);
    EXPECT_EQ(chain.GetScene() + chain.GetDesc() + chain.GetParameters(StrParams("twice")), "");
    EXPECT_EQ(chain.DumpInfo(), "\n\n----------------------\nstream algo chain is empty\n----------------------\n");
    EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
    EXPECT_THAT(TakeNotes(), IsEmpty());
}

// Empty parameters reach no step, and a step that fails does not keep them from the next one.
// "twice;increment" is answered by "increment", the earlier step in the chain, whatever the order
// of the keys.
TEST_F(AlgoChainTest, ParametersReachEveryStepAndTheFirstAnswerCounts) {
    Build(both);
    TakeNotes();
    SetResult("increment.set_parameters", -1);
    chain.SetParameters(StrParams(""));
    chain.SetParameters(StrParams("a=1;b"));

    EXPECT_THAT(TakeNotes(), ElementsAre("increment.set_parameters a=1;b", "twice.set_parameters a=1;b"));
    EXPECT_THAT(TakeErrors(), ElementsAre("AlgoLib stream 7: set para fail of fake_algo_increment"));
    EXPECT_EQ(chain.GetParameters(StrParams("twice")), "twice");
    EXPECT_EQ(chain.GetParameters(StrParams("twice;increment")), "increment");
    EXPECT_EQ(chain.GetParameters(StrParams("other")), "");

    Build({.steps = PrepareStep() + FakeStep("parameters_only")});
    TakeNotes();
    chain.SetParameters(StrParams("c=2"));
    EXPECT_THAT(TakeNotes(), ElementsAre("parameters_only.set_parameters c=2"));
}

// The first call repeats the devices that the chain was built with, and the third repeats the
// second. So 4 calls make 2 changes, each noted by 2 steps.
TEST_F(AlgoChainTest, OnlyAChangeOfDevicesReachesTheSteps) {
    Build(both);
    TakeNotes();
    chain.RefDevices(IN_DEVICE, OUT_DEVICE);
    chain.RefDevices(IN_DEVICE, 8);
    chain.RefDevices(IN_DEVICE, 8);
    chain.RefDevices(16, 8);

    EXPECT_THAT(TakeNotes(), ElementsAre("increment.refresh_devices 4 8", "twice.refresh_devices 4 8",
                                         "increment.refresh_devices 16 8", "twice.refresh_devices 16 8"));
}

TEST_F(AlgoChainTest, DeviceChangesFromTwoThreadsReachTheStepsOneAtATime) {
    constexpr uint32_t CHANGES = 200;
    Build(both);
    TakeNotes();
    // Yields between the two steps of a change, which gives the other thread a chance to get in
    // between.
    OnCall("increment.refresh_devices", [] {
        std::this_thread::yield();
        return 0;
    });
    std::latch ready(2);
    // Each call differs from whichever came before it, by `out` within a thread and by `in`
    // between the threads. None is dropped as a repeat, so 2 threads * 200 changes * 2 steps make
    // 800 notes.
    const auto change = [&](audio_devices_t in) {
        ready.arrive_and_wait();
        for (uint32_t out = 0; out < CHANGES; ++out) {
            chain.RefDevices(in, out);
        }
    };
    std::thread other(change, 8);
    change(16);
    other.join();

    const Lines calls = TakeNotes();
    ASSERT_EQ(calls.size(), 4 * CHANGES);
    for (size_t call = 0; call < calls.size(); call += 2) {
        ASSERT_EQ(calls[call + 1], "twice" + calls[call].substr(calls[call].find('.')));
    }
}

TEST_F(AlgoChainTest, APeriodSeesAWholeChainWhileAnotherThreadReplacesIt) {
    InstallAlgo("gain");
    const AlgoChain::Info plusOne = InfoOf({.steps = PrepareStep() + FakeStep("increment")});
    const AlgoChain::Info doubled =
        InfoOf({.steps = PrepareStep() + LibStep("gain", "gain_module") + FakeStep("twice")});
    WriteConfig("");
    DiscardLog();
    std::atomic<bool> done = false;
    std::thread host([&] {
        for (uint32_t round = 0; round < 30; ++round) {
            chain.Create(plusOne);
            chain.RefDevices(round, round);
            chain.Create(doubled);
            chain.SetParameters(StrParams("gain_percent=100"));
            chain.Reset();
        }
        done = true;
    });
    while (!done) {
        // No chain gives 10, 20, the first one adds 1, and the second doubles, as a gain of 100
        // percent changes nothing. A mix of both would show, for example as (10 + 1) * 2 = 22. An
        // ASSERT could return before join, and destroying a joinable thread ends the process.
        EXPECT_THAT(Period({10, 20}), AnyOf(ElementsAre(10, 20), ElementsAre(11, 21), ElementsAre(20, 40)));
        std::this_thread::yield();
    }
    host.join();
}

}  // namespace
}  // namespace tarv::test
