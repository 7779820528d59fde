/*
 * Drives the playback, capture and voice dispatchers with operation codes and checks what reaches
 * the scene detection plugin, the streams' chains, the scenes and the speaker amplifier. Fake
 * plugins leave notes of the calls they get, and taking the notes removes them, so each check sees
 * only what happened since the one before. A phone has to be booted, with its plugins and
 * configuration in place, before its events are sent. The later tests look at which chains a
 * stream is given, and at a detection plugin that is late, refuses or lacks functions.
 */
#include "host/asd_adapter.h"
#include "host/tarv_interface.h"
#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

class DispatchersTest : public StreamRig {
protected:
    // Installed in the constructor, so that it is in place before a test's first Boot looks for
    // it.
    DispatchersTest() { InstallPlugin("fake_tarvasd"); }

    // One list over all sources keeps their calls in the order in which they happened, which is
    // what these tests compare.
    static Lines Told() { return TakeNotesOf({"asd.", "VoipScene.", "SmartpaDevice ", "increment.destroy"}); }
};

TEST_F(DispatchersTest, APlaybackEventReachesDetectionStreamAndScenesInItsOwnOrder) {
    BootWith(PlayChain("increment"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(Told(), ElementsAre("asd.start 4 2 16", "SmartpaDevice force_on 0", "VoipScene.start 0 13"));
    EXPECT_THAT(Write(OUT), Each(11));
    // Detection gets the 10 that was written, before the chain makes it 11. On capture it is the
    // other way round and gets the 11.
    EXPECT_THAT(Told(), ElementsAre("asd.control 4 8 1920 10"));
    Out(OUT, {TARV_OP_PRE_ROUTE});
    EXPECT_THAT(Told(), ElementsAre("VoipScene.stop 0 13", "SmartpaDevice try_off 0", "asd.set_output_device 2"));
    Out(OUT, {TARV_OP_POST_ROUTE});
    EXPECT_THAT(Told(), ElementsAre("SmartpaDevice none 0", "VoipScene.update 0 13"));
    Out(OUT, {TARV_OP_STOP, TARV_OP_CLOSE});
    EXPECT_THAT(Told(),
                ElementsAre("asd.control 4 9", "increment.destroy", "SmartpaDevice none 0", "VoipScene.stop 0 13"));

    // The first stream's notes were taken above, so an "asd." note here could come only from this
    // second output.
    hal.AddVoipOutput(OTHER_OUT);
    Out(OTHER_OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(TakeNotes("asd."), IsEmpty()) << "only the primary output starts scene detection";
}

TEST_F(DispatchersTest, ACaptureEventReachesStreamScenesAndDetectionInItsOwnOrder) {
    BootWith(CaptureChain("increment"));
    OpenAndAwaitChain(IN);
    In(IN, {TARV_OP_START});
    EXPECT_THAT(Told(), ElementsAre("VoipScene.start 0 14", "asd.start 5 1 16"));
    Read(IN);
    EXPECT_THAT(Told(), ElementsAre("asd.control 5 8 960 11"));
    In(IN, {TARV_OP_UPDATE, TARV_OP_POST_ROUTE});
    EXPECT_THAT(Told(), ElementsAre("VoipScene.update 0 14", "VoipScene.update 0 14"));
    // Detection started last and stops first, and the scene, which started first, stops last.
    In(IN, {TARV_OP_STOP, TARV_OP_CLOSE});
    EXPECT_THAT(Told(), ElementsAre("asd.control 5 9", "increment.destroy", "VoipScene.stop 0 14"));
}

TEST_F(DispatchersTest, AVoiceEventReachesTheScenesOnlyWhenASessionStartsOrStops) {
    Boot();
    SetMode(AUDIO_MODE_IN_CALL);
    EXPECT_THAT(Told(), ElementsAre("asd.set_mode 2", "SmartpaDevice update_pa_algo 0"));
    // The update adds a single amplifier note and no scene call, which makes five notes for the
    // three codes.
    for (const int op : {TARV_OP_START, TARV_OP_UPDATE, TARV_OP_STOP}) {
        Voice(op);
    }
    EXPECT_THAT(Told(), ElementsAre("SmartpaDevice force_on 0", "VoipScene.start 1 0", "SmartpaDevice none 0",
                                    "SmartpaDevice none 0", "VoipScene.stop 1 0"));
}

TEST_F(DispatchersTest, IgnoresForeignCodesAndDataThatIsMissingOrOfTheWrongSize) {
    BootWith(PlayChain("increment"));
    Out(OUT, {TARV_OP_OPEN});
    EarlyOpen(IN, AUDIO_CHANNEL_IN_MONO);
    // Opening the streams leaves notes and log lines of its own; they are dropped here so that the
    // final checks can demand complete silence.
    TakeNotes();
    TakeLog();

    char data[32] = {};
    // The data is valid, so the code alone must cause the refusal. The lists differ by dispatcher
    // because each knows other codes.
    for (const int op : {-1, 0, 4, 5, 13}) {
        RefOutStream(OUT, op, data, sizeof(TarvEarlyOpenRecord));
    }
    for (const int op : {-1, 3, 4, 7, 9, 13}) {
        RefInStream(IN, op, data, sizeof data);
    }
    for (const int op : {-1, 0, 1, 4, 5, 6, 7, 12, 13}) {
        Voice(op);
    }
    // A session's start and stop need their data and its right size: 8 bytes are too many, and a
    // null pointer is refused whatever the size says.
    for (const int op : {TARV_OP_START, TARV_OP_STOP}) {
        RefTarvVoice(op, data, 8);
        RefTarvVoice(op, nullptr, 4);
    }
    for (const int op : {TARV_OP_EARLY_OPEN, TARV_OP_READ, TARV_OP_TRACE_POINT, TARV_OP_WRITE}) {
        RefInStream(IN, op, nullptr, 28);
        RefOutStream(OUT, op, nullptr, 28);
    }
    // One byte below and one above the 28 of the record, so neither a shorter nor a longer one may
    // pass.
    RefInStream(IN, TARV_OP_EARLY_OPEN, data, 27);
    RefInStream(IN, TARV_OP_EARLY_OPEN, data, 29);
    RefInStream(IN, TARV_OP_READ, data, 0);
    RefOutStream(OUT, TARV_OP_WRITE, data, 0);
    // Each call spoils one of the four arguments and leaves the other three usable.
    ReadInStreamData(IN, nullptr, 2, data, 2);
    ReadInStreamData(IN, data, 0, data, 2);
    ReadInStreamData(IN, data, 2, nullptr, 2);
    ReadInStreamData(IN, data, 2, data, 0);

    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(DispatchersTest, EveryDispatcherFollowsTheSwitchesWhateverTheCode) {
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    // An unknown handle and a code that asks for nothing leave the re-reading of the switches as
    // the only work to be seen.
    const std::function<void()> calls[] = {[] { Out(UNKNOWN, {TARV_OP_NONE}); }, [] { In(UNKNOWN, {TARV_OP_NONE}); },
                                           [] { Voice(TARV_OP_NONE); }};
    for (const auto& call : calls) {
        // Going from "true" to "false" within each dispatcher makes every call change both
        // switches, so a dispatcher that doesn't read them fails.
        for (const std::string value : {"true", "false"}) {
            MiscHelps::PropertySetValue(TarvLog::DEBUG_PROPERTY, value);
            SetDumpProperty(value);
            call();
            EXPECT_EQ(TarvLog::GetDebug(), value == "true");
            EXPECT_THAT(TakeLog(), Contains(value == "true" ? "I dump start" : "I dump stop"));
        }
    }
}

TEST_F(DispatchersTest, AStreamGetsItsScenesChainsAndThenTheCommonOnes) {
    // Chains are numbered over the whole configuration: "twice" in CommonScene is 0 and
    // "increment" in VoipScene is 1. The expected order 1, 0 therefore puts the stream's own scene
    // before the common one, against the order in the file.
    Boot("<Scenes>" + Scene("CommonScene", PlayChain("twice") + DspChain("far"), 9) +
             Scene("VoipScene", PlayChain("increment") + DspChain("near"), 3) + "</Scenes>",
         "<expression name='a' value='audio_out_devices=2' out_device='any' custom_key='speaker'/>"
         "<expression name='b' value='audio_out_devices=0' out_device='any' custom_key='anywhere'/>");
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    TarvStream::SceneInfo info = GetOutActiveSceneInfo(OUT);
    EXPECT_EQ(info.name, "VoipScene");
    EXPECT_EQ(info.priority, 3);
    EXPECT_THAT(std::vector(info.algoChains.begin(), info.algoChains.end()), ElementsAre(1, 0));
    EXPECT_THAT(std::vector(info.dspAlgoChains.begin(), info.dspAlgoChains.end()), ElementsAre(1, 0));
    EXPECT_EQ(info.customKey, "anywhere");

    // With no scene active the common one steps in with its own priority, and its chain is listed
    // once.
    activeScene = "";
    info = GetOutActiveSceneInfo(OUT);
    EXPECT_EQ(info.name, "CommonScene");
    EXPECT_EQ(info.priority, 9);
    EXPECT_THAT(std::vector(info.algoChains.begin(), info.algoChains.end()), ElementsAre(0));

    DeInitTarvAudio();
    // A common scene without chains isn't reported at all: the name is empty and the priority 0,
    // not its 9.
    Boot("<Scenes>" + Scene("CommonScene", "", 9) + "</Scenes>");
    info = GetOutActiveSceneInfo(OUT);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.priority, 0);
}

TEST_F(DispatchersTest, ACaptureChainIsChosenByTheKeyOfTheInputExpressions) {
    // The two chains differ only in key and algorithm. The first expression names an output device
    // and must not give a capture its key, so "increment" has to be chosen and "twice" never
    // created.
    BootWith(Chain("playback='false' custom_key='out'", "main", "twice") +
                 Chain("playback='false' custom_key='in'", "main", "increment"),
             "<expression name='a' value='mode=0' out_device='any' custom_key='out'/>"
             "<expression name='b' value='audio_in_devices=0' in_device='any' custom_key='in'/>");
    OpenAndAwaitChain(IN);
    EXPECT_THAT(Read(IN), Each(11));
    EXPECT_THAT(TakeNotesOf({"increment.create", "twice."}), ElementsAre("increment.create"));
}

using SceneDetectionTest = StreamRig;

TEST_F(SceneDetectionTest, IsToldTheBitsOfPlainPcmAndNothingOfOtherFormats) {
    InstallPlugin("fake_tarvasd");
    Boot();
    // Nine formats give seven notes: 0 to 6 are passed on as 0, 16, 8, 32, 32, 32 and 24 bits,
    // while 7 and 0x0D000000 start nothing.
    for (const audio_format_t format : {0, 1, 2, 3, 4, 5, 6, 7, 0x0D000000}) {
        AsdAdapter::Instance()->Start(ASD_TYPE_CAPTURE, 2, format);
    }
    EXPECT_THAT(TakeNotes(), ElementsAre("asd.start 5 2 0", "asd.start 5 2 16", "asd.start 5 2 8", "asd.start 5 2 32",
                                         "asd.start 5 2 32", "asd.start 5 2 32", "asd.start 5 2 24"));
}

// The fixture installs no plugin here, so the first Boot fails to load one. That failure must not
// be remembered, as the second Boot has to find the plugin.
TEST_F(SceneDetectionTest, AMissingPluginIsLookedForAgainAndItsRefusalsAreLogged) {
    Boot();
    EXPECT_TRUE(Logged("E dlopen failed error is libTarvAsd.so"));
    DeInitTarvAudio();
    InstallPlugin("fake_tarvasd");
    Boot();
    EXPECT_TRUE(Logged("I asd init success"));

    SetResult("asd.set_parameters", -5);
    Set("a=1");
    EXPECT_TRUE(Logged("E asd set parameters fail ret=-5"));
}

TEST_F(SceneDetectionTest, AnIncompletePluginIsGivenUpForGood) {
    InstallPlugin("incomplete_tarvasd");
    Boot();
    DeInitTarvAudio();
    BootWith(PlayChain("increment"));
    // Two boots but one error: unlike a missing library, one that lacks a function is not tried
    // again.
    EXPECT_EQ(CountLogged("E dlsym func fail"), 1);

    // These events would reach the detection plugin if there were one. Without it they must pass
    // quietly, and the playback chain still has to turn 10 into 11.
    SetMode(AUDIO_MODE_IN_CALL);
    Set("a=1");
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_PRE_ROUTE, TARV_OP_STOP});
    EXPECT_THAT(Write(OUT), Each(11));
}

}  // namespace
}  // namespace tarv::test
