/*
 * Tests the small devices through the calls that the library offers, and checks what reaches their
 * nodes, the DSP and the log. Voted devices merge the wishes of several voters and write when the
 * merged state changes. Queried devices answer from files read at the time of the question. The
 * third modem combines the audio mode, a system property and parameters into messages to the DSP.
 * Boot has to come before the device calls, and files that matter at start must exist before it.
 */
#include <latch>
#include <thread>

#include "device/device_test.h"
#include "device/vote_merger.h"
#include "platform/vesk_platform.h"
#include "utils/misc_helps.h"

namespace tarv::test {
namespace {

constexpr const char* SENSOR_NODE = "/sys/class/sensors/rpc_sensor/rpc_motion_req";
constexpr const char* TDD_NODE = "/dev/audio_gpio_ctl";
const std::string TDD_ACTIVE = "40144101 7464640000000000000061637469766500000000\n";
const std::string TDD_DEFAULT = "40144101 7464640000000000000064656661756c74000000\n";

class VotedDeviceTest : public LibraryTest {
protected:
    // One vote and what it alone must add to the node; an empty text means that nothing is
    // written.
    struct Step {
        const char* voter;
        int value;
        std::string written;
    };

    VotedDeviceTest() {
        // The nodes must exist beforehand, because a device does not create a missing one.
        for (const char* node : {CHARGER_NODE, SENSOR_NODE, TDD_NODE}) {
            WriteFile(node, "");
        }
    }

    void Play(const char* device, const char* node, std::initializer_list<Step> steps) const {
        int number = 0;
        for (const Step& step : steps) {
            TarvDevice::UpdateDeviceStatus(device, step.voter, step.value);
            // Taking the file also empties it, so a step does not see the output of earlier ones.
            // The votes themselves stay in force from one Play to the next.
            EXPECT_EQ(TakeFile(node), step.written) << "step " << number;
            ++number;
        }
    }
};

TEST_F(VotedDeviceTest, TheTddSwitchIsActiveFromTheFirstVoterToTheLast) {
    Boot();
    Play("TddDevice", TDD_NODE,
         {{"A", 0, ""}, {"A", 1, TDD_ACTIVE}, {"A", 1, ""}, {"B", 1, ""}, {"A", 0, ""}, {"B", 0, TDD_DEFAULT}});
    EXPECT_EQ(CountLogged("I gpio status"), 2);
}

TEST_F(VotedDeviceTest, AnotherTddValueMovesNoPinButCountsAsAVoterAndAsAState) {
    Boot();
    // The 5 from B replaces the merged state without a write, so the repeated 1 from A is a change
    // again and is written a second time. B must still withdraw before the default returns.
    Play("TddDevice", TDD_NODE,
         {{"A", 1, TDD_ACTIVE}, {"B", 5, ""}, {"A", 1, TDD_ACTIVE}, {"A", 0, ""}, {"B", 0, TDD_DEFAULT}});
    EXPECT_TRUE(Logged("I gpio status 5"));
}

TEST_F(VotedDeviceTest, TheSensorMergesCallAndReceiverVotesApart) {
    WriteFile(DTS + "audio_sar_support", std::string("true\0", 5));
    Boot();
    Play("SensorDevice", SENSOR_NODE, {{"A", 163, ""}, {"A", 162, "162"}, {"B", 163, ""}, {"B", 162, ""}});
    // Both voters still hold 162 from the steps above. The 0 and 1 here belong to a separate merge
    // and must not release it, which is why 163 appears only after both have voted 163 below.
    Play("SensorDevice", SENSOR_NODE, {{"A", 0, ""}, {"A", 1, "1"}, {"B", 1, ""}, {"A", 0, ""}, {"B", 0, "0"}});
    Play("SensorDevice", SENSOR_NODE, {{"A", 2, ""}, {"A", 163, ""}, {"B", 163, "163"}});
    EXPECT_TRUE(Logged("E status not support 2"));
}

TEST_F(VotedDeviceTest, WithoutSarSupportTheSensorHearsOfCallsOnly) {
    Boot();
    Play("SensorDevice", SENSOR_NODE, {{"A", 1, ""}, {"A", 162, "162"}, {"A", 0, ""}});
}

TEST_F(VotedDeviceTest, TheChargerStartsFreeAndIsLimitedWhileAnyVoterAsks) {
    Boot();
    EXPECT_EQ(TakeFile(CHARGER_NODE), CHARGER_FREE);
    // The unsupported 2 must not be kept as a vote of A, or the 0 from B would not free the
    // charger.
    Play("ChargerDevice", CHARGER_NODE,
         {{"A", 1, CHARGER_LIMITED}, {"B", 1, ""}, {"A", 0, ""}, {"A", 2, ""}, {"B", 0, CHARGER_FREE}, {"B", 0, ""}});
    EXPECT_TRUE(Logged("E status not support 2"));
}

TEST_F(VotedDeviceTest, AWriteToAMissingNodeIsNotTriedAgain) {
    Boot();
    Remove(TDD_NODE);
    TarvDevice::UpdateDeviceStatus("TddDevice", "A", 1);
    EXPECT_FALSE(Exists(TDD_NODE));

    WriteFile(TDD_NODE, "");
    // The failed write still moved the merged state to active. Repeating the vote therefore writes
    // nothing, and the next change is the first to reach the restored node.
    Play("TddDevice", TDD_NODE, {{"A", 1, ""}, {"A", 0, TDD_DEFAULT}});
}

TEST_F(VotedDeviceTest, ConcurrentVotersLeaveEveryNodeInTheMergedState) {
    Boot();
    DiscardLog();
    const auto vote = [](const char* voter, bool last) {
        for (int i = 0; i <= 100; ++i) {
            // The first hundred votes alternate, starting with on; the last one sets how this
            // voter ends.
            const bool on = i < 100 ? i % 2 == 0 : last;
            TarvDevice::UpdateDeviceStatus("TddDevice", voter, on);
            TarvDevice::UpdateDeviceStatus("ChargerDevice", voter, on);
            TarvDevice::UpdateDeviceStatus("SensorDevice", voter, on ? 162 : 163);
        }
    };
    std::string ioctls;
    for (const bool oneStays : {true, false}) {
        {
            // The threads are joined at the end of this block, so the files below are read after
            // the last vote.
            const std::jthread voters[] = {std::jthread(vote, "A", false), std::jthread(vote, "B", oneStays),
                                           std::jthread(vote, "C", false)};
        }
        ioctls = ReadFile(TDD_NODE);
        EXPECT_TRUE(ioctls.ends_with(oneStays ? TDD_ACTIVE : TDD_DEFAULT));
        EXPECT_EQ(ReadFile(CHARGER_NODE), oneStays ? CHARGER_LIMITED : CHARGER_FREE);
        EXPECT_EQ(ReadFile(SENSOR_NODE), oneStays ? "162" : "163");
    }
    // The TDD node collects the writes of both rounds. The same state twice in a row would mean a
    // write without a change.
    EXPECT_EQ(ioctls.find(TDD_ACTIVE + TDD_ACTIVE), std::string::npos);
    EXPECT_EQ(ioctls.find(TDD_DEFAULT + TDD_DEFAULT), std::string::npos);
}

TEST(VoteMergerTest, AVoteDuringASlowWriteNeitherWaitsForItNorOvertakesIt) {
    std::latch writing(1);
    std::latch voted(1);
    std::vector<int> written;
    // The callback for state 1 is held until the second Cast has returned. If Cast waited for a
    // running write, both threads would block forever; if it wrote 0 at once from its own thread,
    // 0 would be recorded before 1. The plain vector also relies on the callbacks not running at
    // the same time.
    VoteMerger votes([&](int state) {
        if (state == 1) {
            writing.count_down();
            voted.wait();
        }
        written.push_back(state);
    });

    std::thread slow([&] { votes.Cast("A", 1); });
    writing.wait();
    votes.Cast("A", 0);
    voted.count_down();
    slow.join();
    EXPECT_THAT(written, ElementsAre(1, 0));
}

using QueriedDeviceTest = LibraryTest;

TEST_F(QueriedDeviceTest, TheMicrophoneAnswersWithItsNode) {
    Boot();
    EXPECT_EQ(Ask("mic_test_content"), "");
    EXPECT_TRUE(Logged("W MicDevice: get mic_test_content failed, and may not be required"));

    WriteFile(DTS + "mic_test_content", std::string("main,sub\0", 9));
    EXPECT_EQ(Ask("mic_test_content"), "main,sub");
    EXPECT_EQ(Ask("other"), "");
}

TEST_F(QueriedDeviceTest, TheFirstOfEightCardsWithAUsbIdDecidesWhetherTheHeadsetIsSupported) {
    const std::string id = TARV_USB_HEADSET_ID;
    const struct {
        int card;
        std::string content;
        std::string answer;
    } cases[] = {
        {8, id + "\n", "false"},    {7, id + "\n", "true"},    {3, id + "0\n", "false"},
        {2, id + "\nmore", "true"}, {1, "dead:beef", "false"}, {0, id, "true"},
    };
    Boot();
    for (const auto& row : cases) {
        WriteFile("/proc/asound/card" + std::to_string(row.card) + "/usbid", row.content);
        EXPECT_EQ(Ask("typec_compatibility_check"), row.answer) << row.card;
    }
}

constexpr const char* USED_MODEM = "vendor.tarv.usedmodem";
constexpr const char* STATE_SECOND = "async c00c4170 76df00000000000000000000";
constexpr const char* STATE_SATELLITE = "async c00c4170 76df00000100000000000000";

class ListeningPlatform : public VeskPlatform {
public:
    // Deletes the platform it replaces, so it must run before anything keeps a pointer to the old
    // one; SetUp therefore calls it ahead of Boot.
    static void Install() { delete singleton.exchange(new ListeningPlatform); }

    void SetParameters(const StrParams& params) override { Note("platform", params.ToStr()); }
};

class ThirdModemTest : public LibraryTest {
protected:
    void SetUp() override {
        ListeningPlatform::Install();
        Boot();
    }

    Lines Tell(const std::string& kv) const {
        TarvDevice::SetDeviceParameters(StrParams(kv));
        return TakeDsp();
    }

    Lines Enter(audio_mode_t mode) {
        SetMode(mode);
        return TakeDsp();
    }

    // Compares with a boolean Value, which an integer 1 would not equal.
    static bool InSatelliteCall() { return TarvDevice::GetDeviceStatus("ThirdModem") == Value(true); }

    static std::string UsedModem() {
        std::string value;
        MiscHelps::PropertyGetValue(USED_MODEM, value, "");
        return value;
    }
};

TEST_F(ThirdModemTest, TheSatelliteModemOfThePropertyLastsForOneCall) {
    MiscHelps::PropertySetValue(USED_MODEM, "satemodem");
    EXPECT_THAT(Enter(AUDIO_MODE_IN_COMMUNICATION), IsEmpty());

    EXPECT_THAT(Enter(AUDIO_MODE_IN_CALL), ElementsAre(STATE_SATELLITE));
    // A status update during the call sends the current state once more but does not inform the
    // platform again, as the single note below shows.
    TarvDevice::UpdateDeviceStatus("ThirdModem", "none", 0);
    EXPECT_THAT(TakeDsp(), ElementsAre(STATE_SATELLITE));
    EXPECT_THAT(TakeNotes("platform"), ElementsAre("platform USEDMODEM=satemodem"));
    EXPECT_TRUE(InSatelliteCall());

    // Leaving the call sets the property back to secondmodem, so the next call starts without the
    // satellite modem.
    EXPECT_THAT(Enter(AUDIO_MODE_NORMAL), ElementsAre(STATE_SECOND));
    EXPECT_FALSE(InSatelliteCall());
    EXPECT_EQ(UsedModem(), "secondmodem");
    EXPECT_THAT(Enter(AUDIO_MODE_IN_CALL), ElementsAre(STATE_SECOND));
}

TEST_F(ThirdModemTest, AChosenModemReachesTheDspOnlyInACall) {
    // Outside a call the choice is just stored in the property, and entering the call sends it.
    EXPECT_THAT(Tell("USEDMODEM=satemodem"), IsEmpty());
    EXPECT_EQ(UsedModem(), "satemodem");
    EXPECT_THAT(Enter(AUDIO_MODE_IN_CALL), ElementsAre(STATE_SATELLITE));

    // An unknown name is logged and leaves the choice as it was, but the unchanged state is still
    // sent again.
    EXPECT_THAT(Tell("USEDMODEM=fourth"), ElementsAre(STATE_SATELLITE));
    EXPECT_TRUE(Logged("E unknown value fourth"));
    EXPECT_THAT(Tell("USEDMODEM=secondmodem"), ElementsAre(STATE_SECOND));
    EXPECT_EQ(UsedModem(), "secondmodem");
    EXPECT_THAT(Tell("other=1"), IsEmpty());
}

TEST_F(ThirdModemTest, ACallIsNoSatelliteCallUntilTheDspHasTakenIt) {
    Enter(AUDIO_MODE_IN_CALL);
    // The DSP refuses the message, so the status must not report the satellite call that was asked
    // for.
    AnswerDsp([](auto, auto) { return -5; });
    Tell("USEDMODEM=satemodem");

    EXPECT_FALSE(InSatelliteCall());
    EXPECT_TRUE(Logged("E send thirdmodem cmd ret = -5"));
}

TEST_F(ThirdModemTest, TheFactoryLoopFeignsACallAndThenRestoresTheMode) {
    Enter(AUDIO_MODE_IN_COMMUNICATION);
    EXPECT_THAT(Tell("mmi_test=on;output_device=speaker"), IsEmpty());
    // The mode is no call, yet the loop sends the satellite state. It differs from STATE_SATELLITE
    // in its last word, which is 1 here.
    EXPECT_THAT(Tell("mmi_test=on;output_device=modem_loop;USEDMODEM=satemodem"),
                ElementsAre("async c00c4170 97dd000002000000", "async c00c4170 76df00000100000001000000"));
    EXPECT_EQ(UsedModem(), "");

    EXPECT_THAT(Tell("mmi_test=off"), ElementsAre("async c00c4170 97dd000003000000", STATE_SECOND));
    // The loop has already ended, so a second "off" sends nothing.
    EXPECT_THAT(Tell("mmi_test=off"), IsEmpty());
}

TEST_F(ThirdModemTest, ACallThatBeginsBesideTheEndOfASatelliteCallIsNotOne) {
    Tell("USEDMODEM=satemodem");
    Enter(AUDIO_MODE_IN_CALL);
    TreatLogAsCalls();
    // Modes 2 and 0 are AUDIO_MODE_IN_CALL and AUDIO_MODE_NORMAL, so this log line belongs to the
    // end of the satellite call. The new call beside it must already find the second modem, hence
    // two equal messages.
    Overlap(
        "log mode change from 2 to 0", [] { SetTarvMode(AUDIO_MODE_NORMAL); }, [] { SetTarvMode(AUDIO_MODE_IN_CALL); });
    EXPECT_THAT(TakeDsp(), ElementsAre(STATE_SECOND, STATE_SECOND));
}

TEST_F(ThirdModemTest, AChoiceThatRacesWithTheCallLeavesTheDspAndTheStatusAgreed) {
    DiscardLog();
    std::thread chooser([] {
        for (int i = 0; i < 50; ++i) {
            TarvDevice::SetDeviceParameters(StrParams(i % 2 == 0 ? "USEDMODEM=secondmodem" : "USEDMODEM=satemodem"));
        }
    });
    // The last step, 49, enters a call. Which modem is then in use depends on how the threads
    // interleave, so the test only demands that the last message and the reported status agree.
    for (int i = 0; i < 50; ++i) {
        SetMode(i % 2 == 0 ? AUDIO_MODE_NORMAL : AUDIO_MODE_IN_CALL);
    }
    chooser.join();

    const Lines sent = TakeDsp();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), InSatelliteCall() ? STATE_SATELLITE : STATE_SECOND);
}

}  // namespace
}  // namespace tarv::test
