/*
 * Checks when streams write dumps and what the files hold. Two switches can ask for a dump, a
 * system property and the dump_audio_file command, and the tests move them around the start, the
 * periods and the stop of a stream. The dumps land in a directory for each start, which the tests
 * list and read back. Raw files hold the samples before the chain, further files those after each
 * of its steps.
 */
#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

using ::testing::SizeIs;

class DumpSwitchTest : public StreamRig {
protected:
    // Boots and starts the playback in one go, so a property that is to count at the start must be
    // set before.
    void Play(const std::string& chains = "") {
        BootWith(chains);
        Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    }

    // Whether a period that is written now reaches a dump.
    bool IsDumping() const {
        const std::string before = Dumped("out_13", "out_raw0");
        // A new value for each period makes its bytes differ from the last. Otherwise a fresh
        // directory with one period could look just like the one before it, and a working dump
        // would count as none.
        Write(OUT, Samples(STEREO, ++marker));
        return Dumped("out_13", "out_raw0") != before;
    }

private:
    mutable int16_t marker = 0;
};

TEST_F(DumpSwitchTest, APlaybackDumpHoldsTheFormatTheChainThePeriodsAndTheTrace) {
    hal.adev.out_devices = 0x1A;
    SetDumpProperty("true");
    Play(PlayChain("increment"));
    Write(OUT, Samples(STEREO, 1));
    Write(OUT, Samples(STEREO, 2));
    Out(OUT, {TARV_OP_STOP});

    EXPECT_THAT(List(STREAM_DUMPS), ElementsAre(StartsWith("pcm_out_13_")));
    const std::string description = Dumped("out_13", "TarvStreamConfig");
    EXPECT_THAT(description,
                StartsWith("TarvStreamOut:\naudio_io_handle_t=13\naudio_format_t=1\nchannelMask=3\nflags=2\n"
                           "pcm channels=2\npcm rate=48000\npcm period_size=480\npcm format=0\ndevice=1a\n"));
    // The description is written at the start, before the first period has built the chain, so it
    // calls the chain empty even though one is configured.
    EXPECT_THAT(description, ::testing::ContainsRegex("scene=VoipScene.*stream algo chain is empty"));
    // The raw file keeps 1 and 2, the samples as they were before the chain added to them.
    EXPECT_EQ(Dumped("out_13", "out_raw0"), BytesOf(Samples(STEREO, 1)) + BytesOf(Samples(STEREO, 2)));
    EXPECT_THAT(Dumped("out_13", "TarvStreamTrace"),
                ::testing::MatchesRegex("point,used\n(before_algo,[0-9]+\nafter_algo,[0-9]+\n){2}"));
}

TEST_F(DumpSwitchTest, ACaptureDumpHoldsTheSourceAndTheEchoReference) {
    Boot();
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Set("dump_audio_file=factory_test_start");
    Samples captured(MONO, 1);
    Samples echo(MONO, 2);
    // The sizes are in bytes: 480 mono samples of 2 bytes make 960.
    ReadInStreamData(IN, captured.data(), 2 * MONO, echo.data(), 2 * MONO);
    In(IN, {TARV_OP_STOP});

    EXPECT_THAT(Dumped("in_14", "TarvStreamConfig"), ::testing::EndsWith("pcm format=0\nsource=1\ndevice=80000004\n"));
    EXPECT_EQ(Dumped("in_14", "in_raw0"), BytesOf(captured));
    EXPECT_EQ(Dumped("in_14", "in_raw1"), BytesOf(echo));
    EXPECT_EQ(Dumped("in_14", "TarvStreamTrace"), "point,used\n") << "a period without a chain sets no point";
}

TEST_F(DumpSwitchTest, ADumpThatStartsOnAStreamWithAChainDescribesIt) {
    BootWith(PlayChain("increment") + CaptureChain("twice"));
    OpenAndAwaitChain(IN);
    In(IN, {TARV_OP_START});
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    // The playback's chain is built by its first period, the capture's already at the open. Both
    // exist before the dump begins, so both descriptions name them.
    Write(OUT);
    Set("dump_audio_file=pcm_start");

    for (const char* stream : {"in_14", "out_13"}) {
        EXPECT_THAT(Dumped(stream, "TarvStreamConfig"),
                    ::testing::ContainsRegex("device=[0-9a-f]+\n\n\n-+\nstream algo chain:\nscene=VoipScene\n"
                                             "uid=[0-9]+\ndescription=prepare_raw->fake_algo_"))
            << stream;
    }
}

// Steps are counted from the prepare step, so the second "twice" is step 4 and gets that number in
// its name, which keeps it apart from step 2. A period of 1 becomes 2, then 3, then 6; a period of
// 2 becomes 4, 5 and 10.
TEST_F(DumpSwitchTest, EachStepHasAFileOfItsOwnThoughTwoShareANameAndAModule) {
    const auto step = [](const std::string& module) {
        return "<Algo class='AlgoLib' name='fake_algo' module='" + module + "'/>";
    };
    SetDumpProperty("true");
    Play(
        "<AlgoChain playback='true' interlaced='true'><channels map='left,right'/>"
        "<format sample_rate='48000' bit_width='16' frame_tms='10'/>"
        "<Algo class='AlgoPrepare' name='prepare' module='raw'/>" +
        step("twice") + step("increment") + step("twice") + "</AlgoChain>");
    Write(OUT, Samples(STEREO, 1));
    Write(OUT, Samples(STEREO, 2));

    // Periods of 1 and 2.
    const std::tuple<const char*, int16_t, int16_t> files[] = {
        {"out_after_fake_algo_twice_port0", 2, 4},
        {"out_after_fake_algo_increment_port0", 3, 5},
        {"out_after_fake_algo_twice_step4_port0", 6, 10},
    };
    for (const auto& [key, first, second] : files) {
        const std::string dumped = Dumped("out_13", key);
        EXPECT_EQ(dumped.size(), 2 * STEREO * sizeof(int16_t)) << key;
        // Compared inside EXPECT_TRUE, so a mismatch prints the key and not 3840 raw bytes.
        EXPECT_TRUE(dumped == BytesOf(Samples(STEREO, first)) + BytesOf(Samples(STEREO, second))) << key;
    }
}

TEST_F(DumpSwitchTest, AStreamThatAPeriodSetsRunningDumpsFromTheNextCallOn) {
    SetDumpProperty("true");
    BootWith("");
    Out(OUT, {TARV_OP_OPEN});
    // This write sets the stream running without a start; the period inside IsDumping is the one
    // that must reach the dump.
    Write(OUT);
    EXPECT_TRUE(IsDumping());
}

// The steps build on each other. pcm_stop does not end a dump that the property still asks for,
// and an unknown command leaves the command's switch as it was: off in the first step, on in the
// eighth.
TEST_F(DumpSwitchTest, DumpsWhileEitherSwitchIsOn) {
    const struct {
        const char* property;
        const char* command;
        bool dumping;
    } steps[] = {
        {"null", "unknown", false}, {"true", "", true},         {"yes", "", true},
        {"true", "pcm_stop", true}, {"false", "", false},       {"false", "pcm_start", true},
        {"true", "", true},         {"false", "unknown", true}, {"false", "factory_test_fail", false},
    };
    Play();
    for (const auto& step : steps) {
        SetDumpProperty(step.property);
        // An empty command means that this step changes the property alone.
        if (*step.command != '\0') {
            Set(std::string("dump_audio_file=") + step.command);
        }
        EXPECT_EQ(IsDumping(), step.dumping) << "step " << &step - steps;
    }

    // Dumping turns on twice, at the second and the sixth step, and each time makes one directory.
    EXPECT_THAT(List(STREAM_DUMPS), Contains(StartsWith("pcm_out_13_")).Times(2));
    EXPECT_THAT(TakeNotes("hal.dump_codec_registers"), SizeIs(2));
}

TEST_F(DumpSwitchTest, APassedFactoryTestLeavesNoRecording) {
    Play();
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Set("dump_audio_file=factory_test_start");
    // One directory for the playback and one for the capture; a passed test removes both.
    EXPECT_THAT(List(STREAM_DUMPS), SizeIs(2));

    Set("dump_audio_file=factory_test_success");
    EXPECT_THAT(List(STREAM_DUMPS), IsEmpty());
    EXPECT_THAT(TakeNotes("hal."), IsEmpty());
}

TEST_F(DumpSwitchTest, EveryStartMakesADirectoryAndTheNewestFiftyStay) {
    Play();
    Set("dump_audio_file=pcm_start");
    const std::string first = List(STREAM_DUMPS).at(0);
    // Counts from 1 because the command above already made the first directory, so 49 more make
    // fifty.
    for (int starts = 1; starts < 50; ++starts) {
        Out(OUT, {TARV_OP_STOP, TARV_OP_START});
    }
    EXPECT_THAT(List(STREAM_DUMPS), SizeIs(50));

    Out(OUT, {TARV_OP_STOP, TARV_OP_START});
    EXPECT_THAT(List(STREAM_DUMPS), SizeIs(50));
    EXPECT_FALSE(Exists(STREAM_DUMPS + first));
}

TEST_F(DumpSwitchTest, ACommercialPhoneNeverDumps) {
    MiscHelps::PropertySetValue("const.logsystem.versiontype", "commercial");
    SetDumpProperty("true");
    Play();
    Set("dump_audio_file=pcm_start");
    Write(OUT);
    EXPECT_FALSE(Exists(STREAM_DUMPS));
}

TEST_F(DumpSwitchTest, DoesNotRetryADirectoryEveryPeriod) {
    WriteFile("/data", "a file in the way");
    SetDumpProperty("true");
    Play();
    Remove("/data");
    // The way is free again, but the stream does not try until its next start, so the one error
    // from the first start is all there is.
    EXPECT_FALSE(IsDumping());
    EXPECT_EQ(CountLogged("E create dir "), 1);

    Out(OUT, {TARV_OP_STOP, TARV_OP_START});
    EXPECT_TRUE(IsDumping());
}

TEST_F(DumpSwitchTest, ShutdownForgetsTheRequest) {
    Play();
    Set("dump_audio_file=pcm_start");
    DeInitTarvAudio();
    Play();
    EXPECT_FALSE(IsDumping());
}

}  // namespace
}  // namespace tarv::test
