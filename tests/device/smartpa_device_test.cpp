#include <array>
#include <atomic>
#include <bit>
#include <latch>
#include <map>
#include <set>
#include <thread>

#include "device/device_test.h"
#include "tarv/amp_kit.h"
#include "utils/misc_helps.h"

namespace tarv::test {
namespace {

constexpr int PLAYBACK = 13;
constexpr int CAPTURE = 14;
constexpr audio_devices_t EARPIECE = 1;
constexpr audio_devices_t SPEAKER = 2;
constexpr audio_devices_t HEADSET = 4;

// In the journal a power-on reads "kit.power_on <devices> <bypassed> <force>".
class SmartpaTest : public LibraryTest {
protected:
    SmartpaTest() {
        WriteFile(CHARGER_NODE, "");
        hal.AddOutput(PLAYBACK);
        hal.AddInput(CAPTURE, AUDIO_SOURCE_CAMCORDER);
    }

    void BootWith(const std::string& kit, const std::string& sections = "") {
        InstallPlugin(kit);
        Boot(sections);
    }

    void PlayOn(audio_devices_t devices) {
        hal.adev.out_devices = devices;
        Out(PLAYBACK, {TARV_OP_OPEN, TARV_OP_START});
        TakeNotes();
    }

    static void WritePeriod() {
        int16_t period[2 * FakeHal::PERIOD_FRAMES] = {};
        RefOutStream(PLAYBACK, TARV_OP_WRITE, period, sizeof period);
    }

    // These three answer the kit's calls.
    static Lines Status(const char* key) {
        TarvDevice::UpdateDeviceStatus("SmartpaDevice", key, 0);
        return TakeNotes("kit.");
    }

    static Lines Vote(int priority, audio_devices_t device, const char* source = "test") {
        TarvDevice::UpdateDeviceStatus("SmartpaDevice", "vote", {source, device, priority});
        return TakeNotes("kit.");
    }

    // Without the first call, which hands the kit the whole text.
    static Lines Tell(const std::string& kv) {
        TarvDevice::SetDeviceParameters(StrParams(kv));
        Lines calls = TakeNotes("kit.");
        EXPECT_EQ(calls.at(0), "kit.set_parameters " + kv);
        calls.erase(calls.begin());
        return calls;
    }

    // The kit's calls, apart from the texts that it is handed, when `second` comes while `first` is inside `entry`.
    static Lines Overlapped(const std::string& entry, const std::function<void()>& first,
                            const std::function<void()>& second) {
        Overlap(entry, first, second, [&] { Note(entry + " takes effect"); });
        Lines calls = TakeNotes("kit.");
        std::erase_if(calls, [](const std::string& call) { return call.starts_with("kit.set_parameters"); });
        return calls;
    }
};

TEST_F(SmartpaTest, TheKitIsOpenedWithTheHalAndPoweredDownBeforeItIsClosed) {
    InstallPlugin("fake_ampkit");
    WriteConfig("<expressions/>");
    ASSERT_EQ(InitTarvAudio(&hal.info), 0);
    EXPECT_EQ(Kept("kit.hal"), &hal.adev);
    EXPECT_THAT(TakeNotes("kit."), ElementsAre("kit.open"));
    PlayOn(SPEAKER);

    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes("kit."), ElementsAre("kit.power_off 0", "kit.close"));
}

TEST_F(SmartpaTest, EachStatusMakesItsOwnCallsInOrder) {
    BootWith("fake_ampkit");
    EXPECT_THAT(Status("force_on"), ElementsAre("kit.power_off 0"));

    PlayOn(SPEAKER | HEADSET);
    EXPECT_THAT(Status("force_on"), ElementsAre("kit.power_off 2", "kit.power_on 2 0 1"));
    EXPECT_THAT(Status("none"), ElementsAre("kit.power_off 2", "kit.power_on 2 0 0"));
    EXPECT_THAT(Status("anything"), ElementsAre("kit.power_off 2", "kit.power_on 2 0 0"));
    EXPECT_THAT(Status("try_off"), ElementsAre("kit.power_off 2"));

    In(CAPTURE, {TARV_OP_OPEN, TARV_OP_START});
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    EXPECT_THAT(TakeNotes("kit."), ElementsAre("kit.update_algo 3 5 6"));
}

TEST_F(SmartpaTest, ThePowerDownLockHoldsOffStatusesButNotVotes) {
    BootWith("fake_ampkit");
    PlayOn(SPEAKER);
    EXPECT_THAT(Status("pd_lock"), ElementsAre("kit.power_off 0"));
    EXPECT_THAT(Status("none"), IsEmpty());
    EXPECT_THAT(Status("force_on"), IsEmpty());
    EXPECT_EQ(CountLogged("I bypass update power status"), 2);
    EXPECT_THAT(Status("try_off"), ElementsAre("kit.power_off 2"));
    EXPECT_THAT(Vote(1, SPEAKER), ElementsAre("kit.power_on 2 0 0"));

    EXPECT_THAT(Status("pd_unlock"), ElementsAre("kit.power_on 2 0 0"));
    EXPECT_THAT(Status("none"), ElementsAre("kit.power_off 2", "kit.power_on 2 0 0"));
}

TEST_F(SmartpaTest, VotesCountFromTheMostImportantUntilTheAmplifierIsInUse) {
    const struct {
        audio_devices_t playing;
        std::map<int, audio_devices_t> votes;
        int wanted;
    } cases[] = {
        {0, {{10, SPEAKER}}, 2},
        {0, {{5, EARPIECE}, {7, SPEAKER}}, 1},
        {0, {{5, HEADSET}, {7, SPEAKER}, {9, EARPIECE}}, 6},
        {HEADSET, {{5, EARPIECE}, {7, SPEAKER}}, 5},
        {SPEAKER, {{10, EARPIECE}}, 2},
        {SPEAKER, {{0, EARPIECE}}, 3},
    };
    BootWith("fake_ampkit");
    for (const auto& row : cases) {
        PlayOn(row.playing);
        for (const auto& [priority, device] : row.votes) {
            Vote(priority, device);
        }
        EXPECT_THAT(Status("update_pa_algo"), ElementsAre(::testing::EndsWith(" " + std::to_string(row.wanted))));
        for (const auto& [priority, device] : row.votes) {
            Vote(priority, 0);
        }
    }
}

TEST_F(SmartpaTest, SourcesOfOnePriorityShareOneVote) {
    BootWith("fake_ampkit");
    EXPECT_THAT(Vote(20, SPEAKER, "first"), ElementsAre("kit.power_on 2 0 0"));
    EXPECT_THAT(Vote(20, EARPIECE, "second"), ElementsAre("kit.power_off 1", "kit.power_on 1 0 0"));
    EXPECT_THAT(Vote(20, 0, "third"), ElementsAre("kit.power_off 0"));

    TarvDevice::UpdateDeviceStatus("SmartpaDevice", "other", {"first", SPEAKER, 20});
    EXPECT_THAT(Status("none"), ElementsAre("kit.power_off 0"));
}

TEST_F(SmartpaTest, ACallOnTheEarpieceLimitsTheChargerForAsLongAsThatAloneIsPowered) {
    WriteFile(DTS + "smartpa_num", "2");
    BootWith("fake_ampkit");
    for (const char* call : {"kit.power_on", "kit.power_off"}) {
        OnCall(call, [this] { return Called("kit.sees_charger", ReadFile(CHARGER_NODE).c_str()); });
    }
    hal.adev.mode = AUDIO_MODE_IN_CALL;
    hal.adev.out_devices = EARPIECE;
    EXPECT_THAT(Status("none"),
                ElementsAre("kit.power_off 1", "kit.sees_charger 1 0", "kit.power_on 1 0 0", "kit.sees_charger 1 1"));
    EXPECT_THAT(Status("try_off"), ElementsAre("kit.power_off 1", "kit.sees_charger 1 1"));

    hal.adev.out_devices = EARPIECE | SPEAKER;
    EXPECT_THAT(Status("none"),
                ElementsAre("kit.power_off 3", "kit.sees_charger 1 1", "kit.power_on 3 0 0", "kit.sees_charger 1 0"));
}

TEST_F(SmartpaTest, AVoteThatMovesSwitchesTheOldOutputOffAndTheChargerWithIt) {
    WriteFile(DTS + "smartpa_num", "2");
    BootWith("fake_ampkit");
    for (const char* call : {"kit.power_on", "kit.power_off"}) {
        OnCall(call, [this] { return Called("kit.sees_charger", ReadFile(CHARGER_NODE).c_str()); });
    }
    EXPECT_THAT(Vote(7, EARPIECE), ElementsAre("kit.power_on 1 0 0", "kit.sees_charger 1 1"));
    EXPECT_THAT(Vote(7, EARPIECE), ElementsAre("kit.power_on 1 0 0", "kit.sees_charger 1 1"));
    EXPECT_THAT(Vote(7, SPEAKER),
                ElementsAre("kit.power_off 2", "kit.sees_charger 1 1", "kit.power_on 2 0 0", "kit.sees_charger 1 0"));
    EXPECT_THAT(Vote(7, EARPIECE),
                ElementsAre("kit.power_off 1", "kit.sees_charger 1 0", "kit.power_on 1 0 0", "kit.sees_charger 1 1"));
    EXPECT_THAT(Vote(7, 0), ElementsAre("kit.power_off 0", "kit.sees_charger 1 1"));
    EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_FREE);
}

TEST_F(SmartpaTest, ASingleAmplifierServesOnlyTheSpeaker) {
    WriteFile(DTS + "smartpa_num", "1");
    BootWith("fake_ampkit");
    EXPECT_THAT(Vote(1, EARPIECE), IsEmpty());
    EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_FREE);
    EXPECT_THAT(Vote(1, SPEAKER), ElementsAre("kit.power_off 2", "kit.power_on 2 0 0"));
}

TEST_F(SmartpaTest, ConcurrentVotersLoseNoVote) {
    BootWith("fake_ampkit");
    DiscardLog();
    const auto vote = [](int priority, audio_devices_t last) {
        for (int i = 0; i < 50; ++i) {
            Vote(priority, SPEAKER);
            Status(i % 2 == 0 ? "pd_lock" : "pd_unlock");
            Vote(priority, 0);
        }
        Vote(priority, last);
    };
    {
        const std::jthread voters[] = {std::jthread(vote, 1, 0), std::jthread(vote, 2, EARPIECE),
                                       std::jthread(vote, 3, SPEAKER)};
    }
    EXPECT_THAT(Status("none"), ElementsAre("kit.power_off 1", "kit.power_on 1 0 0"));
    EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_LIMITED);
    EXPECT_THAT(Vote(2, 0), ElementsAre("kit.power_off 2"));
}

TEST_F(SmartpaTest, TheFactoryTestBypassesTheAlgorithmForTheListedOutputs) {
    BootWith("fake_ampkit", "<Devices><Device name='SmartpaDevice' algo_bypass_value=''/></Devices>");
    for (const std::string output : {"speaker_no_algorithm", "spk_high_power_no_algo", "receiver-high-power",
                                     "modem_loop", "sound_zone_calib_spk", "sound_zone_calib_rcv"}) {
        EXPECT_THAT(Tell("mmi_test=on;output_device=" + output), ElementsAre("kit.bypass")) << output;
    }
    EXPECT_THAT(Vote(1, SPEAKER), ElementsAre("kit.power_on 2 1 0"));

    for (const char* kv : {"mmi_test=on", "mmi_test=on;output_device=speaker", "mmi_test=off;output_device=modem_loop",
                           "mmi_test_smartpa_algorithm_bypass=off"}) {
        EXPECT_THAT(Tell(kv), ElementsAre("kit.unbypass")) << kv;
    }
    EXPECT_THAT(Tell("mmi_test_smartpa_algorithm_bypass=maybe"), IsEmpty());
    EXPECT_THAT(Vote(1, SPEAKER), ElementsAre("kit.power_on 2 0 0"));
}

TEST_F(SmartpaTest, AConfiguredBypassListReplacesTheWholeDefaultOne) {
    BootWith("fake_ampkit", "<Devices><Device name='SmartpaDevice' algo_bypass_value='left,right'/></Devices>");
    EXPECT_THAT(Tell("mmi_test=on;output_device=right"), ElementsAre("kit.bypass"));
    EXPECT_THAT(Tell("mmi_test_smartpa_algorithm_bypass=on"), ElementsAre("kit.unbypass"));
}

TEST_F(SmartpaTest, TheKeysOfOneSettingActInAFixedOrder) {
    BootWith("fake_ampkit");
    PlayOn(SPEAKER);
    SetResult("kit.set_calib", -7);

    EXPECT_THAT(Tell("card_status=online;mmi_test_smartpa_algorithm_bypass=on;mmi_test=off;SmartPA_calib=1,2"),
                ElementsAre("kit.set_calib 1,2", "kit.unbypass", "kit.bypass", "kit.power_on 2 1 1"));
    EXPECT_TRUE(Logged("E error. ret:-7"));
    EXPECT_THAT(Tell("card_status=offline"), IsEmpty());
}

TEST_F(SmartpaTest, TheFirstKnownKeyDecidesAQueryAndAnUnterminatedAnswerEndsWithItsBuffer) {
    BootWith("fake_ampkit");
    EXPECT_EQ(Ask("get_smartpa_running_info;SmartPA_coef;getSmartPANV"), "oem info");
    EXPECT_EQ(Ask("get_smartpa_running_info;SmartPA_coef"), std::string(512, 'c'));
    EXPECT_EQ(Ask("show_RealTime_ChipModel;get_smartpa_running_info"), std::string(512, 'r'));
    EXPECT_EQ(Ask("show_RealTime_ChipModel"), "chip_rev2");
    EXPECT_EQ(Ask("unknown"), "");
}

TEST_F(SmartpaTest, OfTheKitsFailedQueriesOnlyTheOemTextIsPassedOn) {
    BootWith("fake_ampkit");
    for (const char* call : {"kit.get_oeminfo", "kit.get_coef", "kit.get_running_status"}) {
        SetResult(call, -1);
    }
    EXPECT_EQ(Ask("getSmartPANV"), "oem info");
    EXPECT_FALSE(Logged("ampkit oeminfo check success"));
    EXPECT_EQ(Ask("SmartPA_coef;show_RealTime_ChipModel"), "");
    EXPECT_EQ(Ask("get_smartpa_running_info"), "");
}

TEST_F(SmartpaTest, WithoutAKitOnlyTheAmplifierIsLost) {
    Boot();
    EXPECT_TRUE(Logged("E dlopen fail"));
    EXPECT_FALSE(Logged("init tarv device SmartpaDevice"));
    EXPECT_TRUE(Logged("init tarv device TddDevice"));

    PlayOn(EARPIECE);
    WritePeriod();
    EXPECT_FALSE(Logged("devPowerOnPtr"));
    EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_FREE);
}

TEST_F(SmartpaTest, AnIncompleteKitIsUsedForWhatItHas) {
    BootWith("incomplete_ampkit");
    EXPECT_EQ(CountLogged("E can not get symbols"), 17);
    EXPECT_TRUE(Logged("E can not get symbols dev_open, use default"));

    PlayOn(EARPIECE);
    WritePeriod();
    EXPECT_THAT(Status("none"), ElementsAre("kit.power_off 1"));
    EXPECT_TRUE(Logged("E devPowerOnPtr is null"));
    EXPECT_EQ(ReadFile(CHARGER_NODE), CHARGER_FREE);

    TarvDevice::SetDeviceParameters(StrParams("SmartPA_calib=1;mmi_test=off;mmi_test_smartpa_algorithm_bypass=on"));
    EXPECT_TRUE(Logged("E error. devSetSmartpaCalibPtr is nullptr"));
    EXPECT_TRUE(Logged("E error. ret:-1"));
    for (const char* key : {"getSmartPANV", "SmartPA_coef", "get_smartpa_running_info", "show_RealTime_ChipModel"}) {
        EXPECT_EQ(Ask(key), "") << key;
    }
    EXPECT_THAT(Status("update_pa_algo"), IsEmpty());
}

TEST_F(SmartpaTest, AKitThatFailsToOpenIsOnlyAskedForItsStatus) {
    SetResult("kit.open", -1);
    BootWith("fake_ampkit");
    EXPECT_TRUE(Logged("E open ampkit device fail"));

    EXPECT_THAT(Vote(1, SPEAKER), IsEmpty());
    EXPECT_TRUE(Logged("E devPowerOnPtr is null"));
    EXPECT_EQ(Ask("SmartPA_coef"), "");
    EXPECT_EQ(Ask("get_smartpa_running_info"), std::string(512, 'r'));
    DeInitTarvAudio();
    EXPECT_THAT(TakeNotes("kit."), ElementsAre("kit.get_running_status"));
}

class KitCallbackTest : public SmartpaTest {
protected:
    KitCallbackTest() { hal.adev.mmi_output = mmiOutput; }

    static const PlatformAudioCapability& Callbacks() {
        return *static_cast<const PlatformAudioCapability*>(Kept("kit.callbacks"));
    }

    // Answers what the four questions gave.
    std::string UseEveryCallback() {
        const PlatformAudioCapability& table = Callbacks();
        uint8_t packet[20] = {};
        table.setI2SClk(&hal.adev, true);
        EXPECT_EQ(table.codecDspSendSyncCmd(packet, sizeof packet, nullptr, 0), 0);
        EXPECT_EQ(table.socDspSendSyncCmd(packet, sizeof packet, nullptr, 0), 0);
        EXPECT_EQ(table.enableSmartpaAlgo(true, 2, 0), 0);
        EXPECT_EQ(table.copySmartpaParamToAdsp(packet, sizeof packet), 0);
        const char* output = table.getMMIOutput();
        return std::string(table.getProductName()) + " " + (output != nullptr ? output : "null") + " " +
               std::to_string(table.getAudioMode()) + " " + std::to_string(table.getInputSource());
    }

    char mmiOutput[4] = "spk";
};

TEST_F(KitCallbackTest, EveryCallbackLiesInItsSlot) {
    BootWith("fake_ampkit");
    const auto address = [](auto* function) { return reinterpret_cast<void*>(function); };
    const auto slots = std::bit_cast<std::array<void*, 12>>(Callbacks());

    EXPECT_EQ(slots, (std::array<void*, 12>{address(GetProductName), address(GetMMIOutput), address(GetAudioMode),
                                            address(GetInputSource), address(SetI2SClk), nullptr,
                                            address(CodecDspSendSyncCmd), address(SocDspSendSyncCmd),
                                            address(EnableSmartpaAlgo), address(CopySmartpaParamToAdsp)}));
}

TEST_F(KitCallbackTest, QuestionsFollowTheStreamsButTheProductNameStays) {
    MiscHelps::PropertySetValue("const.product.identifier", "p1");
    BootWith("fake_ampkit");
    const char* product = Callbacks().getProductName();
    EXPECT_EQ(Callbacks().getMMIOutput(), nullptr);

    MiscHelps::PropertySetValue("const.product.identifier", "p2");
    PlayOn(SPEAKER);
    In(CAPTURE, {TARV_OP_OPEN, TARV_OP_START});
    SetMode(AUDIO_MODE_IN_COMMUNICATION);
    EXPECT_EQ(UseEveryCallback(), "p1 spk 3 5");
    EXPECT_EQ(Callbacks().getProductName(), product);
}

TEST_F(KitCallbackTest, CommandsReachTheSocDspAndTheMixerButNoCodec) {
    BootWith("fake_ampkit");
    TakeLog();
    uint8_t packet[20] = {1, 2, 3};
    uint8_t answer[6] = {9, 9, 2, 0, 9, 9};
    EXPECT_EQ(Callbacks().codecDspSendSyncCmd(packet, sizeof packet, answer, sizeof answer), 0);
    EXPECT_EQ(Callbacks().enableSmartpaAlgo(true, 2, 3), 0);
    EXPECT_THAT(answer, ElementsAre(9, 9, 2, 0, 9, 9));
    EXPECT_THAT(TakeLog(), ElementsAre("I in cmd size=20,out cmd size=6", "I enable=1,pa_num=2,algo_in=3"));

    AnswerDsp([](auto, std::span<uint8_t> reply) {
        std::ranges::fill(reply, 7);
        return reply.size() == 40 ? 0 : -5;
    });
    EXPECT_EQ(Callbacks().copySmartpaParamToAdsp(packet, 3), -5);
    EXPECT_EQ(Callbacks().socDspSendSyncCmd(packet, sizeof packet, answer, sizeof answer), 0);
    EXPECT_THAT(answer, ElementsAre(9, 9, 2, 0, 7, 7));
    EXPECT_THAT(TakeDsp(), ElementsAre("sync c00c417d 010203", "sync 40184171 09df03" + std::string(2 * 17, '0')));

    Callbacks().setI2SClk(&hal.adev, true);
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.reset_route", "hal.apply_path media-speaker", "hal.update_mixer"));
}

TEST_F(KitCallbackTest, TheKitMayUseThemFromInsideEveryEntry) {
    const Lines entries = {"open",          "close",          "power_on",    "power_off",          "set_parameters",
                           "get_parameter", "set_calib",      "get_oeminfo", "get_running_status", "get_coef",
                           "bypass",        "battery_report", "unbypass",    "update_algo"};
    std::set<std::string> returned;
    for (const std::string& entry : entries) {
        OnCall("kit." + entry, [this, &returned, entry] {
            UseEveryCallback();
            returned.insert(entry);
            return 0;
        });
    }

    BootWith("fake_ampkit");
    In(CAPTURE, {TARV_OP_OPEN, TARV_OP_START});
    PlayOn(SPEAKER);
    WritePeriod();
    Vote(1, EARPIECE);
    SetMode(AUDIO_MODE_IN_CALL);
    Voice(TARV_OP_START);
    Set("SmartPA_calib=1;mmi_test=off;mmi_test_smartpa_algorithm_bypass=on;zero_volume=true");
    for (const char* key : {"getSmartPANV", "SmartPA_coef", "get_smartpa_running_info", "other"}) {
        Ask(key);
    }
    Out(PLAYBACK, {TARV_OP_UPDATE, TARV_OP_PRE_ROUTE, TARV_OP_STOP, TARV_OP_CLOSE});
    DeInitTarvAudio();
    EXPECT_THAT(returned, ::testing::UnorderedElementsAreArray(entries));
}

// Nothing shows from outside when the close has begun to wait, so the kit keeps asking while it gets there.
TEST_F(KitCallbackTest, TheKitMayUseThemInAPeriodThatACloseIsWaitingFor) {
    BootWith("fake_ampkit");
    In(CAPTURE, {TARV_OP_OPEN, TARV_OP_START});
    PlayOn(SPEAKER);
    DiscardLog();

    std::thread closer;
    std::latch closing(1);
    std::atomic<bool> closed = false;
    OnCall("kit.battery_report", [&] {
        closer = std::thread([&] {
            closing.count_down();
            Out(PLAYBACK, {TARV_OP_CLOSE});
            closed = true;
        });
        closing.wait();
        for (int i = 0; i < 200; ++i) {
            std::this_thread::yield();
            EXPECT_EQ(UseEveryCallback(), "default spk 0 5");
        }
        EXPECT_FALSE(closed);
        return 0;
    });
    WritePeriod();

    ASSERT_TRUE(closer.joinable());
    closer.join();
    EXPECT_EQ(Callbacks().getMMIOutput(), nullptr);
}

TEST_F(SmartpaTest, APowerOnThatAStopHasOvertakenDoesNotLeaveTheAmplifierOn) {
    BootWith("fake_ampkit");
    PlayOn(SPEAKER);
    const Lines calls = Overlapped(
        "kit.power_on", [] { Out(PLAYBACK, {TARV_OP_UPDATE}); }, [] { Out(PLAYBACK, {TARV_OP_STOP}); });
    EXPECT_THAT(calls,
                ElementsAre("kit.power_off 2", "kit.power_on 2 0 0", "kit.power_on takes effect", "kit.power_off 0"));
}

TEST_F(SmartpaTest, OverlappingCallsReachTheKitOneAfterTheOtherAndNothingFollows) {
    BootWith("fake_ampkit");
    PlayOn(SPEAKER);
    const auto status = [](const char* key) { return [key] { TarvDevice::UpdateDeviceStatus("SmartpaDevice", key); }; };
    const auto vote = [] { TarvDevice::UpdateDeviceStatus("SmartpaDevice", "vote", {"ultrasonic", SPEAKER, 1}); };
    const auto set = [](const char* kv) { return [kv] { Set(kv); }; };
    const struct {
        std::string heldIn;
        std::function<void()> first;
        std::function<void()> second;
        Lines calls;
    } cases[] = {
        {"kit.power_off", status("try_off"), status("try_off"), {"kit.power_off 2", "kit.power_off 2"}},
        {"kit.power_off", status("pd_lock"), vote, {"kit.power_off 0", "kit.power_on 2 0 0"}},
        {"kit.power_on", set("card_status=online"), status("pd_lock"), {"kit.power_on 2 0 1", "kit.power_off 0"}},
        {"kit.update_algo", status("update_pa_algo"), status("update_pa_algo"), Lines(2, "kit.update_algo 0 65535 2")},
        {"kit.bypass",
         set("mmi_test_smartpa_algorithm_bypass=on"),
         set("mmi_test_smartpa_algorithm_bypass=off"),
         {"kit.bypass", "kit.unbypass"}},
    };
    for (const auto& row : cases) {
        EXPECT_THAT(Overlapped(row.heldIn, row.first, row.second),
                    ElementsAre(row.calls[0], row.heldIn + " takes effect", row.calls[1]));
    }
}

}  // namespace
}  // namespace tarv::test
