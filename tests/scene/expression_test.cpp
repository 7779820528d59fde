/*
 * Tests the expressions that pick a device and a custom key: how factors are read, which
 * expression wins, what a broken section reports and what happens when queries overlap. A query
 * walks the expressions of a group in order, asks the words their factors name, and returns the
 * first one that holds and suits the direction. Words belong to scenes or are registered by a
 * test, and have to exist before Boot, since unknown ones are refused there. The input device of
 * one query is remembered for later output queries, so the order of queries within a test matters.
 * The last tests run queries during other queries and during changes of settings.
 */
#include <thread>

#include "portbase/osal.h"
#include "scene/scene_fixture.h"
#include "scene/tarv_scene.h"

namespace tarv::test {
namespace {

using ExpressionTest = SceneTest;

constexpr int STREAM = 5;
constexpr audio_devices_t EARPIECE = AUDIO_DEVICE_OUT_EARPIECE;
constexpr audio_devices_t SPEAKER = AUDIO_DEVICE_OUT_SPEAKER;
constexpr const char* SHELL_NODE = "/sys/class/qz_usb/usb_extra_modem/attach_status";

// A word that notes "word <name> <handle>" and has the result that the test arranges for its name.
void AddWord(const std::string& name) {
    TarvScene::RegisterWord(name, [name](int handle) {
        Note("word", name, handle);
        // The braces turn the int into a long, so that Value is built as a number, unlike the bool
        // of the word registered with Value(true).
        return Value(long{ResultOf(name)});
    });
}

TEST_F(ExpressionTest, ReadsAFactorsValuesAsTheKindOfItsWord) {
    // In mode 3, on the devices 0x80000006, with the output forced to "7".
    const Lines holding = {"mode=3",
                           "mode=0x3",
                           "mode=4|3",
                           "mode=0x4|0x3",
                           "mode!=-3",
                           "mode&=6",
                           "mode=3,mmi=1",
                           "mmi=0|1",
                           "mmi!=0",
                           "out_forcetype=7",
                           "out_forcetype=speaker|7",
                           "out_forcetype!=0x7",
                           "audio_out_devices=0x80000006",
                           "audio_out_devices&=0x1|0x4"};
    // These are accepted at start-up but do not hold. One value that cannot be read spoils the
    // whole factor, even for "!=" and even next to a value that fits: "3|call" fails in mode 3.
    // Decimal and hexadecimal may not be mixed in a list. A yes-or-no word such as mmi takes just
    // 0 and 1. A device is compared as unsigned, so -2147483642, which has the same 32 bits as
    // 0x80000006, does not match.
    const Lines failing = {
        "mode=4",     "mode!=3", "mode&=4", "mode=0x4|3",     "mode=3|0x4",       "mode=3|call",
        "mode!=call", "mode= 3", "mode=",   "mode!=",         "mode=3,mmi=0",     "mmi=true",
        "mmi!=false", "mmi=1|2", "mmi&=1",  "out_forcetype=", "out_forcetype&=7", "audio_out_devices=-2147483642"};
    Boot("", Watch(holding) + Watch(failing));
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Set("mmi_test=on;output_device=7");
    for (const std::string& condition : holding) {
        EXPECT_TRUE(Holds(condition, STREAM, 0x80000006)) << condition;
    }
    for (const std::string& condition : failing) {
        EXPECT_FALSE(Holds(condition, STREAM, 0x80000006)) << condition;
    }
}

TEST_F(ExpressionTest, TakesTheFirstExpressionOfTheGroupThatHoldsAndHasADeviceOfThatDirection) {
    // Expression a holds in mode 0 but has no output device, so output queries pass over it.
    // Device 1 fits both b and c, and b comes first. Device 2 fits only c, which has no key.
    // Device 4 reaches d, whose unknown device name is logged and becomes 0 while its key still
    // counts. Device 8 shares no bit with 3 and finds nothing, which gives -1.
    Boot("", R"(
        <expression name="a" value="mode=0" in_device="AUDIO_DEVICE_IN_BACK_MIC" out_device="" custom_key="back"/>
        <expression name="b" value="audio_out_devices=1" out_device="AUDIO_DEVICE_OUT_WIRED_HEADSET" custom_key="hs"/>
        <expression name="c" value="audio_out_devices&amp;=3" out_device="AUDIO_DEVICE_OUT_SPEAKER"/>
        <expression name="d" value="audio_out_devices=4" out_device="no such device" custom_key="alone"/>)" +
                 Group("other", Rule("mode=0", "other") +
                                    R"(<expression name="e" value="mode=9" in_device="AUDIO_DEVICE_IN_BAK_MIC"/>)"));
    EXPECT_THAT(Starting("E unknown ", TakeLog()),
                ElementsAre("E unknown out_device no such device in expression \"d\" of group primary",
                            "E unknown in_device AUDIO_DEVICE_IN_BAK_MIC in expression \"e\" of group other"));
    const struct {
        decltype(&GetTarvOutDeviceByGroup) query;
        audio_devices_t device;
        const char* group;
        audio_devices_t id;
        std::string key;
    } cases[] = {
        {GetTarvOutDeviceByGroup, 1, "primary", 4, "hs"},           {GetTarvOutDeviceByGroup, 2, "primary", 2, ""},
        {GetTarvOutDeviceByGroup, 4, "primary", 0, "alone"},        {GetTarvOutDeviceByGroup, 8, "primary", ~0U, ""},
        {GetTarvInDeviceByGroup, 0, "primary", 0x80000080, "back"}, {GetTarvOutDeviceByGroup, 1, "other", 0, "other"},
        {GetTarvOutDeviceByGroup, 1, "missing", ~0U, ""},
    };
    for (const auto& row : cases) {
        // Zeroed for each row, so that it reads as an empty string when the query writes no key.
        char key[16] = {};
        // The query returns the device bits as an int, so 0x80000080 comes back negative and ~0U
        // is the -1 of no match.
        EXPECT_EQ(row.query(STREAM, row.device, row.group, key, sizeof key), static_cast<int>(row.id)) << row.device;
        EXPECT_EQ(key, row.key) << row.device;
    }
}

TEST_F(ExpressionTest, ListsPrimaryOncePerExpressionAndAGroupOncePerElement) {
    // The two elements named G are merged into one group of two expressions, yet each has its own
    // place in the list of names. The expressions outside a group count as "primary" and come
    // first, although a G element precedes them. F is listed but, being empty, gets no line in the
    // log.
    Boot("", Group("G", Rule("mode=1", "early")) + Rule("mode=1", "a") + Group("F", "") + Rule("mode=2", "b") +
                 Group("G", Rule("mode=0", "late")));
    Lines names;
    // The next index is the number of names found so far, and the null pointer past the end stops
    // the loop.
    while (const char* name = GetExprGroupName(static_cast<int>(names.size()))) {
        names.push_back(name);
    }
    EXPECT_THAT(names, ElementsAre("primary", "primary", "G", "F", "G"));
    EXPECT_EQ(GetExprGroupName(-1), nullptr);
    EXPECT_THAT(
        Starting("I init expression group", TakeLog()),
        ElementsAre("I init expression group G ok, exprNum 2", "I init expression group primary ok, exprNum 2"));
}

TEST_F(ExpressionTest, RefusesABrokenSectionAndSaysWhy) {
    // A space after a comma becomes part of the key, hence the two blanks before voip in the
    // message. "!=" takes a single value, so "3|4" is refused. The decimal 2147483648 is one more
    // than a 32-bit int can hold, and 0x8000000000000000 one more than a signed 64-bit number can.
    const struct {
        std::string content;
        std::string error;
    } cases[] = {
        {"<expression value='mode=0' out_device='x'/>", "get expression name fail"},
        {"<expression name='e' out_device='x'/>", "parse expression fail"},
        {"<expression name='e' value='mode=0' in_device='' custom_key='k'/>", "in and out id all invalid for e"},
        {Rule("", "e"), "expression value is null"},
        {Rule("mode", "e"), "expression factor mode is illegal"},
        {Rule("mode=1=2", "e"), "expression factor mode=1=2 is illegal"},
        {Rule("mode=1, voip=1", "e"), "invalid factor key  voip"},
        {Rule("proximity=1", "e"), "invalid factor key proximity"},
        {Group("g", Rule("sorce=1", "e")), "in expression \"e\" of group g"},
        {Rule("mode!=3|4", "e"), "pushvalue for factor mode!=3|4 fail"},
        {Group("g", Rule("mode!=3|4", "e")), "add factor with key mode fail"},
        {Rule("mode=1|2147483648", "e"), "2147483648"},
        {Rule("mode&=0x8000000000000000", "e"), "0x8000000000000000"},
        {"<ExpressionGroup>" + Rule("mode=0", "e") + "</ExpressionGroup>", "ExpressionGroup"},
    };
    for (const auto& row : cases) {
        WriteConfig("<expressions>" + Rule("audio_out_devices=0", "earlier") + row.content + "</expressions>");
        EXPECT_EQ(InitTarvAudio(&hal.info), -1) << row.content;
        EXPECT_THAT(Starting("E ", TakeLog()), Contains(HasSubstr(row.error)));
        // Expressions read before the broken one stay in use until the shutdown, so a failed start
        // still answers this query.
        EXPECT_EQ(OutKey(0), "earlier") << row.content;
        DeInitTarvAudio();
    }
    WriteConfig("");
    EXPECT_EQ(InitTarvAudio(&hal.info), -1);
    EXPECT_TRUE(Logged("E get expressions node fail"));
}

TEST_F(ExpressionTest, AnInputQuerySeesThePlayingDevicesAndAnOutputQueryTheLastInputDevice) {
    Boot("", Rule("audio_out_devices=2,audio_in_devices=0x80000080", "both") + Rule("audio_in_devices=0", "no input") +
                 Rule("audio_out_devices=0", "no output"));
    // Follow the state through the three queries. No input has been asked for yet, so the first
    // sees input 0. The second sees output 0, because nothing is playing; the speaker of the query
    // before is not remembered. It does leave the back microphone behind, which completes "both"
    // for the third.
    EXPECT_EQ(OutKey(SPEAKER), "no input");
    EXPECT_EQ(InKey(AUDIO_DEVICE_IN_BACK_MIC), "no output");
    EXPECT_EQ(OutKey(SPEAKER), "both");

    hal.AddOutput(STREAM);
    Out(STREAM, {TARV_OP_OPEN, TARV_OP_START});
    // The earpiece matches no rule. The input query after it still gives "both", because it sees
    // the speaker that the stream plays on and not the earpiece just asked about.
    EXPECT_EQ(OutKey(EARPIECE), "");
    EXPECT_EQ(InKey(AUDIO_DEVICE_IN_BACK_MIC), "both");
}

// The first rule makes the query ask all sixteen before the second reads any of them.
TEST_F(ExpressionTest, KeepsTheSixteenWordsApartWithinOneQuery) {
    const std::string all =
        "audio_out_devices=8,audio_in_devices=0,mode=-1,source=6,voip=0,karaoke=1,spk_use_submic=0,proximity=1,"
        "ultrasonic_test=0,in_forcetype=none,out_forcetype=spk,mmi=1,audio_loop=0,vantor_shell=9,asr_aec=1,"
        "thirdmodem=0";
    // The two scenes are named because they bring words that the rules use, audio_loop and
    // proximity among them. The first rule fails only at its last factor, as the mode is -1 and
    // not 0.
    Boot(Scenes(Scene("AudioLoopScene", 1) + Scene("UltraProximityScene", 2)),
         Rule(all + ",mode=0", "wrong") + Rule(all, "right"));
    WriteFile(SHELL_NODE, "9\n");
    hal.AddInput(STREAM, AUDIO_SOURCE_VOICE_RECOGNITION).flags = AUDIO_INPUT_FLAG_FAST;
    In(STREAM, {TARV_OP_OPEN, TARV_OP_START});
    SetMode(-1);
    Set("Karaoke_enable=enable;proximity=on;mmi_test=on;output_device=spk;ASR_AEC=ON");
    EXPECT_EQ(OutKey(8, STREAM), "right");
}

TEST_F(ExpressionTest, KeepsNoWordFromOneQueryToTheNext) {
    // Earlier rules hide later ones, so each step below turns on something listed higher, or takes
    // it away, and the answer must follow at once. The last rule holds as long as the shell node
    // is missing, which reads as 0.
    Boot("", Rule("vantor_shell=1", "shell") + Rule("out_forcetype=a", "a") + Rule("out_forcetype=b", "b") +
                 Rule("source=5", "camera") + Rule("mode=3", "chat") + Rule("vantor_shell=0", "plain"));
    hal.AddInput(STREAM, AUDIO_SOURCE_CAMCORDER);
    In(STREAM, {TARV_OP_OPEN});
    // Asks in both directions, as either could hold on to an old value.
    const auto expectKey = [](const std::string& key, int handle = 0) {
        EXPECT_EQ(OutKey(0, handle), key);
        EXPECT_EQ(InKey(0, handle), key);
    };
    expectKey("plain");
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    expectKey("chat");
    expectKey("camera", STREAM);
    // The source belonged to the stream asked about; with handle 0 it must be gone again.
    expectKey("chat");
    Set("mmi_test=on;output_device=b");
    expectKey("b");
    Set("mmi_test=on;output_device=a");
    expectKey("a");
    WriteFile(SHELL_NODE, "1");
    expectKey("shell");
    Remove(SHELL_NODE);
    expectKey("a");
}

TEST_F(ExpressionTest, AsksAWordOnceAQueryButForEveryFactorWhileTheDetailLogIsOn) {
    AddWord("w");
    AddWord("unreached");
    // With w at 0 the first rule fails before it gets to "unreached", so that word is not asked.
    // The third fails on the mode, and the fourth gives "k". One question about w serves all four
    // rules.
    Boot("", Rule("w=1,unreached=0", "one") + Rule("w=2", "two") + Rule("w=0|7,mode&=0x1", "odd") + Rule("w=0", "k"));
    EXPECT_EQ(OutKey(0, STREAM), "k");
    EXPECT_EQ(TakeNotes(), Lines{"word w 5"});

    osal::SetProperty("vendor.tarv.audio.debug", "true");
    EXPECT_EQ(OutKey(0, STREAM), "k");
    // Now w is asked once for each of the four rules. "unreached" is still not asked, as the
    // factor before it fails.
    EXPECT_EQ(TakeNotes(), Lines(4, "word w 5"));
    SetMode(1);
    EXPECT_EQ(OutKey(0, STREAM), "odd");
    EXPECT_TRUE(Logged("I odd:w=0|7,mode&=0x1;in=0;out=0"));
}

TEST_F(ExpressionTest, KeepsAProductsOwnWordsApartHoweverManyItAdds) {
    // Handle 0 has no stream here, and its source then reads as 65535.
    std::string all = "mode=0,source=65535";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "w" + std::to_string(i);
        AddWord(name);
        SetResult(name, i);
        all += "," + name + "=" + std::to_string(i);
    }
    TarvScene::RegisterWord("", [](int) { return Value(true); });
    // The refused second w0 has to leave the first in place, since the rule still needs its 0.
    TarvScene::RegisterWord("w0", nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("E invalid word ", "E invalid word w0"));
    // The factors are given twice, so each word is needed again after all the others have been
    // asked.
    Boot("", Rule(all + "," + all, "right"));
    EXPECT_EQ(OutKey(0), "right");
}

TEST_F(ExpressionTest, AQueryIsDecidedByItsOwnDeviceWhenOthersRunInTheMiddleOfIt) {
    AddWord("pause");
    Boot("", Rule("audio_out_devices=0,audio_in_devices=0", "period") + Rule("pause=0,audio_out_devices=2", "speaker") +
                 Rule("audio_in_devices=0x80000080", "back"));
    EXPECT_EQ(InKey(AUDIO_DEVICE_IN_BUILTIN_MIC), "");
    // The word runs in the middle of a query and waits for two complete queries on another thread.
    // If the outer query held a lock that these need, join would never return. Both inner queries
    // match the first rule, so they do not reach "pause" and start threads of their own.
    OnCall("pause", [] {
        std::thread([] {
            EXPECT_EQ(InKey(0), "period");
            EXPECT_EQ(OutKey(0), "period");
        }).join();
        return 0;
    });
    // The output factor comes after "pause", when the inner queries have already run with device
    // 0. It must still see the speaker.
    EXPECT_EQ(OutKey(SPEAKER), "speaker");
    // Here the inner InKey(0) has replaced the remembered input device before the last rule is
    // read, and this query must go by its own.
    EXPECT_EQ(InKey(AUDIO_DEVICE_IN_BACK_MIC), "back");
}

TEST_F(ExpressionTest, ConcurrentQueriesEachGetTheirOwnRoute) {
    Boot("", Rule("audio_out_devices=1", "earpiece") + Rule("audio_out_devices=0x2", "speaker") +
                 Rule("audio_in_devices=0x80000004", "main") + Rule("audio_in_devices=0x80000080", "back"));
    std::atomic<int> wrong = 0;
    const auto ask = [&wrong](decltype(&OutKey) query, audio_devices_t device, const char* key) {
        for (int i = 0; i < 2000; ++i) {
            wrong += query(device, STREAM) != key ? 1 : 0;
        }
    };
    {
        // The threads are joined when this block ends, so the count below is final. Nothing is
        // playing, so input queries see output 0 and cannot match the first two rules.
        const std::jthread threads[] = {std::jthread(ask, OutKey, EARPIECE, "earpiece"),
                                        std::jthread(ask, OutKey, SPEAKER, "speaker"),
                                        std::jthread(ask, InKey, AUDIO_DEVICE_IN_BUILTIN_MIC, "main"),
                                        std::jthread(ask, InKey, AUDIO_DEVICE_IN_BACK_MIC, "back")};
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExpressionTest, QueriesSeeWholeValuesWhileOtherThreadsChangeEverySetting) {
    // The names differ in every letter and in length, so a value caught half changed equals
    // neither of them.
    const std::string names[] = {std::string(40, 'a'), std::string(90, 'b')};
    // The rule accepts both values of each setting, so any mix of the two settings strings holds.
    // mmi must stay 1, and both strings turn it on.
    Boot(Scenes(Scene("AudioLoopScene", 1) + Scene("UltraProximityScene", 2)),
         Rule("proximity=0|1,ultrasonic_test=0|1,karaoke=0|1,spk_use_submic=0|1,asr_aec=0|1,mmi=1,in_forcetype=" +
                  names[0] + "|" + names[1] + ",out_forcetype=" + names[0] + "|" + names[1],
              "whole"));
    hal.AddInput(STREAM, AUDIO_SOURCE_VOICE_RECOGNITION).flags = AUDIO_INPUT_FLAG_FAST;
    In(STREAM, {TARV_OP_OPEN});
    const std::string settings[] = {
        "mmi_test=on;audioloop=" + names[0] +
            ";proximity=on;Karaoke_enable=enable;Karaoke_volume=3;karaoke=on;ASR_AEC=ON;INCALL_MUSIC_Enable=true;"
            "mute_call=true;BSD_phone_state=phone_turnon;parentcontrol_volume_wired=on",
        "mmi_test=on;audioloop=" + names[1] +
            ";ultrasonic_test=proximity;Karaoke_enable=no;karaoke=off;ASR_AEC=OFF;INCALL_MUSIC_Enable=false;"
            "mute_call=false;BSD_phone_state=phone_idle;parentcontrol_volume_wired=off"};
    // Set once before the threads start, because the rule does not hold with the values from
    // start-up.
    Set(settings[0]);
    DiscardLog();

    const auto set = [](const std::string& setting) {
        for (int i = 0; i < 100; ++i) {
            Set(setting);
        }
    };
    // These are declared after the strings they use and join when destroyed, also when an ASSERT
    // below leaves the test early.
    const std::jthread first(set, settings[0]);
    const std::jthread second(set, settings[1]);
    for (int i = 0; i < 100; ++i) {
        In(STREAM, {TARV_OP_START, TARV_OP_UPDATE, TARV_OP_STOP});
        Voice(i % 2 == 0 ? TARV_OP_START : TARV_OP_STOP);
        Ask("parentcontrol_volume_wired_record;mute_call;ASR_AEC");
        ASSERT_EQ(OutKey(0, STREAM), "whole");
        ASSERT_TRUE(IsSceneActive(0, "MmiScene"));
    }
}

}  // namespace
}  // namespace tarv::test
