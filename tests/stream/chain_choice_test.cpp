/*
 * Checks which algorithm chain or DSP mode a stream gets, when that choice is made again, and how
 * a chain handles periods that do not have its exact size. Tests write chains into the
 * configuration, change the fake HAL, the mode or the active scene, and then write or read a
 * period of 10s. The result shows which chain ran: 11 after "increment", 20 after "twice", 10
 * after none or "pass". Module notes show the order of building and destroying, and repeated
 * periods show what is not done twice.
 */
#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

class ChainChoiceTest : public StreamRig {
protected:
    // What the HAL's update tells of a new rate and period.
    void UpdatePlayback(uint32_t rate, uint32_t frames) {
        out.sample_rate = rate;
        out.period_size = frames;
        // The fields must be set first, since the update is what reads them.
        Out(OUT, {TARV_OP_UPDATE});
    }
};

// The mode chooses the stream's custom key.
constexpr const char* KEYS =
    "<expression name='a' value='mode=3' out_device='any' custom_key='call'/>"
    "<expression name='b' value='mode=1' out_device='any' custom_key='Call'/>";

// One shared device bit is enough: 0xC & 0x5 = 0x4 fits "twice", while 0xC & 0x3 = 0 does not fit
// "increment". Where both fit, the earlier one wins. A chain that names no key also takes streams
// that have one, as device 0x2 in mode 3 shows. 960 frames at 48000 Hz are 20 ms, for which there
// is no chain.
TEST_F(ChainChoiceTest, RunsTheFirstChainThatFitsDirectionDeviceFormatAndKey) {
    BootWith(CaptureChain("pass") + PlayChain("twice", "devices='0x5' custom_key='call'") +
                 PlayChain("increment", "devices='0x3'"),
             KEYS);
    const struct {
        const char* what;
        audio_devices_t device;
        audio_mode_t mode;
        uint32_t periodSize;
        int16_t result;
    } cases[] = {
        {"both fit", 0x1, 3, 480, 20},
        {"one shared bit", 0xC, 3, 480, 20},
        {"no key", 0x1, 0, 480, 11},
        {"a key in another case", 0x1, 1, 480, 11},
        {"a key that the chain does not ask for", 0x2, 3, 480, 11},
        {"another device", 0x8, 3, 480, 10},
        {"another period", 0x1, 3, 960, 10},
    };
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    for (const auto& row : cases) {
        hal.adev.out_devices = row.device;
        out.period_size = row.periodSize;
        // The mode and the route change before one update, so the write below sees both at once.
        SetMode(row.mode);
        Out(OUT, {TARV_OP_UPDATE});
        EXPECT_THAT(Write(OUT), Each(row.result)) << row.what;
    }
}

TEST_F(ChainChoiceTest, AStreamGetsNoChainUntilItHasBeenRoutedSomewhere) {
    BootWith(PlayChain("increment") + DspChain("near"));
    hal.adev.out_devices = AUDIO_DEVICE_NONE;
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_THAT(TakeDsp(), IsEmpty());

    // The second pass goes back to no device at all, and the chain stays: being without a device
    // holds a chain back only before the first route.
    for (const audio_devices_t device : {AUDIO_DEVICE_OUT_SPEAKER, AUDIO_DEVICE_NONE}) {
        hal.adev.out_devices = device;
        Out(OUT, {TARV_OP_UPDATE});
        EXPECT_THAT(Write(OUT), Each(11)) << device;
    }
}

TEST_F(ChainChoiceTest, KeepsAChainWhileItFitsAndDestroysItBeforeBuildingTheNext) {
    BootWith(PlayChain("twice", "custom_key='call'") + PlayChain("increment"), KEYS);
    // Takes the notes of both modules as one list, so that their order relative to each other can
    // be checked.
    const auto modules = [] { return TakeNotesOf({"increment.", "twice."}); };
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Write(OUT);
    Write(OUT);
    // Two periods, but one build. The numbers after init are the capture and the playback devices:
    // 0 as no capture is open, 2 for the speaker.
    EXPECT_THAT(modules(), ElementsAre("increment.create", StartsWith("increment.init 0 2 "), "increment.process",
                                       "increment.process"));

    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    // No update comes in between: the write itself notices that the mode brought a key. The old
    // chain is gone before the new one is created, so the two never exist together.
    Write(OUT);
    EXPECT_THAT(modules(), ElementsAre("increment.deinit", "increment.destroy", "twice.create",
                                       StartsWith("twice.init"), "twice.process"));
    EXPECT_TRUE(Logged("I stream 13: del algo chain uid=1"));
    EXPECT_TRUE(Logged("I stream 13: create algo chain uid=0 for VoipScene ok"));
    Out(OUT, {TARV_OP_UPDATE});
    EXPECT_TRUE(Logged("I update out stream 13,algo scene=VoipScene,chain uid=0, chain descr=prepare_raw->fake_algo_"));

    activeScene = "";
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_THAT(modules(), ElementsAre("twice.deinit", "twice.destroy"));
}

TEST_F(ChainChoiceTest, DoesNotRetryAFailedBuildUntilTheStreamHasStopped) {
    BootWith(PlayChain("increment"));
    SetResult("increment.create", -1);
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(Write(OUT), Each(10));
    // Drops the failure set above, so a second attempt at building would succeed and give 11. The
    // 10 that follows proves that none was made.
    ForgetActions();
    EXPECT_THAT(Write(OUT), Each(10));
    EXPECT_EQ(CountLogged("E stream 13: create algo chain uid=0 for VoipScene fail"), 1);
    EXPECT_FALSE(Logged("for VoipScene ok"));

    Out(OUT, {TARV_OP_STOP, TARV_OP_START});
    EXPECT_THAT(Write(OUT), Each(11));
}

TEST_F(ChainChoiceTest, BuildsItsChainAgainForANewRateButNotForANewRoute) {
    const std::string rates = "16000,48000";
    BootWith(Chain("playback='true'", "left,right", "increment", rates) +
             Chain("playback='false'", "main", "twice", rates));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Write(OUT);
    const struct {
        uint32_t rate;
        audio_devices_t device;
        Lines builds;
    } steps[] = {
        {16000, AUDIO_DEVICE_OUT_SPEAKER, {"increment.create", "twice.create"}},
        {16000, AUDIO_DEVICE_OUT_EARPIECE, {}},
        {48000, AUDIO_DEVICE_OUT_EARPIECE, {"increment.create", "twice.create"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rate);
        // A period of 10 ms: 160 frames at 16000 Hz, 480 at 48000 Hz. The playback is stereo and
        // needs twice as many samples, the capture is mono.
        const uint32_t frames = step.rate / 100;
        out.sample_rate = in.sample_rate = step.rate;
        out.period_size = frames;
        hal.adev.out_devices = step.device;
        // Drops what earlier steps noted, so that the comparison below sees the builds of this
        // step alone. An empty list means that the old chains still ran.
        TakeNotes();
        Out(OUT, {TARV_OP_UPDATE});
        In(IN, {TARV_OP_UPDATE});
        EXPECT_THAT(Write(OUT, Samples(2 * frames, 10)), Each(11));
        EXPECT_THAT(Read(IN, Samples(frames, 10)), Each(20));
        EXPECT_EQ(TakeNotesOf({"increment.create", "twice.create"}), step.builds);
    }
}

TEST_F(ChainChoiceTest, AStereoStreamPassesAMonoChainUntouchedAndIsReportedOnce) {
    in.channel_mask = AUDIO_CHANNEL_IN_STEREO;
    BootWith(Chain("playback='true'", "left", "increment") + CaptureChain("twice", "main,ec"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    // Two periods, so that an error reported for each of them would be counted twice. A stereo
    // period has 480 * 2 * 2 = 1920 bytes, a chain of one channel takes 480 * 2 = 960.
    for (int period = 0; period < 2; ++period) {
        EXPECT_THAT(Write(OUT), Each(10));
        Samples captured(STEREO, 10);
        Samples echo(MONO);
        ReadInStreamData(IN, captured.data(), STEREO * sizeof(int16_t), echo.data(), MONO * sizeof(int16_t));
        EXPECT_THAT(captured, Each(10));
    }
    for (const std::string handle : {"13", "14"}) {
        EXPECT_EQ(
            CountLogged("E AlgoPrepare stream " + handle + ": the period has 1920 bytes, but the chain takes 960"), 1);
    }
    // The mismatch does not shut the chain out for good: a period of the right size still goes
    // through it.
    EXPECT_THAT(Write(OUT, Samples(MONO, 10)), Each(11));
}

// A chain whose host buffer holds one block for each channel.
std::string PlanarChain(const std::string& attributes, const std::string& map) {
    std::string chain = Chain(attributes, map, "mark_ports", "48000,22050,11025");
    const std::string interleaved = "interlaced='true'";
    // If Chain stopped writing this attribute, find would return npos and replace would throw, so
    // the test could not go on with an interleaved chain unnoticed.
    return chain.replace(chain.find(interleaved), interleaved.size(), "interlaced='false'");
}

// A block of `frames` samples for each channel: each channel's first `marked` samples have the mark of its port.
Samples Blocks(size_t frames, size_t marked, std::initializer_list<int16_t> marks) {
    Samples blocks;
    int16_t channel = 0;
    for (const int16_t mark : marks) {
        // Channels start from 1000, 2000 and so on, which keeps them apart. Blocks(221, 220, {1,
        // 100}) holds 220 times 1001, one 1000, 220 times 2100 and one 2000. marked must not
        // exceed frames, or the unsigned difference below wraps around.
        const auto host = static_cast<int16_t>(1000 * ++channel);
        blocks.insert(blocks.end(), marked, static_cast<int16_t>(host + mark));
        blocks.insert(blocks.end(), frames - marked, host);
    }
    return blocks;
}

// At 22050 Hz, 10 ms are 220.5 frames, and at 11025 Hz 110.25: the HAL's 221 and 111 frames choose the chain, whose
// ports hold 220 and 110. Each channel's block is as long as the host's, going in and coming back.
TEST_F(ChainChoiceTest, APlanarChainProcessesEachChannelByItsOwnPort) {
    BootWith(PlanarChain("playback='true'", "left,right") + PlanarChain("playback='false'", "main,top"));
    const struct {
        const char* what;
        uint32_t rate;
        uint32_t frames;
        size_t processed;
    } cases[] = {
        {"whole frames", 48000, 480, 480},
        {"221 frames for 220.5", 22050, 221, 220},
        {"111 frames for 110.25", 11025, 111, 110},
    };
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    TakeLog();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UpdatePlayback(row.rate, row.frames);
        // The ports add different marks, 1 and 100, so swapped ports or a block read from the
        // wrong offset would show. The last sample of a 221 or 111 frame block comes back as it
        // went in.
        EXPECT_EQ(Write(OUT, Blocks(row.frames, 0, {0, 0})), Blocks(row.frames, row.processed, {1, 100}));
    }
    // The sizes are bytes for each port: the 110 frames at 11025 Hz make 220. For the capture
    // below, 220 frames make 440.
    EXPECT_THAT(TakeLog(),
                AllOf(Contains("I stream 13, in ports=2,buf[0]=220,buf[1]=220"), Not(Contains(StartsWith("E ")))));

    // Set before the open, because opening a capture already prepares its chain for this rate and
    // period.
    in.sample_rate = in.config.rate = 22050;
    in.config.period_size = 221;
    OpenAndAwaitChain(IN);
    In(IN, {TARV_OP_START});
    EXPECT_EQ(Read(IN, Blocks(221, 0, {0, 0})), Blocks(221, 220, {1, 100}));
    EXPECT_THAT(TakeLog(),
                AllOf(Contains("I stream 14, in ports=2,buf[0]=440,buf[1]=440"), Not(Contains(StartsWith("E ")))));
}

// An excess of 1 to 3 bytes is passed over and the rest is processed: 442 bytes against a chain of
// 440 leave one sample as it was. With 444 bytes the excess is 4, and the whole period stays
// untouched and is reported.
TEST_F(ChainChoiceTest, APeriodPartOfAFrameLongerThanItsChainIsProcessedInTheFramesThatThePortsHold) {
    BootWith(PlayChain("increment") + Chain("playback='true'", "left", "increment", "22050") +
             Chain("playback='true'", "left", "increment", "11025") +
             Chain("playback='false'", "main,ec", "increment", "22050"));
    const struct {
        const char* what;
        uint32_t rate;
        uint32_t frames;
        size_t bytes;
        size_t processed;  // samples
        std::string error;
    } cases[] = {
        {"a byte more", 48000, 480, 1921, 960, ""},
        {"a sample more", 48000, 480, 1922, 960, ""},
        {"three bytes more", 48000, 480, 1923, 960, ""},
        {"221 frames for 220.5", 22050, 221, 442, 220, ""},
        {"111 frames for 110.25", 11025, 111, 222, 110, ""},
        {"222 frames for 220.5", 22050, 222, 444, 0,
         "E AlgoPrepare stream 13: the period has 444 bytes, but the chain takes 440"},
    };
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    TakeLog();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UpdatePlayback(row.rate, row.frames);
        // Rounds up so that an odd byte still has memory behind it: 1921 bytes need 961 samples.
        // The call is given the row's bytes, not the buffer's size.
        Samples period((row.bytes + 1) / sizeof(int16_t), 10);
        RefOutStream(OUT, TARV_OP_WRITE, period.data(), row.bytes);

        Samples expected(row.processed, 11);
        // What lies beyond the processed samples has to keep its 10.
        expected.resize(period.size(), 10);
        EXPECT_EQ(period, expected);
        Lines errors = TakeLog();
        std::erase_if(errors, [](const std::string& line) { return !line.starts_with("E "); });
        EXPECT_EQ(errors, row.error.empty() ? Lines() : Lines{row.error});
    }

    // A capture beside its echo reference, in the same way.
    in.sample_rate = in.config.rate = 22050;
    in.config.period_size = 221;
    OpenAndAwaitChain(IN);
    In(IN, {TARV_OP_START});
    Samples captured(221, 10);
    Samples echo(221, 20);
    ReadInStreamData(IN, captured.data(), 442, echo.data(), 442);
    Samples expected(220, 11);
    // The chain takes 220 of the 221 samples, so the last one is unchanged. The echo reference is
    // input only and keeps its 20.
    expected.push_back(10);
    EXPECT_EQ(captured, expected);
    EXPECT_THAT(echo, Each(20));
}

TEST_F(ChainChoiceTest, TellsEachChainTheDevicesOfBothDirections) {
    BootWith(PlayChain("increment") + CaptureChain("twice"));
    const std::string mic = std::to_string(AUDIO_DEVICE_IN_BUILTIN_MIC);
    const std::string backMic = std::to_string(AUDIO_DEVICE_IN_BACK_MIC);
    const auto told = [] { return TakeNotesOf({"increment.refresh", "twice.refresh", "twice.init"}); };
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Write(OUT);
    OpenAndAwaitChain(IN);
    In(IN, {TARV_OP_START});
    // The numbers are the capture device, then the playback devices. The capture's chain learns
    // both when it is built at the open; the playback's chain, built before there was a capture,
    // hears of the microphone through a refresh.
    EXPECT_THAT(told(),
                ElementsAre(StartsWith("twice.init " + mic + " 2 "), "increment.refresh_devices " + mic + " 2"));

    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    Out(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
    // The direction that is updated comes first: here playback then capture, below the other way
    // round.
    EXPECT_THAT(told(), ElementsAre("increment.refresh_devices " + mic + " 1", "twice.refresh_devices " + mic + " 1"));

    in.device = AUDIO_DEVICE_IN_BACK_MIC;
    In(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
    EXPECT_THAT(told(),
                ElementsAre("twice.refresh_devices " + backMic + " 1", "increment.refresh_devices " + backMic + " 1"));
}

TEST_F(ChainChoiceTest, OffersSettingsToPreparedCaptureChainsButAsksOnlyRunningOnes) {
    BootWith(PlayChain("increment") + CaptureChain("twice"));
    Out(OUT, {TARV_OP_OPEN});
    Write(OUT);
    OpenAndAwaitChain(IN);
    Set("level=3");
    // The capture is open but not started, yet its chain receives the setting, before the
    // playback's.
    EXPECT_THAT(TakeNotesOf({"increment.set", "twice.set"}),
                ElementsAre("twice.set_parameters level=3", "increment.set_parameters level=3"));
    EXPECT_EQ(Ask("increment;twice"), "increment");

    In(IN, {TARV_OP_START});
    // Both run now, and the capture is asked first. Keys that it does not answer still reach the
    // playback, as the next line shows.
    EXPECT_EQ(Ask("increment;twice"), "twice");
    EXPECT_EQ(Ask("increment"), "increment");
    EXPECT_EQ(Ask("level"), "");
}

TEST_F(ChainChoiceTest, SwitchesTheDspOnlyWhenTheMatchChanges) {
    BootWith(DspChain("idle", "playback='false'") + DspChain("near", "playback='true' devices='0x1'") +
                 DspChain("far", "playback='true' custom_key='call'"),
             KEYS);
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    // The speaker is 0x2, so "near" with its 0x1 does not fit, and the mode's key chooses "far".
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_FAR));
    In(IN, {TARV_OP_OPEN, TARV_OP_START});
    Read(IN);
    Write(OUT);
    EXPECT_THAT(TakeDsp(), IsEmpty());

    SetMode(AUDIO_MODE_NORMAL);
    Write(OUT);
    Write(OUT);
    // Without the key no playback chain fits, which sends the DSP to idle. The second write finds
    // the same match and sends nothing.
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_IDLE));

    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Write(OUT);
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    Out(OUT, {TARV_OP_UPDATE});
    Write(OUT);
    // On the earpiece both playback chains fit, and "near" wins because it stands earlier in the
    // configuration.
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_FAR, DSP_NEAR));

    activeScene = "";
    Write(OUT);
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_IDLE));
}

TEST_F(ChainChoiceTest, AsksTheDspWithItsScenesPriority) {
    hal.AddOutput(OTHER_OUT);
    Boot("<Scenes>" + Scene("VoipScene", DspChain("near"), 1) + Scene("RecordScene", DspChain("far"), 2) + "</Scenes>" +
         DspModes());
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    // Changed after the first stream has started, so that the two streams ask from different
    // scenes.
    activeScene = "RecordScene";
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
    // Priority 1 wins over 2, so the second stream's request changes nothing yet. Each allows the
    // same mode to be sent more than once. The waiting request takes effect when the first stream
    // stops.
    EXPECT_THAT(TakeDsp(), Each(DSP_NEAR));

    Out(OUT, {TARV_OP_STOP});
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_FAR));
}

TEST_F(ChainChoiceTest, WithdrawsItsDspRequestHoweverItEnds) {
    BootWith(DspChain("near"));
    // An open ends a running stream as well, by replacing it. It leaves a stream standing by,
    // which is why the start after the loop needs no open.
    for (const int op : {TARV_OP_STOP, TARV_OP_CLOSE, TARV_OP_OPEN}) {
        Out(OUT, {TARV_OP_OPEN, TARV_OP_START, op});
        EXPECT_THAT(TakeDsp(), ElementsAre(DSP_NEAR, DSP_IDLE)) << op;
    }
    Out(OUT, {TARV_OP_START});
    DeInitTarvAudio();
    EXPECT_THAT(TakeDsp(), ElementsAre(DSP_NEAR, DSP_IDLE));
}

}  // namespace
}  // namespace tarv::test
