#include "scene/scene_fixture.h"

namespace tarv::test {
namespace {

constexpr int NO_STREAM = 9;
constexpr const char* IDLE = "dsp 1 09000000";

class UltraProximityTest : public SceneTest {
protected:
    void BootWithChains(const std::string& chains) {
        InstallPlugin("fake_ampkit");
        Boot(Scenes(Scene("UltraProximityScene", 7, chains)) + "<VirtualDsp><DspUltraAlgo>" +
                 DspMode("proximity_init", 1) + DspMode("near", 2) + DspMode("quiet", 3) + DspMode("idle", 9) +
                 "</DspUltraAlgo></VirtualDsp>",
             Group("ultra", Rule("mode=1", "no chain") + Rule("proximity=1,audio_out_devices=1", "ear") +
                                Rule("proximity=1,audio_out_devices=2", "ultrasonic-reduce-gain")));
        Set("proximity=on");
    }

    // What the DSP and the amplifier get of an event that no stream takes part in.
    static Lines After(int op) {
        TakeNotes();
        Out(NO_STREAM, {op});
        return TakeNotes();
    }
};

TEST_F(UltraProximityTest, FollowsTheOutputDeviceAtTheSecondCheck) {
    BootWithChains(DspChain("ear", "DspUltraAlgo", "near") +
                   DspChain("ultrasonic-reduce-gain", "DspUltraAlgo", "quiet"));
    EXPECT_TRUE(Logged("I stream -2 dsp algo info: DspUltraAlgo:proximity_init"));
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    EXPECT_THAT(After(TARV_OP_STOP), ElementsAre("kit.power_off 0")) << "the initial mode stays";

    hal.adev.out_devices = AUDIO_DEVICE_OUT_SPEAKER;
    EXPECT_THAT(After(TARV_OP_UPDATE), IsEmpty());
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 2 0 0", "dsp 1 03000000"));
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 2 0 0"));
    EXPECT_THAT(After(TARV_OP_STOP), IsEmpty());

    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    EXPECT_THAT(After(TARV_OP_STOP), ElementsAre(IDLE, "kit.power_off 0"));
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 1 0 0", "dsp 1 02000000"));

    SetMode(1);
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 1 0 0", IDLE));
    SetMode(0);
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 1 0 0", "dsp 1 02000000"));

    Set("proximity=off");
    EXPECT_THAT(After(TARV_OP_UPDATE), IsEmpty());
    EXPECT_THAT(After(TARV_OP_STOP), ElementsAre(IDLE, "kit.power_off 0"));
}

TEST_F(UltraProximityTest, StillPowersTheAmplifierWithoutChains) {
    BootWithChains("");
    After(TARV_OP_UPDATE);
    EXPECT_THAT(After(TARV_OP_UPDATE), ElementsAre("kit.power_on 2 0 0"));
}

TEST_F(UltraProximityTest, ASwitchOffBesideAnUpdateLeavesItOff) {
    BootWithChains(DspChain("ultrasonic-reduce-gain", "DspUltraAlgo", "quiet"));
    After(TARV_OP_UPDATE);
    OnCall("hal.select_devices", [] {
        Out(TARV_ALL_STREAMS, {TARV_OP_PRE_ROUTE, TARV_OP_UPDATE});
        return 0;
    });
    Overlap(
        "kit.power_on", [] { Out(NO_STREAM, {TARV_OP_UPDATE}); }, [] { Set("proximity=off"); });
    EXPECT_THAT(TakeNotes("dsp"), ElementsAre("dsp 1 03000000", IDLE));
}

TEST_F(UltraProximityTest, ItsSwitchesAreSetBeforeTheHalChoosesDevicesAgain) {
    Boot(Scenes(Scene("UltraProximityScene", 7)), Watch({"proximity=1", "ultrasonic_test=1"}));
    EXPECT_EQ(Ask("if_support_ultrasonic=false"), "true");
    OnCall("hal.select_devices", [this] {
        Note("saw", Holds("proximity=1"), Holds("ultrasonic_test=1"));
        Out(TARV_ALL_STREAMS, {TARV_OP_PRE_ROUTE, TARV_OP_UPDATE});
        return 0;
    });
    // The MMI scene, which comes first, has devices chosen for every "mmi_test" as well.
    const std::pair<std::string, Lines> steps[] = {
        {"proximity=on", {"saw 1 0"}},
        {"proximity;ultrasonic_test=", {}},
        {"proximity=off;ultrasonic_test=proximity", {"saw 1 1"}},
        {"proximity=ON", {"saw 0 1"}},
        {"mmi_test=stop", {"saw 0 1"}},
        {"mmi_test=off", {"saw 0 1", "saw 0 0"}},
        {"mmi_test=off", {"saw 0 0"}},
        {"ultrasonic_test=other", {"saw 0 0"}},
    };
    for (const auto& [setting, seen] : steps) {
        Set(setting);
        EXPECT_EQ(TakeNotes("saw"), seen) << setting;
    }
}

}  // namespace
}  // namespace tarv::test
