// Streams from open to close with the library's own scenes, devices and platform.
#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

using WholeLifeTest = PeriodTest;

TEST_F(WholeLifeTest, AVoipCallMovesFromTheEarpieceToTheSpeaker) {
    InstallPlugin("fake_ampkit");
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    hal.AddVoipOutput(OUT);
    hal.AddInput(IN, AUDIO_SOURCE_VOICE_COMMUNICATION).ec_channel_mask = AUDIO_CHANNEL_IN_MONO;
    const std::string chains = Chain("playback='true' devices='0x1'", "left", "increment") +
                               Chain("playback='true' devices='0x2'", "left", "twice") +
                               CaptureChain("twice", "main,ec") + DspChain("near", "playback='true' devices='0x1'") +
                               DspChain("far", "playback='true' devices='0x2'");
    Boot("<Scenes>" + Scene("VoipScene", chains) + "</Scenes>" + DspModes());
    const auto play = [] { return Write(OUT, Samples(MONO, 10)); };
    const auto capture = [] {
        Samples captured(MONO, 3);
        Samples echo(MONO, 7);
        ReadInStreamData(IN, captured.data(), 2 * MONO, echo.data(), 2 * MONO);
        EXPECT_THAT(echo, Each(7));
        return captured;
    };

    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Out(OUT, {TARV_OP_OPEN, TARV_OP_UPDATE, TARV_OP_START});
    EXPECT_THAT(TakeNotes("kit.power"), ElementsAre("kit.power_off 1", "kit.power_on 1 0 1"));
    EXPECT_THAT(play(), Each(10)) << "there is no call until there is an uplink";
    In(IN, {TARV_OP_OPEN, TARV_OP_UPDATE, TARV_OP_START});
    EXPECT_THAT(play(), Each(11));
    EXPECT_THAT(capture(), Each(6));
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_NEAR));

    Out(TARV_ALL_STREAMS, {TARV_OP_PRE_ROUTE});
    hal.adev.out_devices = AUDIO_DEVICE_OUT_SPEAKER;
    Out(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
    EXPECT_THAT(TakeNotes("kit.power"), ElementsAre("kit.power_off 1", "kit.power_off 2", "kit.power_on 2 0 0"));
    EXPECT_THAT(play(), Each(20));
    EXPECT_THAT(capture(), Each(6));
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_FAR));

    In(IN, {TARV_OP_STOP, TARV_OP_CLOSE});
    Out(OUT, {TARV_OP_STOP, TARV_OP_CLOSE});
    EXPECT_THAT(TakeNotesOf({"kit.power", "twice.destroy"}),
                ElementsAre("twice.destroy", "twice.destroy", "kit.power_off 0"));
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_IDLE));
    EXPECT_THAT(play(), Each(10));
    EXPECT_THAT(capture(), Each(3));
}

}  // namespace
}  // namespace tarv::test
