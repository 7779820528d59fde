#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

class PopElimTest : public StreamRig {
protected:
    void Play(const std::string& plugin, const std::string& chains = "") {
        InstallPlugin(plugin);
        BootWith(chains);
        Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    }
};

TEST_F(PopElimTest, RunsBeforeTheChainFromAStartToTheNextStop) {
    Play("fake_dropdetect", PlayChain("increment"));
    EXPECT_THAT(Write(OUT), Each(-9));
    Out(OUT, {TARV_OP_STOP});
    EXPECT_THAT(Write(OUT), Each(11));

    EXPECT_THAT(TakeNotes("pop."),
                ElementsAre("pop.version_check", "pop.open 2 2 1920 0 1", "pop.process 1920", "pop.close"));
    EXPECT_TRUE(Logged("I stream=13,close pop elim device"));
}

TEST_F(PopElimTest, OpensADeviceOnlyForPrimaryAndDirectPcmStreams) {
    const struct {
        audio_output_flags_t flags;
        Lines opened;
    } cases[] = {
        {0x0, {"pop.open 1 3 1440 0 6"}},
        {0x2002, {"pop.open 1 3 1440 0 6"}},
        {0x2001, {"pop.open 1 3 1440 2 6"}},
        {0x8, {}},
    };
    InstallPlugin("fake_dropdetect");
    Boot();
    stream_out& direct = hal.AddVoipOutput(OTHER_OUT);
    direct.config.format = AUDIO_FORMAT_PCM_24_BIT_PACKED;
    for (const auto& row : cases) {
        direct.config.flags = row.flags;
        Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
        EXPECT_EQ(TakeNotes("pop.open"), row.opened) << row.flags;
    }
}

TEST_F(PopElimTest, LeavesAloneAPartialPeriodAndOneThatThePluginDeclines) {
    Play("fake_dropdetect");
    TakeNotes();
    EXPECT_THAT(Write(OUT, Samples(STEREO - 1, 10)), Each(10));
    EXPECT_THAT(Write(OUT, Samples(STEREO + 1, 10)), Each(10));
    EXPECT_THAT(TakeNotes("pop."), IsEmpty());

    SetResult("pop.process", 1);
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_THAT(TakeNotes("pop."), ElementsAre("pop.process 1920"));
}

TEST_F(PopElimTest, RestsForEveryStreamWhileAnyPlaysOverA2dp) {
    hal.AddOutput(OTHER_OUT);
    Play("fake_dropdetect");
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
    for (const auto& [device, result] : {std::pair{0x80, 10}, {0x100, 10}, {0x200, 10}, {0x40, -10}, {0x400, -10}}) {
        platform.ownDevices[OTHER_OUT] = device;
        EXPECT_THAT(Write(OUT), Each(result)) << device;
    }
}

TEST_F(PopElimTest, StreamsShareTheModuleUntilTheLastOneStops) {
    hal.AddOutput(OTHER_OUT);
    Play("fake_dropdetect");
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
    Out(OUT, {TARV_OP_STOP});
    EXPECT_THAT(Write(OTHER_OUT), Each(-10));
    Out(OTHER_OUT, {TARV_OP_START});
    EXPECT_THAT(TakeNotesOf({"pop.version", "pop.close"}), ElementsAre("pop.version_check", "pop.close", "pop.close"));

    Out(OTHER_OUT, {TARV_OP_CLOSE});
    Out(OUT, {TARV_OP_START});
    EXPECT_THAT(TakeNotesOf({"pop.version", "pop.close"}), ElementsAre("pop.close", "pop.version_check"));
}

TEST_F(PopElimTest, PlaysOnAfterARefusedOpen) {
    SetResult("pop.open", 1);
    Play("fake_dropdetect");
    EXPECT_THAT(Write(OUT), Each(10));
    Out(OUT, {TARV_OP_STOP});

    EXPECT_THAT(TakeNotesOf({"pop.process", "pop.close"}), IsEmpty());
    EXPECT_TRUE(Logged("E open pop elim device fail for stream 13"));
}

TEST_F(PopElimTest, PlaysOnWithAnIncompletePlugin) {
    Play("incomplete_dropdetect");
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_THAT(TakeNotes("pop."), IsEmpty());
    EXPECT_TRUE(Logged("E stream=13,dlsym failed error is "));
}

TEST_F(PopElimTest, LooksForAMissingPluginAgainAtTheNextStart) {
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_EQ(CountLogged("E stream=13,dlopen libdropdetect.so failed error is "), 1);

    InstallPlugin("fake_dropdetect");
    Out(OUT, {TARV_OP_START});
    EXPECT_THAT(Write(OUT), Each(-10));
}

}  // namespace
}  // namespace tarv::test
