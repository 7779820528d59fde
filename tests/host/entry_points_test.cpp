/*
 * Calls the library's plain entry points the way a host does and compares their answers with what
 * reached the fakes behind them. A test first writes the configuration, device tree nodes or
 * plugins it needs, because initialisation reads them, then boots through the StreamRig fixture
 * and calls the function. The fakes put their calls in a journal that the TakeNotes family reads
 * and empties, so a test often drains it before the step it is about. Log lines serve as a second
 * witness. DeInitTarvAudio ends one life of the library, and several tests start another to see
 * what survives it.
 */
#include "stream/stream_rig.h"

namespace tarv::test {
namespace {

using ::testing::Pair;

using EntryPointsTest = StreamRig;

// Three expressions stand outside a group and one in "extra". Output device 1 picks 'a' and gives
// 2, the speaker; device 2 fails 'a' and falls to 'b', which gives 4 and has no custom key.
constexpr const char* ROUTES =
    "<expression name='a' value='audio_out_devices=1' out_device='AUDIO_DEVICE_OUT_SPEAKER' custom_key='sixsix'/>"
    "<expression name='b' value='mode=0' out_device='AUDIO_DEVICE_OUT_WIRED_HEADSET'/>"
    "<expression name='c' value='mode=0' in_device='AUDIO_DEVICE_IN_BACK_MIC' custom_key='back'/>"
    "<ExpressionGroup name='extra'><expression name='d' value='mode=0' out_device='AUDIO_DEVICE_OUT_EARPIECE' "
    "in_device='AUDIO_DEVICE_IN_BUILTIN_MIC' custom_key='more'/></ExpressionGroup>";

// A second call without a shutdown answers 0 but gets no further than the platform. After a
// shutdown the devices and scenes are made again, while no second asd.open is noted.
TEST_F(EntryPointsTest, MakesDevicesThenScenesThenSceneDetectionOncePerInitialisation) {
    InstallPlugin("fake_tarvasd");
    WriteConfig("<expressions/>");
    // Taking the notes empties the journal, so each run of this lambda lists the steps of its own
    // initialisation.
    const auto steps = [this] {
        EXPECT_EQ(InitTarvAudio(&hal.info), 0);
        return TakeNotesOf({"platform.init", "SmartpaDevice.init", "VoipScene.init", "asd.open"});
    };
    EXPECT_THAT(steps(), ElementsAre("platform.init", "SmartpaDevice.init", "VoipScene.init", "asd.open"));
    EXPECT_THAT(steps(), ElementsAre("platform.init"));
    EXPECT_EQ(CountLogged("I tarv audio init ok"), 1);
    EXPECT_EQ(CountLogged("I tarv audio has init"), 1);

    DeInitTarvAudio();
    EXPECT_THAT(steps(), ElementsAre("platform.init", "SmartpaDevice.init", "VoipScene.init"));
}

TEST_F(EntryPointsTest, TheDetailLogCoversTheInitialisationWhenItIsOnFromBoot) {
    // The property has to be in place before the boot, since the lines expected below are written
    // during it.
    WriteFile("/etc/properties", "vendor.tarv.audio.debug=true\n");
    BootWith(PlayChain("increment"), ROUTES);
    for (const char* line :
         {"I to parse algo config for scene VoipScene", "I AlgoChainConfig-0", "I b:mode=0;in=-1;out=4"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

// No configuration exists at first, so making the scenes fails. That result is kept: writing the
// configuration afterwards changes nothing until DeInitTarvAudio clears it.
TEST_F(EntryPointsTest, AFailedInitialisationIsAnsweredAgainUntilShutdown) {
    InstallPlugin("fake_tarvasd");
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    EXPECT_TRUE(Logged("E init tarv scenes fail ret is -1"));
    WriteConfig("<expressions/>");
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    // One VoipScene.init for two calls shows that the second answered from the kept result, and
    // the absence of asd notes that detection is not reached after a failure of the scenes.
    EXPECT_THAT(TakeNotesOf({"VoipScene.init", "asd."}), ElementsAre("VoipScene.init"));

    DeInitTarvAudio();
    EXPECT_EQ(InitTarvAudio(&hal.info), 0);
    EXPECT_EQ(InitTarvAudio(&hal.info), 0);
}

// Unlike a failure of the scenes, a platform failure is not kept, so the next boot succeeds with
// no shutdown in between. The platform's own code, 7, comes out as -1.
TEST_F(EntryPointsTest, APlatformThatFailsMayBeTriedAgain) {
    SetResult("platform.init", 7);
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    EXPECT_THAT(TakeNotes(), ElementsAre("platform.init"));

    ForgetActions();
    Boot();
    EXPECT_TRUE(IsSceneActive(OUT, "VoipScene"));
}

TEST_F(EntryPointsTest, ShutsDownCaptureThenPlaybackThenDevicesAndAnswersNothingAfterwards) {
    BootWith(PlayChain("increment") + CaptureChain("twice"), ROUTES);
    Out(OUT, {TARV_OP_OPEN});
    Write(OUT);
    OpenAndAwaitChain(IN);
    // Drops the notes of booting and of loading both chains, leaving those of the shutdown for the
    // check below.
    TakeNotes();
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotesOf({"increment.destroy", "twice.destroy", "SmartpaDevice"}),
                ElementsAre("twice.destroy", "increment.destroy", "SmartpaDevice none 0"));

    // After the shutdown each query has a neutral answer: -1, null, false or an empty string.
    EXPECT_EQ(GetTarvOutDevice(OUT, 1, nullptr, 0), -1);
    EXPECT_EQ(GetExprGroupName(0), nullptr);
    EXPECT_FALSE(IsSceneActive(OUT, "VoipScene"));
    EXPECT_EQ(Ask("VoipScene;SmartpaDevice"), "");
    EXPECT_THAT(Write(OUT), Each(10));
}

TEST_F(EntryPointsTest, CutsTheCustomKeyToTheCallersBuffer) {
    Boot("", ROUTES);
    using namespace std::string_literals;
    const struct {
        audio_devices_t device;
        // The length counts the terminating zero: 7 holds "sixsix" whole, 6 leaves "sixsi" and 1
        // leaves just the terminator. At 0 or below nothing is written.
        int keyLen;
        int id;
        std::string buffer;
    } cases[] = {
        {1, 7, 2, "sixsix\0#"s}, {1, 6, 2, "sixsi\0##"s}, {1, 4, 2, "six\0####"s}, {1, 1, 2, "\0#######"s},
        {1, 0, 2, "########"},   {1, -1, 2, "########"},  {2, 7, 4, "\0#######"s},
    };
    for (const auto& row : cases) {
        // The '#' filling makes visible which bytes were written, so the comparison also covers
        // those behind the terminator. Device 2 matches an expression without a key, which still
        // writes an empty string.
        std::string buffer(8, '#');
        EXPECT_EQ(GetTarvOutDevice(OUT, row.device, buffer.data(), row.keyLen), row.id);
        EXPECT_EQ(buffer, row.buffer) << row.keyLen;
    }
    // A null buffer is accepted even with a positive length; the device is still answered.
    EXPECT_EQ(GetTarvOutDevice(OUT, 1, nullptr, 8), 2);
}

TEST_F(EntryPointsTest, ChoosesByTheNamedGroupAndByNoneForANullName) {
    Boot("", ROUTES);
    // The output and input queries share one signature, so the pointer type of one serves for
    // both.
    const auto choose = [](decltype(&GetTarvInDeviceByGroup) query, const char* group) {
        // The old text shows that a query that finds nothing also empties the caller's key.
        char key[16] = "stale";
        const int id = query(IN, 1, group, key, sizeof key);
        return std::pair(id, std::string(key));
    };
    EXPECT_THAT(choose(GetTarvOutDeviceByGroup, "extra"), Pair(1, "more"));
    EXPECT_THAT(choose(GetTarvInDeviceByGroup, "extra"), Pair(static_cast<int>(AUDIO_DEVICE_IN_BUILTIN_MIC), "more"));
    EXPECT_EQ(GetTarvInDevice(IN, 1, nullptr, 0), static_cast<int>(AUDIO_DEVICE_IN_BACK_MIC));
    // A null name does not mean the primary group: it is answered like an unknown one, though
    // ROUTES has primary expressions that match.
    for (const char* group : {"unknown", static_cast<const char*>(nullptr)}) {
        EXPECT_THAT(choose(GetTarvOutDeviceByGroup, group), Pair(-1, ""));
        EXPECT_THAT(choose(GetTarvInDeviceByGroup, group), Pair(-1, ""));
    }

    // The index counts expressions, not groups. 0 to 2 are the ungrouped ones, which belong to
    // "primary", 3 is the one in "extra", and 4 is past the end.
    EXPECT_STREQ(GetExprGroupName(2), "primary");
    EXPECT_STREQ(GetExprGroupName(3), "extra");
    EXPECT_EQ(GetExprGroupName(4), nullptr);
    EXPECT_EQ(GetExprGroupName(-1), nullptr);
}

// A setting goes to all five kinds of receiver in a fixed order: scene, device, loaded algorithm,
// scene detection, platform. A question goes down the same line but stops at the first answer,
// whatever order its keys are written in.
TEST_F(EntryPointsTest, OffersASettingToEveryoneAndAQuestionUntilOneAnswers) {
    InstallPlugin("fake_tarvasd");
    BootWith(PlayChain("increment"));
    Out(OUT, {TARV_OP_OPEN});
    // The write after the open gets the chain loaded; without it "increment" could not receive
    // anything.
    Write(OUT);
    TakeNotes();
    Set("a=1#2");
    SetTarvParameters(nullptr);
    EXPECT_THAT(TakeNotesOf({"VoipScene", "TddDevice", "increment", "asd", "platform"}),
                ElementsAre("VoipScene.set a=1#2", "TddDevice.set a=1#2", "increment.set_parameters a=1#2",
                            "asd.set_parameters a=1#2", "platform.set a=1#2"));

    EXPECT_EQ(Ask("platform;increment;TddDevice;VoipScene"), "VoipScene");
    EXPECT_EQ(Ask("platform;increment;TddDevice"), "TddDevice");
    EXPECT_EQ(Ask("platform;increment"), "increment");
    // A '#' in a question reaches the platform as '=', while the setting above kept its '#'.
    EXPECT_EQ(Ask("platform#1;b#2"), "platform");
    EXPECT_THAT(TakeNotes("platform"), ElementsAre("platform.get platform=1;b=2"));
    EXPECT_EQ(GetTarvExtraParameters("nobody"), nullptr);
    EXPECT_EQ(GetTarvExtraParameters(nullptr), nullptr);
}

TEST_F(EntryPointsTest, KnowsTheActiveSceneByItsExactName) {
    Boot();
    EXPECT_TRUE(IsSceneActive(OUT, "VoipScene"));
    // A shorter name, a longer one, another scene, an empty name and a null one must all miss.
    for (const char* name : {"Voip", "VoipScene2", "RecordScene", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(IsSceneActive(OUT, name));
    }
    EXPECT_TRUE(Logged("I stream=13 act scene=VoipScene, inquire scene=RecordScene"));
    // Two empty names do not count as a match.
    activeScene = "";
    EXPECT_FALSE(IsSceneActive(OUT, ""));
}

// A channel count n from the node becomes an index mask, the top bit plus the n lowest bits: 4
// gives 0x8000000F. A count of 2 gives plain stereo, 0xC. Counts 0 and 9, and requests for 0x1 or
// 0x10, give the default.
TEST_F(EntryPointsTest, WidensACaptureToTheChannelsThatTheDeviceTreeGivesItsScene) {
    constexpr unsigned DEFAULT = 0x30;
    const struct {
        const char* scene;
        // Null writes no node. That works in the first row alone, as the file stays for the later
        // ones; there the mask asked for is returned as it is.
        const char* voipChannels;
        unsigned asked;
        unsigned mask;
    } cases[] = {
        {"VoipScene", nullptr, 0xC, 0xC},
        {"VoipScene", "4", 0xC, 0x8000000F},
        {"PreprcScene", "8", 0xC, 0x800000FF},
        {"VoipScene", "1", 0xC, 0x80000001},
        {"VoipScene", "2", 0x3C, 0xC},
        {"VoipScene", "0", 0xC, DEFAULT},
        {"VoipScene", "9", 0xC, DEFAULT},
        {"VoipScene", "4", 0x1, DEFAULT},
        {"VoipScene", "4", 0x10, DEFAULT},
        {"RecordScene", "4", 0xC, 0x80000007},
        {"", "4", 0xC, 0x80000007},
    };
    // Read for RecordScene and for an empty scene name; 3 channels give 0x80000007.
    WriteFile(DTS + "hardware_info/record_scene_channel", "3");
    for (const auto& row : cases) {
        if (row.voipChannels != nullptr) {
            WriteFile(DTS + "hardware_info/voip_scene_channel", row.voipChannels);
        }
        activeScene = row.scene;
        Boot();
        EXPECT_EQ(GetTarvChannelMask(IN, row.asked, DEFAULT), row.mask) << "row " << &row - cases;
        // Each row gets an initialisation of its own, since the node may have been rewritten since
        // the last one.
        DeInitTarvAudio();
    }
}

TEST_F(EntryPointsTest, AnswersCachedNodesAndTheDefaultForAnyOther) {
    const std::string number = DTS + "hardware_info/mic_num";
    const std::string off = DTS + "asr_enable";
    // This node exists and holds "0", yet the caller's default is returned, because the answers
    // come from a fixed set of nodes and not from whatever path is given.
    const std::string uncached = DTS + "other";
    WriteFile(number, "3");
    WriteFile(off, "false");
    WriteFile(uncached, "0");
    Boot();

    EXPECT_EQ(GetDtsIntValue(number.c_str(), 7), 3);
    EXPECT_FALSE(GetDtsBoolValue(off.c_str(), true));
    for (const char* path : {uncached.c_str(), static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(GetDtsIntValue(path, 7), 7);
        EXPECT_TRUE(GetDtsBoolValue(path, true));
        EXPECT_FALSE(GetDtsBoolValue(path, false));
    }
}

TEST_F(EntryPointsTest, CarriesAMessageToALoadedModule) {
    BootWith(PlayChain("twice"));
    SetResult("twice.receive", 5);
    char message[3] = {};
    // Before the first write no module is loaded to take the message, which gives -1. Afterwards
    // the module's own result, 5, comes back.
    EXPECT_EQ(InvokeAlgoFun(1, 2, message, sizeof message), -1);
    Out(OUT, {TARV_OP_OPEN});
    Write(OUT);
    EXPECT_EQ(InvokeAlgoFun(1, 2, message, sizeof message), 5);
    EXPECT_THAT(TakeNotes("twice.receive"), ElementsAre("twice.receive 1 3"));
}

TEST_F(EntryPointsTest, TellsTheWallClockInMilliseconds) {
    const int64_t before = MiscHelps::GetCurrentTimeUs() / 1000;
    const int64_t now = GetCurrentTimeMs();
    // clamp returns its argument unchanged only if it lies within the bounds, so this checks both
    // at once. Dividing the two readings by 1000 lets a call within the same millisecond pass.
    EXPECT_EQ(std::clamp(now, before, MiscHelps::GetCurrentTimeUs() / 1000), now);
}

}  // namespace
}  // namespace tarv::test
