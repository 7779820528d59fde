// The scenes around a modem call: its mutes, ride mode, the volume boost, the BSD phone and the call itself.
#include "scene/scene_fixture.h"

namespace tarv::test {
namespace {

using CallScenesTest = SceneTest;

constexpr int STREAM = 5;

// On the Vesk platform, where a key becomes one of the DSP's switches.
class MuteSwitchTest : public LibraryTest {
protected:
    static std::string Output(bool muted) { return Switch("0bdf", muted, "00"); }
    static std::string Input(bool muted) { return Switch("0cdf", muted, "00"); }
    static std::string Call(bool muted) { return Switch("0edf", muted, "0e"); }

    struct Case {
        // The events before the last one merely set the scene; what they send is not compared.
        Lines events;  // settings, and "start" or "stop" of a voice session: 1, or the hexadecimal id that follows
        Lines sentByLast;
    };

    // Each case on a library of its own.
    void Check(const std::vector<Case>& cases) {
        for (const Case& row : cases) {
            // A fresh start for each row, so that mutes and sessions remembered from one row
            // cannot reach the next.
            Boot();
            for (const std::string& event : row.events) {
                // Drops what the start and the earlier events sent, which leaves the messages of
                // the last event for the comparison below.
                TakeDsp();
                Play(event);
            }
            EXPECT_EQ(TakeDsp(), row.sentByLast) << testing::PrintToString(row.events);
            DeInitTarvAudio();
        }
    }

private:
    static void Play(const std::string& event) {
        // Without a space, find returns npos and the whole event is the verb. A setting such as
        // "mute_call=true" therefore fails both comparisons and is passed on whole.
        const std::string verb = event.substr(0, event.find(' '));
        if (verb != "start" && verb != "stop") {
            return Set(event);
        }
        // For "start 22" the verb has 5 characters of 8, the rest is " 22", and stoul skips the
        // blank and reads it in base 16 as 34. A bare "start" has no rest and means session 1.
        const auto session =
            static_cast<uint32_t>(verb.size() < event.size() ? std::stoul(event.substr(verb.size()), nullptr, 16) : 1);
        Voice(verb == "start" ? TARV_OP_START : TARV_OP_STOP, session);
    }

    static std::string Switch(const std::string& id, bool muted, const std::string& stream) {
        // Output(true) thus ends in 24 hexadecimal digits: the id 0bdf, 01 for muted, ten zeros,
        // the stream's 00 and six more zeros.
        return "async c00c4170 " + id + (muted ? "01" : "00") + "0000000000" + stream + "000000";
    }
};

TEST_F(CallScenesTest, EmergencyMutesApplyAtOnceAndAgainWhenACallStartsUntilItEnds) {
    Boot();
    // Returns the calls that the voice operation itself caused, as long as the notes before it
    // were taken.
    const auto mutesOf = [](int op) {
        Voice(op);
        return TakeNotes();
    };
    Play({{"input_mute=true", {"mute tx input_mute"}, {"I set input mute state to 1"}}});
    // The request was applied when it was made, and the start of the call applies it once more.
    EXPECT_THAT(mutesOf(TARV_OP_START), ElementsAre("mute tx input_mute"));

    Play({{"mute_call=true", {"mute rx mute_call"}, {"I mute_call set output mute state to 1"}}});
    // An ordinary output stream that starts and stops is no call: it neither repeats the mutes nor
    // forgets them.
    hal.AddOutput(STREAM);
    Out(STREAM, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_STOP});
    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_EQ(Ask("mute_call"), "true");
    // Nobody has asked for output_mute yet. At the start of a call, a mute_call request is carried
    // out as an output mute, and that comes before the input mute.
    EXPECT_THAT(mutesOf(TARV_OP_START), ElementsAre("mute rx output_mute", "mute tx input_mute"));

    Play({{"output_mute=true", {"mute rx output_mute"}, {"I set output mute state to 1"}}});
    // The end lifts the call mute as well as the two that the start repeated, and the requests go
    // with them, so the next call starts without a mute.
    EXPECT_THAT(mutesOf(TARV_OP_STOP),
                ElementsAre("unmute rx output_mute", "unmute tx input_mute", "unmute rx mute_call"));
    EXPECT_EQ(Ask("mute_call"), "");
    EXPECT_THAT(mutesOf(TARV_OP_START), IsEmpty());
}

TEST_F(CallScenesTest, LiftingEitherDownlinkMuteForgetsBoth) {
    Boot();
    Play({{"mute_call=true", {"mute rx mute_call"}},
          {"output_mute=false", {"unmute rx output_mute", "unmute rx mute_call"}}});
    EXPECT_EQ(Ask("mute_call"), "");

    // The calls come as input, output, call, although the text names the keys the other way round.
    // The lifted call mute is handled last and so cancels the output mute that the same text asked
    // for, which is why the start below repeats nothing.
    Play({{"mute_call=false;output_mute=true;input_mute=false",
           {"unmute tx input_mute", "mute rx output_mute", "unmute rx mute_call"}}});
    Voice(TARV_OP_START);
    EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(MuteSwitchTest, NoDownlinkSwitchOutlivesTheRequestForWhichItWasSet) {
    // A mute_call request sets the call switch at once and the output switch when a call starts,
    // and lifting it has to undo exactly these. After "mute_call=true", "mute_call=false" sends
    // Call(false) alone; with a start between them it also sends Output(false). A second start
    // changes nothing about that. The end of a call sends Output(false) and Input(false) in any
    // case, but Call(false) only if that switch is still set.
    Check({
        {{"mute_call=true", "start", "stop"}, {Output(false), Input(false), Call(false)}},
        {{"mute_call=true", "output_mute=false"}, {Output(false), Call(false)}},
        {{"mute_call=true", "start", "mute_call=false"}, {Call(false), Output(false)}},
        {{"mute_call=true", "start", "start", "mute_call=false"}, {Call(false), Output(false)}},
        // What is not set is not lifted.
        {{"mute_call=true", "mute_call=false"}, {Call(false)}},
        {{"mute_call=true", "start", "stop", "start", "stop"}, {Output(false), Input(false)}},
        {{"mute_call=true", "start", "stop", "mute_call=false"}, {Call(false)}},
        {{"mute_call=true", "start", "mute_call=false", "mute_call=false"}, {Call(false)}},
        // An output mute that the host asked for stays, be it through ride mode.
        {{"output_mute=true;mute_call=true", "start", "mute_call=false"}, {Call(false)}},
        {{"INCALL_MUSIC_Enable=true", "mute_call=true", "start", "mute_call=false"}, {Call(false)}},
        {{"mute_call=true", "start", "output_mute=true", "mute_call=false"}, {Call(false)}},
        {{"output_mute=true;mute_call=false", "mute_call=true", "start", "mute_call=false"}, {Call(false)}},
    });
}

TEST_F(MuteSwitchTest, ACallEndsWithTheLastOfItsSessions) {
    // Stopping a session that is not running, or one of two that are, sends nothing. In the fifth
    // row, 22 is still running after 11 stopped and 33 was stopped in vain, so the request
    // survives and the start of 33 sends Input(true) again. In the last row, 22 is the last to
    // stop and both directions are opened.
    Check({
        {{"input_mute=true", "start 11", "start 22", "stop 11"}, {}},
        {{"input_mute=true", "start 11", "start 22", "stop 33"}, {}},
        {{"input_mute=true", "stop 33"}, {}},
        {{"input_mute=true", "start 11", "stop 11", "stop 11"}, {}},
        {{"input_mute=true", "start 11", "start 22", "stop 11", "stop 33", "start 33"}, {Input(true)}},
        {{"input_mute=true", "start 11", "start 22", "stop 11", "stop 22"}, {Output(false), Input(false)}},
    });
}

TEST_F(MuteSwitchTest, RideModeKeepsBothDirectionsMutedThroughTheEndOfACall) {
    // While ride mode is on, the end of a call does not open the output or the input, but it still
    // lifts the call switch, as the third row shows. In the fourth row the stop forgets the input
    // request though the direction stays muted, so the start after ride mode sends nothing.
    Check({
        {{"INCALL_MUSIC_Enable=true", "start", "stop"}, {}},
        {{"INCALL_MUSIC_Enable=true", "input_mute=true;output_mute=true", "start", "stop"}, {}},
        {{"INCALL_MUSIC_Enable=true", "mute_call=true", "start", "stop"}, {Call(false)}},
        // The requests are forgotten all the same.
        {{"INCALL_MUSIC_Enable=true", "input_mute=true", "start", "stop", "INCALL_MUSIC_Enable=false", "start"}, {}},
        {{"INCALL_MUSIC_Enable=true", "INCALL_MUSIC_Enable=false", "start", "stop"}, {Output(false), Input(false)}},
    });
}

TEST_F(MuteSwitchTest, RideModeBesideTheEndOfACallLeavesBothDirectionsAlike) {
    Boot();
    Voice(TARV_OP_START);
    TreatLogAsCalls();
    // Ride mode is switched on while the end of the call is at its input mute, with the output
    // already opened.
    Overlap(
        "log enter state:0 key:input_mute", [] { Voice(TARV_OP_STOP); }, [] { Set("INCALL_MUSIC_Enable=true"); });
    Lines sent = TakeDsp();
    // Messages of a switch that this test does not compare.
    std::erase_if(sent, [](const std::string& message) { return message.find(" 0ddf") != std::string::npos; });
    // The two messages that open the directions come first and together, and the mutes of ride
    // mode follow. If the two threads mixed, one direction could end open and the other muted.
    EXPECT_THAT(sent, ElementsAre(Output(false), Input(false), Input(true), Output(true), Input(true), Output(true)));
}

TEST_F(CallScenesTest, TheAssistantCallSwitchIsZeroOnAPhoneWithoutItsNode) {
    Boot();
    EXPECT_EQ(Ask("vassistant_call"), "0");
    DeInitTarvAudio();
    // Written between the shutdown and the next start, so the second library finds the node from
    // the beginning.
    WriteFile(DTS + "vassistant_call", "true");
    Boot();
    // The mute has no value to report and adds nothing to the answer, not even a separator.
    EXPECT_EQ(Ask("mute_call;vassistant_call"), "1");
}

TEST_F(CallScenesTest, RideModeMutesBothDirectionsAndClaimsEveryStream) {
    Boot();
    Play({{"INCALL_MUSIC_Enable=true",
           {"mute rx INCALL_MUSIC_Enable", "mute tx INCALL_MUSIC_Enable"},
           {"I INCALL_MUSIC_RIDEMODE_ENABLE 0"}},
          {"other=false"}});
    // The unrelated key with the value false has not ended ride mode. The scene holds for a handle
    // without a stream, too.
    EXPECT_EQ(ActiveScene(STREAM), "RideModeScene");
    EXPECT_EQ(ActiveScene(TARV_ALL_STREAMS), "RideModeScene");

    Play({{"INCALL_MUSIC_Enable=false",
           {"unmute rx INCALL_MUSIC_Enable", "unmute tx INCALL_MUSIC_Enable"},
           {"I INCALL_MUSIC_RIDEMODE_ENABLE 1"}}});
    EXPECT_EQ(ActiveScene(STREAM), "");
}

TEST_F(CallScenesTest, TheVolumeBoostStartsOnlyInACallOnThePhonesOwnSpeakersAndOutlastsIt) {
    const std::string on = "VOICE_LVM_Enable=true";
    const std::string off = "VOICE_LVM_Enable=false";
    Boot();
    SetMode(AUDIO_MODE_IN_CALL);
    // In a call, but without the capability node, so nothing may happen.
    Play({{on}});
    DeInitTarvAudio();

    WriteFile(DTS + "audio_capability/lvm_support", "true");
    Boot();
    // With the node but outside a call, so nothing happens here either. The wired headset below is
    // the third reason to refuse, and the earpiece finally lets the boost start.
    Play({{on}});
    SetMode(AUDIO_MODE_IN_CALL);
    hal.adev.out_devices = AUDIO_DEVICE_OUT_WIRED_HEADSET;
    Play({{on}, {off, {}, {"I LvmScene: Lvm mode is already closed"}}});
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    Play({{on, {"lvm volume_boost=on"}, {"I LvmScene: set volume boost on"}},
          {on, {}, {"I LvmScene: Lvm mode is already opened"}},
          {"VOICE_LVM_Enable=0"}});

    SetMode(AUDIO_MODE_NORMAL);
    // Still on after the call ended, and after "VOICE_LVM_Enable=0", which counts as neither true
    // nor false. Switching it off works outside a call as well.
    EXPECT_EQ(Ask("VOICE_LVM_Enable"), "true");
    Play({{off, {"lvm volume_boost=off"}}});
    EXPECT_EQ(Ask("VOICE_LVM_Enable"), "");
}

TEST_F(CallScenesTest, TheBsdPhoneGoesOnlyForwardOrToIdleAndOnlyWhenTheDspAgrees) {
    const std::string state = "BSD_phone_state=";
    const Lines idle = {"dsp 1 c6dd000000000000"};
    const Step turnOn = {state + "phone_turnon", {"dsp 1 c6dd000001000000"}, {"I bsd phone status 1 succ"}};
    Boot();
    // From idle, neither idle nor lineon sends anything; turnon has to come first. Then a repeated
    // turnon is ignored, lineon moves on from 1 to 2, and turnon cannot lead back. The value has
    // to match as a whole, so "my_phone_idle" is ignored where "phone_idle" returns to idle.
    Play({{state + "phone_idle"},
          {state + "phone_lineon"},
          turnOn,
          {state + "phone_turnon"},
          {state + "phone_lineon", {"dsp 1 c6dd000002000000"}},
          {state + "phone_turnon"},
          {state + "my_phone_idle"},
          {state + "phone_idle", idle}});
    // Each of these values ends the call like phone_idle does, with the same message. The turnOn
    // at the head of each round also shows that the round before it really ended in idle.
    for (const char* end : {"phone_mute_on", "phone_hold", "bsd_hang_up"}) {
        Play({turnOn, {state + end, idle}});
    }

    SetDspResult(-5);
    // The refused turnon is sent but does not count: the lineon after it stays silent, as it would
    // from idle. That the same turnon is sent again once the DSP agrees confirms it.
    Play({{turnOn.setting, turnOn.calls, {"I bsd phone status 1 not succ"}}, {state + "phone_lineon"}});
    SetDspResult(0);
    Play({turnOn});
}

TEST_F(CallScenesTest, OnlyAStartThatIsTrueStartsTheMosTest) {
    const std::string start = "dsp 1 21df0100";
    const std::string stop = "dsp 1 21df0000";
    Boot();
    // A start with the value false sends the stop message. With both keys in one text, start is
    // sent before stop, although the text names stop first.
    Play({{"typec_mos_test_start=true", {start}, {"I key: typec_mos_test_start, value: true, ret: 0"}},
          {"typec_mos_test_start=false", {stop}},
          {"typec_mos_test_stop=true;typec_mos_test_start=true", {start, stop}}});
}

TEST_F(CallScenesTest, TheThirdModemCountsInASatelliteCallOnExactlyItsDevices) {
    Boot("", Watch({"thirdmodem=1"}));
    // The right device in a modem call is not enough while the satellite modem has not been named.
    hal.adev.out_devices = AUDIO_DEVICE_OUT_USB_HEADSET;
    SetMode(AUDIO_MODE_IN_CALL);
    EXPECT_EQ(ActiveScene(STREAM), "VoiceCallScene");
    EXPECT_FALSE(Holds("thirdmodem=1"));

    Set("USEDMODEM=satemodem");
    // The whole set of devices has to match, not a single bit: 0x4000000 counts, but 0x4000002
    // with one more bit does not, and 0x20800000 counts while 0x20000000, one of its two bits,
    // does not.
    const std::pair<audio_devices_t, bool> cases[] = {
        {0x4000000, true}, {0x4000002, false}, {0x20000000, false}, {0x2, false}, {0x20800000, true}};
    for (const auto& [devices, holds] : cases) {
        hal.adev.out_devices = devices;
        EXPECT_EQ(Holds("thirdmodem=1"), holds) << devices;
    }
    // The modem setting and the last devices, which matched, are still in place, so the mode alone
    // makes the difference here.
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    EXPECT_FALSE(Holds("thirdmodem=1"));
    EXPECT_EQ(ActiveScene(STREAM), "");
}

}  // namespace
}  // namespace tarv::test
