// The factory's tests: forced devices and the hostless loop-back.
#include "scene/scene_fixture.h"

namespace tarv::test {
namespace {

// What "mmi_test" does after these calls: new routes, and the test's mode for the DSP.
Lines AndMode(int mode, Lines calls = {}) {
    calls.insert(calls.end(),
                 {"hal.select_devices 1", "hal.set_dsp_device 2", "dsp 1 98dd00000" + std::to_string(mode) + "000000"});
    return calls;
}

using MmiTest = SceneTest;

class AudioLoopTest : public SceneTest {
protected:
    void BootWithLoop() { Boot(Scenes(Scene("AudioLoopScene", 1)), Watch({"audio_loop=0"})); }

    void WriteId(const std::string& kind, const std::string& id) {
        WriteFile("/proc/device-tree/dravon_audio_info/hardware_info/hostless_id_info/" + kind + "_hostless_id", id);
    }

    static Step Loop(const std::string& devices, Lines before, const std::string& route, const std::string& out,
                     const std::string& in) {
        before.insert(before.end(), {"route.apply autommi-loopback-" + route, "pcm.open_out " + out,
                                     "pcm.open_in " + in, "pcm.start " + out, "pcm.start " + in});
        return {"mmi_test=on;audioloop=" + devices, AndMode(3, before)};
    }
};

TEST_F(MmiTest, ForcesTheDevicesThatATestNames) {
    const std::string bypass = "mmi_test_smartpa_algorithm_bypass=";
    const struct {
        Step step;
        std::string out;
        std::string in;
    } steps[] = {
        {{"output_device=speaker"}, "none", "none"},
        {{"mmi_test=on;input_device=mainmic;output_device=receiver", AndMode(1)}, "receiver", "none"},
        {{bypass + "off", {}, {"I cancel smartpa bypass for mmi"}}, "receiver", "none"},
        {{"mmi_test=on;audioloop=a;input_device=mainmic", AndMode(2)}, "receiver", "mainmic"},
        {{"mmi_test=on", AndMode(2), {"I mmi set parameters"}}, "receiver", "mainmic"},
        {{"SmartPA_calib=stop"}, "none", "mainmic"},
        {{"mmi_test=on;bluetooth_loop=b;audioloop=a", AndMode(3)}, "a", "a"},
        {{"mmi_test=On;output_device=speaker", AndMode(0), {"I mmi test off"}}, "none", "none"},
        {{bypass + "on"}, "speaker_no_algorithm", "none"},
        {{bypass + "1;SmartPA_calib=1", {}, {"I get unknown value[1]"}}, "speaker_no_algorithm", "none"},
        {{bypass + "off"}, "none", "none"},
        {{"SmartPA_calib=start;" + bypass + "on"}, "FORCE_AUTO_SPEAKER_SMARTPA_CALIB", "none"},
        {{"mmi_test=on;bluetooth_loop=b", AndMode(0)}, "b", "b"},
    };
    Lines conditions;
    for (const auto& row : steps) {
        const bool forced = row.out != "none" || row.in != "none";
        conditions.push_back("out_forcetype=" + row.out + ",in_forcetype=" + row.in + (forced ? ",mmi=1" : ",mmi=0"));
    }
    Boot("", Watch(conditions));
    for (size_t i = 0; i < conditions.size(); ++i) {
        Play({steps[i].step});
        EXPECT_TRUE(Holds(conditions[i])) << steps[i].step.setting;
        EXPECT_EQ(ActiveScene(1), conditions[i].ends_with("mmi=1") ? "MmiScene" : "");
    }
}

TEST_F(MmiTest, TheHalMayCallBackFromItsNewChoiceOfDevices) {
    Boot(Scenes(Scene("AudioLoopScene", 1)), Rule("out_forcetype=receiver", "forced"));
    OnCall("hal.select_devices", [] {
        Note("key", OutKey(0));
        Set("mmi_test_smartpa_algorithm_bypass=off");
        return 0;
    });
    Set("mmi_test=on;output_device=receiver");
    EXPECT_THAT(TakeNotes("key"), ElementsAre("key forced"));
}

TEST_F(MmiTest, AnEndBesideAStartLeavesTheDspOutOfTheTest) {
    Boot();
    Overlap(
        "dsp.before", [] { Set("mmi_test=on;output_device=receiver"); }, [] { Set("mmi_test=off"); });
    EXPECT_EQ(ActiveScene(1), "");
    EXPECT_THAT(TakeNotes("dsp"), ElementsAre(AndMode(1).back(), AndMode(0).back()));
}

TEST_F(AudioLoopTest, JoinsTheNamedInputToTheNamedOutputUntilTheTestEnds) {
    const std::string reset = "route.reset autommi-loopback-";
    WriteId("spk_rx", "5");
    WriteId("builtin_mic_tx", "6");
    WriteId("hsmic_tx", "7");
    WriteId("headset_rx", "8");
    BootWithLoop();
    Play({
        {"mmi_test=on", AndMode(0), {"I audio loop set parameters"}},
        {"mmi_test=on;audioloop=speaker",
         AndMode(3),
         {"E audio loop name fail", "E invalid name none", "E invalid name none", "I audio loop bad device:speaker"}},
        Loop("mainmic_speaker", {}, "mainmic-speaker", "5", "6"),
        {"mmi_test=on;audioloop=mainmic_horn", AndMode(3), {"E invalid name horn"}},
        Loop("hsmic_headphone_x", {"pcm.close 5", "pcm.close 6", reset + "mainmic-speaker"}, "hsmic-headset", "5", "7"),
        {"mmi_test=off", AndMode(0, {"pcm.close 5", "pcm.close 7", reset + "hsmic-headset"})},
        {"mmi_test=off", AndMode(0, {"route.reset none"})},
        Loop("ancmic_receiver", {reset + "hsmic-headset"}, "ancmic-receiver", "5", "6"),
    });
    EXPECT_TRUE(Holds("audio_loop=0"));
}

TEST_F(AudioLoopTest, KeepsPcmsThatFailedToStartAndClosesThemAtShutdown) {
    BootWithLoop();
    SetResult("pcm.start", -1);
    Step step = Loop("hsmic_thirdleftspeaker", {}, "hsmic-thirdleftspeaker", "30", "39");
    step.log = {"E audio pcm start for RX failed", "E audio pcm start for TX failed"};
    Play({step});
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes(), ElementsAre("pcm.close 30", "pcm.close 39"));
}

TEST_F(AudioLoopTest, ASecondInitialisationDoesNotTakeAnIdForAKindOfDevice) {
    WriteId("spk_rx", "31");
    WriteId("builtin_mic_tx", "39");
    for (int round = 0; round < 2; ++round) {
        BootWithLoop();
        Play({Loop("submic_speaker", {}, "submic-speaker", "31", "39")});
        DeInitTarvAudio();
    }
}

}  // namespace
}  // namespace tarv::test
