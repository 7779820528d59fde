// The scenes that a capture stream brings about: VoIP, recording and pre-processing.
#include "device/device_test.h"
#include "portbase/osal.h"
#include "scene/scene_fixture.h"

namespace tarv::test {
namespace {

constexpr int UPLINK = 1;
constexpr int DOWNLINK = 2;
constexpr int MUSIC = 3;
constexpr const char* SENSOR_NODE = "/sys/class/sensors/rpc_sensor/rpc_motion_req";
constexpr const char* TDD_NODE = "/dev/audio_gpio_ctl";

class CaptureScenesTest : public SceneTest {
protected:
    // The member `input` is initialized before this body runs, so the capture stream exists before
    // the two outputs. The nodes are created empty, so what a test reads from them was written
    // later.
    CaptureScenesTest() {
        hal.AddVoipOutput(DOWNLINK);
        hal.AddOutput(MUSIC);
        WriteFile(SENSOR_NODE, "");
        WriteFile(TDD_NODE, "");
    }

    void Capture(audio_source_t source, audio_input_flags_t flags = AUDIO_INPUT_FLAG_VOIP_TX) {
        // Ends the previous capture first, because the new source and flags are meant for a stream
        // that opens anew. On first use these two operations meet a stream that was not opened
        // yet.
        In(UPLINK, {TARV_OP_STOP, TARV_OP_CLOSE});
        input.source = source;
        input.flags = flags;
        In(UPLINK, {TARV_OP_OPEN, TARV_OP_START});
    }

    void Route(audio_devices_t devices) {
        // The devices are set before the update, which carries no devices itself.
        hal.adev.out_devices = devices;
        Out(TARV_ALL_STREAMS, {TARV_OP_UPDATE});
    }

    // "active" or "default" for each request since the last call.
    Lines TakeTdd() {
        Lines modes;
        std::istringstream requests(TakeFile(TDD_NODE));
        for (std::string line; std::getline(requests, line);) {
            // Each line is one request with its mode in hexadecimal. A line without the digits of
            // "active" counts as "default".
            modes.push_back(line.find(Hex("active")) != std::string::npos ? "active" : "default");
        }
        return modes;
    }

    stream_in& input = hal.AddInput(UPLINK);
};

TEST_F(CaptureScenesTest, ACallNeedsAMarkedUplinkWhoseSourceSuitsTheMode) {
    WriteFile(DTS + "hardware_info/get_ec_in_hal", "false");
    Boot(Scenes(Scene("VoipScene", 2) + Scene("VoipRxScene", 1)), Watch({"voip=1"}));
    Out(DOWNLINK, {TARV_OP_OPEN, TARV_OP_START});
    Out(MUSIC, {TARV_OP_OPEN, TARV_OP_START});
    // In the platform's numbers, source 7 is voice communication and 1 the microphone, flag 0x20
    // marks a VoIP uplink, and mode 2 is a modem call and 3 communication. So {7, 0x1, 3} fails
    // for want of the mark, while the extra bit in 0x21 does no harm. The microphone is a call in
    // mode 3 but not in mode 0; voice communication is one in modes 0, 1 and 3, but not in 2.
    const struct {
        audio_source_t source;
        audio_input_flags_t flags;
        audio_mode_t mode;
        bool call;
    } cases[] = {
        {7, 0x20, 2, false}, {7, 0x20, -1, false}, {7, 0x1, 3, false}, {1, 0x20, 0, false}, {6, 0x20, 3, false},
        {7, 0x20, 0, true},  {7, 0x21, 1, true},   {7, 0x20, 3, true}, {1, 0x20, 3, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.source << ' ' << row.flags << ' ' << row.mode);
        SetMode(row.mode);
        Capture(row.source, row.flags);
        EXPECT_EQ(IsSceneActive(UPLINK, "VoipScene"), row.call);
        EXPECT_FALSE(IsSceneActive(UPLINK, "VoipRxScene"));
        // The downlink stays open throughout and changes its scene with the uplink; without a call
        // it falls back to the receiving scene, which the uplink itself must not get.
        EXPECT_EQ(ActiveScene(DOWNLINK), row.call ? "VoipScene" : "VoipRxScene");
        EXPECT_EQ(Holds("voip=1", DOWNLINK), row.call);
        EXPECT_THAT(ActiveScene(MUSIC), testing::Not(HasSubstr("Voip")));
    }
    // The last row was a call, so this shows that stopping the uplink is enough to end it for the
    // downlink.
    In(UPLINK, {TARV_OP_STOP});
    EXPECT_EQ(ActiveScene(DOWNLINK), "VoipRxScene");
}

TEST_F(CaptureScenesTest, ACallKeepsTheMotionSensorToldOfItsRoute) {
    WriteFile(DTS + "audio_sar_support", "true");
    Boot();
    const auto told = [] { return Starting("I status ", TakeLog()); };
    Route(AUDIO_DEVICE_OUT_EARPIECE);
    Out(DOWNLINK, {TARV_OP_OPEN, TARV_OP_START});
    // A downlink on the earpiece is not yet a call; the uplink below makes it one.
    EXPECT_THAT(told(), IsEmpty());

    Capture(AUDIO_SOURCE_VOICE_COMMUNICATION);
    EXPECT_THAT(told(), ElementsAre("I status 1", "I status 162"));
    Route(AUDIO_DEVICE_OUT_SPEAKER);
    EXPECT_THAT(told(), ElementsAre("I status 0"));
    Route(AUDIO_DEVICE_OUT_WIRED_HEADSET);
    EXPECT_THAT(told(), ElementsAre("I status 163"));

    // The devices change without an update here, so the start of the modem call has nothing to
    // tell until the route is updated.
    hal.adev.out_devices = AUDIO_DEVICE_OUT_SPEAKER;
    Voice(TARV_OP_START);
    EXPECT_THAT(told(), IsEmpty());
    Route(AUDIO_DEVICE_OUT_SPEAKER);
    EXPECT_EQ(ReadFile(SENSOR_NODE), "162");
    Out(DOWNLINK, {TARV_OP_STOP});
    EXPECT_EQ(ReadFile(SENSOR_NODE), "163");
}

TEST_F(CaptureScenesTest, TheTddSwitchFollowsACallOnTheEarpiece) {
    Boot(Configs("VoipScene", "<TddSwitch tddEnable='true'/>"));
    Route(AUDIO_DEVICE_OUT_EARPIECE);
    Out(MUSIC, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(TakeTdd(), IsEmpty());

    // The capture has the fast flag and not the VoIP mark, so the source is enough for this
    // switch.
    Capture(AUDIO_SOURCE_VOICE_COMMUNICATION, AUDIO_INPUT_FLAG_FAST);
    In(UPLINK, {TARV_OP_STOP});
    EXPECT_THAT(TakeTdd(), ElementsAre("active", "default"));

    // No capture runs any more. In this mode the route alone turns the switch on at the earpiece
    // and off at the speaker.
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Route(AUDIO_DEVICE_OUT_EARPIECE);
    Route(AUDIO_DEVICE_OUT_SPEAKER);
    EXPECT_THAT(TakeTdd(), ElementsAre("active", "default"));
}

TEST_F(CaptureScenesTest, ADownlinkAndAnUplinkThatStartTogetherAreACallToTheSensor) {
    Boot(Configs("VoipScene", "<TddSwitch tddEnable='true'/>"));
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    Route(AUDIO_DEVICE_OUT_EARPIECE);
    In(UPLINK, {TARV_OP_OPEN});
    TreatLogAsCalls();
    // The uplink starts while the downlink's start is at its log line. Whichever finishes last,
    // the sensor must end with the value that a call on the earpiece gives it.
    Overlap(
        "log gpio status 1",
        [] {
            Out(DOWNLINK, {TARV_OP_OPEN, TARV_OP_START});
        },
        [] { In(UPLINK, {TARV_OP_START}); });
    EXPECT_EQ(ReadFile(SENSOR_NODE), "162");
}

TEST_F(CaptureScenesTest, AModemCallsUpdateBesideItsMoveToTheSpeakerLeavesTheTddSwitchOff) {
    Boot();
    SetMode(AUDIO_MODE_IN_CALL);
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    osal::SetProperty("vendor.tarv.audio.debug", "true");
    TreatLogAsCalls();
    // The first update has already seen the earpiece, device 0x1, when the second moves the call
    // to the speaker. The "default" has to come last, or the switch would stay on for a route that
    // no longer needs it.
    Overlap(
        "log tarv voice devices = 0x1", [] { Voice(TARV_OP_UPDATE); },
        [this] {
            hal.adev.out_devices = AUDIO_DEVICE_OUT_SPEAKER;
            Voice(TARV_OP_UPDATE);
        });
    EXPECT_THAT(TakeTdd(), ElementsAre("active", "default"));
}

TEST_F(CaptureScenesTest, AShutdownDuringACallLeavesNoNodeAsTheCallSetIt) {
    WriteFile(DTS + "audio_sar_support", "true");
    WriteFile(DTS + "smartpa_num", "2");
    WriteFile(CHARGER_NODE, "");
    InstallPlugin("fake_ampkit");
    // Two ways into a call on the earpiece, by streams and by a voice session. Neither is stopped
    // before the shutdown.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"voip",
         [this] {
             SetMode(AUDIO_MODE_IN_COMMUNICATION);
             Route(AUDIO_DEVICE_OUT_EARPIECE);
             Out(DOWNLINK, {TARV_OP_OPEN, TARV_OP_START});
             Capture(AUDIO_SOURCE_VOICE_COMMUNICATION);
         }},
        {"modem",
         [this] {
             SetMode(AUDIO_MODE_IN_CALL);
             hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
             Voice(TARV_OP_START);
         }},
    };
    for (const auto& [call, start] : calls) {
        SCOPED_TRACE(call);
        Boot(Configs("VoipScene", "<TddSwitch tddEnable='true'/>"));
        start();
        // Unless the call really changed the nodes, finding them restored below would prove
        // nothing.
        ASSERT_THAT(TakeTdd(), ElementsAre("active"));
        ASSERT_EQ(ReadFile(CHARGER_NODE), CHARGER_LIMITED);
        // Drops the states logged by the call, so that the ones compared below come from the
        // shutdown.
        TakeLog();

        DeInitTarvAudio();
        EXPECT_THAT(TakeTdd(), ElementsAre("default"));
        EXPECT_THAT(Starting("I status ", TakeLog()), ElementsAre("I status 0", "I status 163"));
        EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_FREE);
    }
}

TEST_F(CaptureScenesTest, TheTddSwitchIsLeftAloneUnlessItIsConfiguredAsTrue) {
    // No element, an element without the attribute, and a value that differs from "true" in its
    // case. Just the second one is logged as not enabled.
    for (const std::string configs : {"", "<TddSwitch/>", "<TddSwitch tddEnable='True'/>"}) {
        Boot(Configs("VoipScene", configs));
        EXPECT_EQ(Logged("I tdd switch not enable"), configs == "<TddSwitch/>") << configs;
        SetMode(AUDIO_MODE_IN_COMMUNICATION);
        Route(AUDIO_DEVICE_OUT_EARPIECE);
        Out(DOWNLINK, {TARV_OP_OPEN, TARV_OP_START});
        EXPECT_THAT(TakeTdd(), IsEmpty()) << configs;
        DeInitTarvAudio();
        TakeLog();
    }
}

TEST_F(CaptureScenesTest, TheSourceAndTheHostsSwitchesChooseBetweenRecordingAndPreprocessing) {
    WriteFile(DTS + "borani_whisper", "true");
    Boot("", Watch({"asr_aec=1"}));
    Out(MUSIC, {TARV_OP_OPEN, TARV_OP_START});
    // Settings last from row to row, so the order matters. The lower-case "on" turns the answer
    // back to OFF, as "ON" is the one spelling that counts. The same text sets the echo mode to
    // STANDARD, which gives source 1999 its scene in the next row; "bypass" changes nothing, and
    // "BYPASS" takes the scene away. Source 6 follows ASR_AEC instead, and the recording sources
    // 0, 1 and 5 depend on neither.
    const struct {
        std::string setting;
        audio_source_t source;
        std::string scene;
        std::string answer;
    } steps[] = {
        {"", 0, "RecordScene", "OFF"},
        {"", 5, "RecordScene", "OFF"},
        {"", 6, "", "OFF"},
        {"ASR_AEC=ON", 6, "PreprcScene", "ON"},
        {"", 1, "RecordScene", "ON"},
        {"", 1999, "", "ON"},
        {"ASR_AEC=on;asr_aec_mode=STANDARD", 6, "", "OFF"},
        {"", 1999, "PreprcScene", "OFF"},
        {"asr_aec_mode=bypass", 1999, "PreprcScene", "OFF"},
        {"asr_aec_mode=BYPASS", 1999, "", "OFF"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.setting << ' ' << step.source);
        Set(step.setting);
        Capture(step.source);
        EXPECT_EQ(ActiveScene(UPLINK), step.scene);
        EXPECT_EQ(Holds("asr_aec=1", UPLINK), step.scene == "PreprcScene");
        EXPECT_EQ(Ask("ASR_AEC"), step.answer);
        // The open music output must not pick up the scene of the capture.
        EXPECT_EQ(ActiveScene(MUSIC), "");
    }
}

TEST_F(CaptureScenesTest, APhoneWithoutWhisperIgnoresTheEchoMode) {
    // The node exists but says false, which has to count as a phone without the feature: the
    // setting leaves no scene and no line in the log.
    WriteFile(DTS + "borani_whisper", "false");
    Boot();
    Set("asr_aec_mode=STANDARD");
    Capture(AUDIO_SOURCE_WHISPER);
    EXPECT_EQ(ActiveScene(UPLINK), "");
    EXPECT_FALSE(Logged("asr_aec_mode"));
}

}  // namespace
}  // namespace tarv::test
