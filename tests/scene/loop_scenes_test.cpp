// The scenes that own loop streams: karaoke and sound boost.
#include "scene/scene_fixture.h"

namespace tarv::test {
namespace {

constexpr int SINGER = 1;
constexpr int RECORDER = 2;
constexpr int MUSIC = 3;

const std::string STOP_USB = "stop KaraokeScene-TLoopStreamUsbTxRx";
const std::string STOP_MIC = "stop KaraokeScene-TLoopStreamMicUsbRx";
const std::string START_USB = "start KaraokeScene-TLoopStreamUsbTxRx";

// By its four data bytes: switch, volume, equaliser, reverberation.
std::string Msg(const std::string& data) {
    return "dsp 3 08df0100" + data;
}

// Switched on, with the settings that the scene starts with.
Lines AndEnabled(Lines calls) {
    calls.insert(calls.end(), {Msg("81000000"), Msg("00000080"), Msg("00c60000"), Msg("00008000")});
    return calls;
}

Lines AndDisabled(Lines calls) {
    calls.insert(calls.end(), {Msg("80000000"), STOP_USB, STOP_MIC});
    return calls;
}

class KaraokeTest : public SceneTest {
protected:
    void SetUp() override {
        Boot(Configs("KaraokeScene", "<LoopStreamUsbTxRx" + LOOP_PCMS + "/><LoopStreamMicUsbRx" + LOOP_PCMS + "/>"),
             Watch({"karaoke=1", "spk_use_submic=1"}));
        hal.AddInput(SINGER).flags = AUDIO_INPUT_FLAG_FAST;
        hal.AddInput(RECORDER);
        hal.AddOutput(MUSIC).output_type = OUTPUT_FAST;
    }
};

using SoundBoostTest = SceneTest;

TEST_F(KaraokeTest, LoopsBackWhileItIsEnabledAndAFastCaptureRuns) {
    Play({{"Karaoke_enable=disable"}, {"Karaoke_enable=enable", AndEnabled({})}});
    In(RECORDER, {TARV_OP_OPEN, TARV_OP_START});
    Out(MUSIC, {TARV_OP_OPEN, TARV_OP_START});
    Voice(TARV_OP_START);
    EXPECT_THAT(TakeNotes(), IsEmpty());

    // The built-in microphone takes the USB loop too, by its input bit.
    In(SINGER, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_EQ(TakeNotes(), AndEnabled({STOP_USB, STOP_MIC, START_USB}));
    EXPECT_EQ(ActiveScene(SINGER), "KaraokeScene");
    for (const int handle : {SINGER, RECORDER, MUSIC}) {
        EXPECT_EQ(Holds("karaoke=1", handle), handle == SINGER);
    }
    In(RECORDER, {TARV_OP_STOP});
    EXPECT_THAT(TakeNotes(), IsEmpty());

    Play({{"Karaoke_enable=Enable", {Msg("80000000"), STOP_USB, STOP_MIC}}});
    EXPECT_FALSE(Holds("karaoke=1", SINGER));
    Play({{"Karaoke_enable=enable", AndEnabled({STOP_USB, STOP_MIC, START_USB})}});
    In(SINGER, {TARV_OP_STOP});
    EXPECT_THAT(TakeNotes(), ElementsAre(STOP_USB, STOP_MIC));
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes(), ElementsAre(STOP_USB, STOP_MIC));
}

TEST_F(KaraokeTest, ADisableThatComesJustBeforeTheLoopStartsIsNotLost) {
    In(SINGER, {TARV_OP_OPEN, TARV_OP_START});
    TreatLogAsCalls();
    Overlap(
        "log Karaoke_enable enter StartLoopBack", [] { Set("Karaoke_enable=enable"); },
        [] { Set("Karaoke_enable=disable"); });
    EXPECT_EQ(TakeNotes(), AndDisabled(AndEnabled({STOP_USB, STOP_MIC, START_USB})));
}

TEST_F(KaraokeTest, ADisableBesideACapturesStartLeavesTheEffectsOff) {
    Play({{"Karaoke_enable=enable", AndEnabled({})}});
    Overlap(
        "dsp.before",
        [] {
            In(SINGER, {TARV_OP_OPEN, TARV_OP_START});
        },
        [] { Set("Karaoke_enable=disable"); });
    EXPECT_EQ(TakeNotes(), AndDisabled(AndEnabled({STOP_USB, STOP_MIC, START_USB})));
}

TEST_F(KaraokeTest, ACaptureWithoutADeviceTakesTheMicrophonesLoop) {
    constexpr int UNKNOWN_TO_THE_HAL = 9;
    TarvEarlyOpenRecord record{.flags = AUDIO_INPUT_FLAG_FAST};
    RefInStream(UNKNOWN_TO_THE_HAL, TARV_OP_EARLY_OPEN, &record, sizeof record);
    In(UNKNOWN_TO_THE_HAL, {TARV_OP_START});
    Play({{"Karaoke_enable=enable", AndEnabled({STOP_USB, STOP_MIC, "start KaraokeScene-TLoopStreamMicUsbRx"})}});
}

TEST_F(KaraokeTest, SendsEachSettingAndRepeatsTheLastValidOnesAtAnEnable) {
    const Lines refused = {"E karaoke volume Out of bounds"};
    Play({
        {"Karaoke_reverb_mode=ktv", {Msg("00000081")}},
        {"Karaoke_reverb_mode=KTV", {Msg("00000080")}},
        {"Karaoke_reverb_mode=theatre", {Msg("00000082")}},
        {"Karaoke_eq_mode=flat", {Msg("00008000")}},
        {"Karaoke_eq_mode=bright", {Msg("00008200")}},
        {"Karaoke_volume=0", {Msg("00800000")}},
        {"Karaoke_volume=100", {Msg("00e40000")}, {"I set karaoke dataType(3) as (100)"}},
        {"Karaoke_volume=101", {}, refused},
        {"Karaoke_volume=-1", {}, refused},
        {"Karaoke_volume=5dB", {}, refused},
        {"Karaoke_volume", {}, refused},
        {"Karaoke_eq_mode=full;Karaoke_enable=enable;Karaoke_reverb_mode=concert",
         {Msg("00000083"), Msg("81000000"), Msg("00000083"), Msg("00e40000"), Msg("00008200"), Msg("00008100")}},
    });
}

TEST_F(KaraokeTest, TheHalChoosesDevicesAgainOnceTheSecondMicrophoneIsWanted) {
    OnCall("hal.select_devices", [this] {
        Note("submic", Holds("spk_use_submic=1"));
        Set("Karaoke_volume=1");
        return 0;
    });
    Play({{"karaoke=on", {"hal.select_devices 1", "submic 1", Msg("00810000")}}, {"karaoke=ON"}});
    EXPECT_FALSE(Holds("spk_use_submic=1"));
}

TEST_F(SoundBoostTest, RestartsItsLoopWhenSwitchedOnAndStopsItOtherwise) {
    const std::string stop = "stop SoundBoostScene-TLoopStream";
    const std::string start = "start SoundBoostScene-TLoopStream";
    Boot(Configs("SoundBoostScene", "<LoopStream" + LOOP_PCMS + "/>"));
    Play({{"real_time_accessibility=off;real_time_amplification=on", {stop, start}},
          {"real_time_accessibility=on;real_time_amplification", {stop}},
          {"real_time_accessibility=on", {stop, start}},
          {"other=on"}});
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes(), ElementsAre(stop));
}

TEST_F(SoundBoostTest, IsAbsentWithoutAWorkingLoop) {
    for (const auto& [configs, line] :
         {std::pair{"", "W get loop stream node fail"}, {"<LoopStream/>", "E init loop stream fail"}}) {
        Boot(Configs("SoundBoostScene", configs));
        EXPECT_TRUE(Logged(line));
        EXPECT_TRUE(Logged("W create boost loop stream fail"));
        EXPECT_TRUE(Logged("E invalid scene name SoundBoostScene"));
        Play({{"real_time_amplification=on"}});
        DeInitTarvAudio();
    }
}

}  // namespace
}  // namespace tarv::test
