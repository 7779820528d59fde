/*
 * Tests how scenes are made from the configuration, told of events, ranked against each other,
 * given their chains and dropped at shutdown. Most cases build a configuration from string
 * helpers, boot, drive streams, modes or settings, and then compare the notes and log lines left
 * behind. Listener is a scene of the tests' own that records what reaches it. Taking notes or log
 * lines empties them, so each expectation covers what happened since the last one. Rows that share
 * a test shut the library down before the next start.
 */
#include "scene/scene_fixture.h"
#include "scene/tarv_scene.h"

namespace tarv::test {
namespace {

using SceneEngineTest = SceneTest;
using VeskScenesTest = LibraryTest;

constexpr int STREAM = 5;

// Notes every event, and answers the key that is its name as well as "anyone".
class Listener : public TarvScene {
public:
    static void Register(const std::string& name) {
        // The maker is called later, when Boot creates the scenes, so it holds its own copy of the
        // name.
        RegisterClassFunc(
            name, [name] { return std::make_unique<Listener>(name); }, false);
    }

    explicit Listener(std::string name) : name(std::move(name)) {}
    // A test that arranges a nonzero result for "<name>.init" makes this scene decline, and it is
    // then dropped.
    int Init() override { return ResultOf(name + ".init"); }
    void Start(TriggerSrc src, int handle) override { Note("event", name, "start", src, handle); }
    void Stop(TriggerSrc src, int handle) override { Note("event", name, "stop", src, handle); }
    void Update(TriggerSrc src, int handle) override { Note("event", name, "update", src, handle); }
    void SetParameters(const StrParams& kv) override { Note("event", name, kv.GetCptr()); }
    // An empty string means no answer, so the question goes on to the next scene: asked for "Z", A
    // returns nothing and Z replies.
    std::string GetParameters(const StrParams& keys) override {
        return keys.Has(name) || keys.Has("anyone") ? name : "";
    }

private:
    std::string name;
};

// Of the `known` scenes only, so that a product may add its own.
Lines Created(const Lines& log, const Lines& known) {
    constexpr std::string_view PREFIX = "I create tarv scene ";
    Lines names;
    for (const std::string& line : log) {
        // The prefix is tested first because substr throws when the line is shorter than the
        // prefix. Names keep the order of the log, which lets callers check the order of creation.
        if (line.starts_with(PREFIX) && std::ranges::count(known, line.substr(PREFIX.size())) != 0) {
            names.push_back(line.substr(PREFIX.size()));
        }
    }
    return names;
}

TEST_F(SceneEngineTest, MakesTheOptionalScenesOnlyWhereTheConfigurationNamesThem) {
    Boot();
    Lines usual = AllScenes();
    for (const std::string name : {"AudioLoopScene", "UltraProximityScene", "VoipRxScene"}) {
        EXPECT_TRUE(Logged("I tarv scene " + name + " is disabled"));
        std::erase(usual, name);
    }
    // Also made only when named, but kept out of the loop above, which expects a "disabled" line
    // for each name.
    std::erase(usual, "SoundBoostScene");
    EXPECT_EQ(Created(TakeLog(), AllScenes()), usual);

    DeInitTarvAudio();
    Boot(Scenes(Scene("VoipRxScene", 1) + Scene("UltraProximityScene", 2) + Scene("AudioLoopScene", 3) +
                Scene("SoundBoostScene", 4, "<Configs><LoopStream" + LOOP_PCMS + "/></Configs>")));
    EXPECT_EQ(Created(TakeLog(), AllScenes()), AllScenes());
}

TEST_F(SceneEngineTest, TellsEverySceneInNameOrderAndTakesTheFirstAnswer) {
    // Registered, and below given priorities, in an order other than that of the names, so that
    // only sorting by name can put A before Z in the notes.
    for (const char* name : {"Z", "Declining", "A"}) {
        Listener::Register(name);
    }
    // The configuration does not name this one, and start-up has to get through with a maker that
    // gives no scene.
    TarvScene::RegisterClassFunc(
        "Null", [] { return nullptr; }, false);
    SetResult("Declining.init", 1);
    Boot(Scenes(Scene("Z", 1) + Scene("Declining", 2) + Scene("A", 3)));
    EXPECT_TRUE(Logged("E invalid scene name Declining"));

    hal.AddOutput(STREAM);
    Out(STREAM, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_UPDATE});
    Voice(TARV_OP_START);
    Voice(TARV_OP_STOP);
    Set("k=v");
    // The first number is the trigger, 0 for a stream and 1 for the voice call, and the second is
    // the handle. Opening the stream tells the scenes nothing.
    EXPECT_EQ(TakeNotes("event"), (Lines{"event A start 0 5", "event Z start 0 5", "event A update 0 5",
                                         "event Z update 0 5", "event A start 1 0", "event Z start 1 0",
                                         "event A stop 1 0", "event Z stop 1 0", "event A k=v", "event Z k=v"}));
    EXPECT_EQ(Ask("anyone"), "A");
    EXPECT_EQ(Ask("Z"), "Z");
    EXPECT_EQ(Ask("Declining"), "");
}

TEST_F(SceneEngineTest, ChoosesTheActiveSceneByPriorityAndThenByName) {
    // The lowest number wins, and -1 is allowed. A scene without a listing ranks between 65534 and
    // 65536: VoiceCallScene at 65534 beats the unlisted ones, while MmiScene at 65536 falls behind
    // RideModeScene. Equal numbers go by name, so RideModeScene wins at 5 although it is listed
    // second. A repeated listing overrides the earlier number, so MmiScene counts as 9, not 1, and
    // loses to 5. RecordScene has the best number in its row but is not active, so it cannot win.
    const struct {
        std::string scenes;
        std::string winner;
    } cases[] = {
        {"", "MmiScene"},
        {Scene("VoiceCallScene", 65534), "VoiceCallScene"},
        {Scene("MmiScene", 65536), "RideModeScene"},
        {Scene("MmiScene", 10) + Scene("VoiceCallScene", 5) + Scene("RecordScene", 1), "VoiceCallScene"},
        {Scene("VoiceCallScene", 5) + Scene("RideModeScene", -1), "RideModeScene"},
        {Scene("VoiceCallScene", 5) + Scene("RideModeScene", 5), "RideModeScene"},
        {Scene("MmiScene", 1) + Scene("VoiceCallScene", 5) + Scene("MmiScene", 9), "VoiceCallScene"},
    };
    for (const auto& row : cases) {
        Boot(Scenes(row.scenes));
        EXPECT_EQ(ActiveScene(STREAM), "") << row.scenes;
        SetMode(AUDIO_MODE_IN_CALL);
        Set("INCALL_MUSIC_Enable=true;SmartPA_calib=start");
        EXPECT_EQ(ActiveScene(STREAM), row.winner) << row.scenes;
        DeInitTarvAudio();
    }
}

TEST_F(SceneEngineTest, OffersAStreamTheChainsOfEveryListingOfItsSceneBeforeTheCommonOnes) {
    const std::string algo = "DspPszAlgo";
    // Both listings of RideModeScene have a chain for "call". The earlier one must be used, so
    // mode 4 has to send 2 and never the 4 of "hidden". Mode 3 reaches the second listing and
    // sends 3, and mode 0 fits neither rule, which leaves the common chain and 1.
    Boot(Scenes(Scene("CommonScene", 9, DspChain("", algo, "common")) +
                Scene("RideModeScene", 1, DspChain("call", algo, "first")) +
                Scene("RideModeScene", 1, DspChain("call", algo, "hidden") + DspChain("chat", algo, "second"))) +
             "<VirtualDsp><DspPszAlgo>" + DspMode("common", 1) + DspMode("first", 2) + DspMode("second", 3) +
             DspMode("hidden", 4) + "</DspPszAlgo></VirtualDsp>",
         Rule("mode=4", "call") + Rule("mode=3", "chat"));
    hal.AddOutput(STREAM);
    Out(STREAM, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_EQ(TakeNotes("dsp"), Lines{"dsp 1 01000000"});

    Set("INCALL_MUSIC_Enable=true");
    std::vector<int16_t> period(2 * FakeHal::PERIOD_FRAMES);
    for (const audio_mode_t mode : {4, 3, 0}) {
        SetMode(mode);
        // The chain is chosen anew while the stream runs: a write after each change of mode is
        // enough, without a stop and start.
        RefOutStream(STREAM, TARV_OP_WRITE, period.data(), period.size() * sizeof(int16_t));
    }
    EXPECT_EQ(TakeNotes("dsp"), (Lines{"dsp 1 02000000", "dsp 1 03000000", "dsp 1 01000000"}));
}

TEST_F(SceneEngineTest, RefusesABrokenScenesSection) {
    const struct {
        std::string scene;
        std::string error;
    } cases[] = {
        {"<Scene priority='1'/>", "E get scene name fail"},
        {"<Scene name='SosScene'/>", "E get scene SosScene priority fail"},
        {"<Scene name='SosScene' priority='high'/>", "E get scene SosScene priority fail"},
        {Scene("SosScene", 1, "<AlgoChain/>"), "E parse algo chain for SosScene fail"},
        {Scene("SosScene", 1, "<DspAlgoChain playback='true'/>"), "E parse dsp algo chain for SosScene fail"},
    };
    for (const auto& row : cases) {
        WriteConfig(Scenes(row.scene) + "<expressions/>");
        EXPECT_EQ(InitTarvAudio(&hal.info), -1) << row.scene;
        const Lines errors = Starting("E ", TakeLog());
        // The iterators below step back three from the end, which needs at least three errors. The
        // very last one is left out of the comparison.
        ASSERT_GE(errors.size(), 3U) << row.scene;
        EXPECT_THAT(Lines(errors.end() - 3, errors.end() - 1), ElementsAre(row.error, "E parse scene fail"));
        // A failed start does not undo itself, so each row needs the shutdown below before the
        // next one starts.
        EXPECT_EQ(Ask("ASR_AEC"), "OFF") << "the scenes that were made stay";
        DeInitTarvAudio();
    }
}

TEST_F(SceneEngineTest, NamesTheSceneTheChainAndTheStepOfABrokenStep) {
    // Each chain starts with a valid step, so the one passed in is Algo 2. Steps and chains are
    // counted from one, and chains within their own scene: the chain of SosScene does not make the
    // broken one number 3.
    const auto chain = [](const std::string& step) {
        return "<AlgoChain playback='true' interlaced='true'><channels map='left'/><format bit_width='16' "
               "frame_tms='10' sample_rate='48000'/><Algo class='AlgoPrepare' name='prepare' module=''/>" +
               step + "</AlgoChain>";
    };
    WriteConfig(
        Scenes(Scene("SosScene", 1, chain("")) +
               Scene("LvmScene", 2,
                     chain("") +
                         chain("<Algo class='AlgoLib' name='a' module='m'><channels dri='in' map='left'/></Algo>"))) +
        "<expressions/>");
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    EXPECT_THAT(Starting("E in ", TakeLog()), ElementsAre("E in channels of Algo 2 of AlgoChain 2 of scene LvmScene"));
}

TEST_F(SceneEngineTest, FindsASceneSettingInALaterListing) {
    // The first listing has no settings at all, so looking there and stopping would miss the
    // switch.
    Boot(Scenes(Scene("SoundEnhanceScene", 1) +
                Scene("SoundEnhanceScene", 1, "<Configs><enhanceSwitch enhanceEnable='true'/></Configs>")));
    Play({{"hearing_aid_switch_set=1", {"dsp 1 62df000001000000"}}});
}

TEST_F(SceneEngineTest, ForgetsScenesWordsAndGroupsAtShutdown) {
    Boot(Scenes(Scene("AudioLoopScene", 1)), Rule("audio_loop=0", "old"));
    Set("ASR_AEC=ON;INCALL_MUSIC_Enable=true");
    DeInitTarvAudio();
    EXPECT_EQ(GetExprGroupName(0), nullptr);
    EXPECT_EQ(OutKey(0), "");
    EXPECT_EQ(ActiveScene(STREAM), "");
    EXPECT_EQ(Ask("ASR_AEC"), "");

    // The same rule was accepted at the first start. Now AudioLoopScene is not named, so nothing
    // provides the word audio_loop and the rule is refused. ASR_AEC was ON before the shutdown and
    // has to be back at OFF.
    WriteConfig("<expressions>" + Rule("audio_loop=0", "old") + "</expressions>");
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    EXPECT_TRUE(Logged("E invalid factor key audio_loop"));
    EXPECT_EQ(Ask("ASR_AEC"), "OFF");
}

TEST_F(VeskScenesTest, RunWithoutLoopStreamsOrPcms) {
    // AudioLoopScene has no loop stream configured, which is logged as an error once. Failures of
    // the karaoke streams are logged only as information, and neither may stop the start.
    Boot(
        "<Scenes><Scene name='AudioLoopScene' priority='1'/><Scene name='KaraokeScene' priority='2'><Configs>"
        "<LoopStreamUsbTxRx" +
        LOOP_PCMS + "/></Configs></Scene></Scenes>");
    EXPECT_EQ(CountLogged("E create loop stream fail"), 1);
    EXPECT_TRUE(Logged("I create karaoke loop stream usb tx->usb rx fail"));
    EXPECT_TRUE(Logged("I create karaoke loop stream handset mic->usb rx fail"));

    hal.AddInput(STREAM).flags = AUDIO_INPUT_FLAG_FAST;
    In(STREAM, {TARV_OP_OPEN, TARV_OP_START});
    // One call carries all the settings, and the commands must still go out, in exactly this
    // order, without a working loop stream.
    Set("Karaoke_enable=enable;mmi_test=on;audioloop=mainmic_speaker;input_mute=true");
    EXPECT_EQ(TakeDsp(), (Lines{"async c00c4170 08df010081000000", "async c00c4170 08df010000000080",
                                "async c00c4170 08df010000c60000", "async c00c4170 08df010000008000",
                                "async c00c4170 98dd000003000000", "async c00c4170 0cdf01000000000000000000"}));
}

}  // namespace
}  // namespace tarv::test
