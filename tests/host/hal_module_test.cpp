/*
 * Drives the library as the audio HAL does: through the module object it registers, the device and
 * stream records passed to that object's hooks, and the events and messages the HAL sends out.
 * HalModuleTest initialises the linked library's module with a set of routing expressions, then
 * checks the fields written back into the records and the journal of the fakes. UnloadTest loads a
 * second copy of the library instead and closes it at awkward moments, to see whether it leaves
 * memory and takes its registrations along. In both, a module must be initialised before its hooks
 * have any effect worth checking.
 */
#include <dlfcn.h>

#include "effect_chain_host/workstation.h"
#include "host/audio_tarv_wrap.h"
#include "host/host_rig.h"
#include "sound_unit_hub/workstation.h"

namespace tarv::test {
namespace {

using ::testing::SizeIs;

const std::string ULTRASONIC_NODE = DTS + "ultrasonic_info/support_ultrasonic";

// Works on the module that the linked library registers by itself. That module outlives a single
// test, so each one ends with a shutdown.
class HalModuleTest : public StreamRig {
protected:
    void TearDown() override { module->DeInit(adev); }

    // Takes bare expression elements and wraps them in their root. The notes of the initialisation
    // are dropped, so a test's first TakeNotes shows just its own actions.
    void Init(const std::string& expressions = "") {
        WriteConfig("<expressions>" + expressions + "</expressions>");
        ASSERT_EQ(module->Init(adev), 0);
        TakeNotes();
    }

    // Keeps the HAL's order: the first event is sent while the record still holds the old devices
    // and the payload already the new ones, the second when both agree.
    void ChangeDevices(audio_devices_t devices) {
        AudioEventManager::GetInstance().Notify(EVENT_BEFORE_DEVICE_UPDATE, adev, &devices);
        adev->out_devices = devices;
        AudioEventManager::GetInstance().Notify(EVENT_AFTER_DEVICE_UPDATE, adev, &devices);
    }

    // The result tells whether a handler is registered for the topic, not whether the message led
    // to anything.
    bool Report(std::string_view message) { return DispatchMessage("hifi_faults_report", adev, message); }

    // The linked library's module comes first; a copy loaded later is found at index 1.
    const std::shared_ptr<AudioBase> module = GetAudioModules().at(0);
    audio_device* const adev = &hal.adev;
};

// The ordinary hook refuses with -1 and forwards nothing. The bypass forwards its second string,
// so "c=1" arrives and "b=1" does not.
TEST_F(HalModuleTest, TakesSettingsThroughTheBypassOnly) {
    Init();
    EXPECT_EQ(module->SetParameters(adev, "a=1", "a=1"), -1);
    EXPECT_EQ(module->SetParametersBypass(adev, "b=1", "c=1"), 0);
    EXPECT_EQ(module->SetMode(adev, AUDIO_MODE_IN_CALL), 0);
    EXPECT_THAT(TakeNotesOf({"platform.", "ThirdModem "}), ElementsAre("platform.set c=1", "ThirdModem none 0"));

    // The second string is the question here as well; the first would have been answered
    // "TddDevice". The answer is allocated with malloc and belongs to the caller, who must free
    // it.
    char* answer = module->GetParameters(adev, "TddDevice", "platform");
    EXPECT_STREQ(answer, "platform");
    std::free(answer);
}

// Expression 'a' has a known device and a key, 'b' and 'c' have a key but an unknown device. A
// device and a key are handled apart, so 'b' still sets the path although the HAL keeps its own
// device.
TEST_F(HalModuleTest, GivesTheHalTheChosenDeviceAndKeysOrLeavesItsOwn) {
    Init(
        "<expression name='a' value='audio_out_devices=2' out_device='AUDIO_DEVICE_OUT_EARPIECE' custom_key='ear'/>"
        "<expression name='b' value='audio_out_devices=4' out_device='unknown' custom_key='" +
        std::string(200, 'k') +
        "'/><expression name='c' value='audio_in_devices=0x80000004' in_device='unknown' custom_key='mic'/>");
    // 77 is the HAL's own choice, returned when the library has none. The chosen device is also
    // stored in out_device_id, which becomes 0 when there is none.
    EXPECT_EQ(module->GetOutDevice(adev, 77), 1U);
    EXPECT_EQ(adev->out_device_id, 1U);
    EXPECT_EQ(module->SetOutputPath(adev), 0);
    EXPECT_EQ(module->SetInputPath(adev), 0);
    EXPECT_STREQ(adev->out_path_key, "ear");
    EXPECT_STREQ(adev->in_path_key, "mic");

    // The key in the record points to storage that the module reuses. The pointer kept here
    // therefore reads the new key after the next SetOutputPath, cut from 200 characters to 127.
    const char* const earlier = adev->out_path_key;
    adev->out_devices = 4;
    EXPECT_EQ(module->GetOutDevice(adev, 77), 77U);
    EXPECT_EQ(adev->out_device_id, 0U);
    EXPECT_EQ(module->SetOutputPath(adev), 0);
    EXPECT_EQ(earlier, std::string(127, 'k'));

    // No expression matches device 8. SetOutputPath then fails and leaves the HAL's pointer as it
    // was.
    adev->out_devices = 8;
    adev->out_path_key = "the HAL's own";
    EXPECT_EQ(module->GetOutDevice(adev, 77), 77U);
    EXPECT_EQ(module->SetOutputPath(adev), -1);
    EXPECT_STREQ(adev->out_path_key, "the HAL's own");
}

// Groups are taken in the order of the configuration, "z" before "a", and within a group the
// output key goes before the input key, even though the input expression is written first in "z".
// A group without a key adds nothing.
TEST_F(HalModuleTest, AppliesTheKeysOfEveryGroupButThePrimaryOne) {
    Init(
        "<expression name='p' value='mode=0' out_device='x' custom_key='primary'/>"
        "<ExpressionGroup name='z'>"
        "<expression name='a' value='audio_in_devices=0x80000004' in_device='x' custom_key='z-in'/>"
        "<expression name='b' value='audio_out_devices=2' out_device='x' custom_key='z-out'/></ExpressionGroup>"
        "<ExpressionGroup name='keyless'><expression name='c' value='mode=0' out_device='x'/></ExpressionGroup>"
        "<ExpressionGroup name='a'><expression name='d' value='mode=0' in_device='x' custom_key='a-in'/>"
        "</ExpressionGroup>");
    module->ApplyRoute(adev, nullptr, nullptr);
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.apply_path z-out", "hal.apply_path z-in", "hal.apply_path a-in"));
    // Without a route in the record ApplyRoute does nothing, while ApplyVolume does not need one.
    adev->route = nullptr;
    module->ApplyRoute(adev, nullptr, nullptr);
    module->ApplyVolume(adev, nullptr, nullptr);
    EXPECT_THAT(TakeNotes(),
                ElementsAre("hal.apply_volume_path z-out", "hal.apply_volume_path z-in", "hal.apply_volume_path a-in"));
}

TEST_F(HalModuleTest, AppliesTheGroupsAfterAnyNumberOfPrimaryExpressions) {
    std::string primary;
    // These take the indices 0 to 101, which puts "ultra" at 102 and "last" at 103. A search for
    // groups that gave up after a hundred expressions would miss both.
    for (int index = 0; index < 102; ++index) {
        primary += "<expression name='p" + std::to_string(index) + "' value='mode=0' out_device='x' custom_key='p'/>";
    }
    Init(primary +
         "<ExpressionGroup name='ultra'><expression name='u' value='mode=0' out_device='x' custom_key='ultra'/>"
         "</ExpressionGroup><ExpressionGroup name='last'>"
         "<expression name='l' value='mode=0' in_device='x' custom_key='last'/></ExpressionGroup>");
    module->ApplyRoute(adev, nullptr, nullptr);
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.apply_path ultra", "hal.apply_path last"));
}

// Of the four output types tried, 13 and 17 are transient: starting them also opens the stream at
// the platform, and stopping them closes it. For 12 and 18 that is left to OutOpen and OutClose.
TEST_F(HalModuleTest, OpensAndClosesATransientStreamWithItsStartAndStop) {
    const Lines lasting = {"VoipScene.update 0 13", "VoipScene.start 0 13", "adm.enable", "VoipScene.stop 0 13",
                           "adm.disable 13"};
    Lines transient = lasting;
    transient.insert(transient.begin(), "platform.tarv_open 13");
    // The close belongs before the last line, between the scene's stop and adm.disable.
    transient.insert(transient.end() - 1, "platform.tarv_close 13");
    const auto told = [] { return TakeNotesOf({"platform.tarv_open", "platform.tarv_close", "VoipScene", "adm"}); };
    WatchAdm();
    Init();
    for (const uint32_t useCase : {12, 13, 17, 18}) {
        out.output_type = useCase;
        module->OutStart(&out);
        module->OutStop(&out);
        EXPECT_EQ(told(), useCase == 13 || useCase == 17 ? transient : lasting) << useCase;
    }
    // The record still has type 18 from the loop, for which start and stop opened nothing, so
    // these notes come from the open and close hooks.
    module->OutOpen(&out);
    module->OutClose(&out);
    EXPECT_THAT(told(), ElementsAre("platform.tarv_open 13", "platform.tarv_close 13"));
}

// The description joins the capture mask with the echo reference mask and converts the period to
// the stream's rate. In the first row 0xC and 0x10 give 0x1c, 3 channels and a frame of 3 * 2 = 6
// bytes, and 960 frames at 48000 become 320 at 16000. The second row adds 8 and 4 channels to 12.
// The last two combinations fall back to stereo, 0xC, and a card rate of 0 gives period 0 instead
// of a division by zero.
TEST_F(HalModuleTest, DescribesACaptureStreamBeforeTheHalListsIt) {
    const struct {
        audio_channel_mask_t mask;
        audio_channel_mask_t ecMask;
        uint32_t flags;
        uint32_t cardRate;
        std::string described;
    } cases[] = {
        {0xC, 0x10, 0, 48000, "mask=0x1c,flags=0x20,channels=3,rate=16000,period=320,frame=6"},
        {0x800000FF, 0x3C, 1, 16000, "mask=0x6303fc,flags=0x1,channels=12,rate=16000,period=960,frame=24"},
        {0x800001FF, 0x3C, 1, 0, "mask=0xc,flags=0x1,channels=2,rate=16000,period=0,frame=4"},
        {0x3, 0x40000010, 1, 0, "mask=0xc,flags=0x1,channels=2,rate=16000,period=0,frame=4"},
    };
    Init();
    // The HAL's list is empty while the hooks run, yet the log must still count this stream as the
    // one in standby.
    adev->inputs[0] = nullptr;
    // Given without the input bit; the description shows it added, as 0x80000080.
    in.device = 0x80;
    in.sample_rate = 16000;
    for (const auto& row : cases) {
        in.channel_mask = row.mask;
        in.ec_channel_mask = row.ecMask;
        in.flags = row.flags;
        in.config = {.rate = row.cardRate, .period_size = 960};
        module->InOpen(&in);
        module->InStart(&in);
        module->InStop(&in);
        module->InClose(&in);
        const Lines log = TakeLog();
        EXPECT_THAT(log, Contains("I open in stream 14,format=1," + row.described + ",device=0x80000080"));
        EXPECT_THAT(log, Contains("I open in stream 14, source=1, standbys=1,actives=0"));
        EXPECT_THAT(log, Contains("I close in stream 14"));
        EXPECT_THAT(TakeNotes("VoipScene"),
                    ElementsAre("VoipScene.update 0 14", "VoipScene.start 0 14", "VoipScene.stop 0 14"));
    }
}

// A null record makes each hook return without a note. Where a value is due, the HAL's own device
// comes back, or -1; the two event listeners want both the record and the payload.
TEST_F(HalModuleTest, DoesNothingWithoutARecord) {
    Init();
    for (const auto hook : {&AudioBase::OutOpen, &AudioBase::OutStart, &AudioBase::OutStop, &AudioBase::OutClose}) {
        (*module.*hook)(nullptr);
    }
    for (const auto hook : {&AudioBase::InOpen, &AudioBase::InStart, &AudioBase::InStop, &AudioBase::InClose}) {
        (*module.*hook)(nullptr);
    }
    module->ApplyRoute(nullptr, "", "");
    module->ApplyVolume(nullptr, "", "");
    EXPECT_EQ(module->GetOutDevice(nullptr, 77), 77U);
    EXPECT_EQ(module->SetOutputPath(nullptr), -1);
    EXPECT_EQ(module->SetInputPath(nullptr), -1);
    for (const auto listener : {TarvPreUpdateDevices, TarvAftUpdateDevices}) {
        EXPECT_EQ(listener(nullptr, ""), -1);
        EXPECT_EQ(listener(adev, nullptr), -1);
    }
    EXPECT_THAT(TakeNotes(), IsEmpty());
}

// The ultrasound stops with the old device, 2, before the scene and amplifier are touched, and
// starts with the new one, 1, after they have been updated.
TEST_F(HalModuleTest, RestsTheUltrasoundAroundAChangeOfDevicesAlsoAfterANewInit) {
    InstallPlugin("fake_echorange");
    WriteFile(ULTRASONIC_NODE, "true");
    for (int life = 0; life < 2; ++life) {
        adev->out_devices = AUDIO_DEVICE_OUT_SPEAKER;
        Init();
        // A repeated Init must not register the listeners twice, or each step below would be noted
        // twice.
        Init();
        module->OutOpen(&out);
        module->OutStart(&out);
        TakeNotes();
        ChangeDevices(AUDIO_DEVICE_OUT_EARPIECE);
        EXPECT_THAT(
            TakeNotesOf({"ultra", "VoipScene", "SmartpaDevice", "TddDevice"}),
            ElementsAre("ultra.stop 2", "VoipScene.stop 0 -1", "SmartpaDevice try_off 0", "SmartpaDevice none 0",
                        "VoipScene.update 0 -1", "VoipScene.update 0 -1", "ultra.start 1"));

        EXPECT_EQ(module->DeInit(adev), 0);
        // After the shutdown the same events must no longer reach the plugin.
        ChangeDevices(AUDIO_DEVICE_OUT_SPEAKER);
        EXPECT_THAT(TakeNotes("ultra"), IsEmpty());
    }
}

TEST_F(HalModuleTest, AChangeOfDevicesReachesTheCallOnlyWhileThereIsOne) {
    Init();
    // Mode 2 is a call, in either field. The last row shows that mode 3 keeps the call device out
    // of it although the modem mode is still 2.
    for (const auto& [mode, modemMode, told] : {std::tuple{2, 0, 1}, {0, 2, 1}, {0, 0, 0}, {3, 2, 0}}) {
        adev->mode = mode;
        adev->modem_mode = modemMode;
        ChangeDevices(AUDIO_DEVICE_OUT_EARPIECE);
        EXPECT_THAT(TakeNotes("TddDevice Voice"), SizeIs(told)) << mode << " " << modemMode;
    }
}

// Goes through the conditions in the order they are checked, repairing one at a time. There is no
// shutdown between the steps, so each Init has to look again instead of remembering the last
// refusal.
TEST_F(HalModuleTest, UsesNoUltrasoundWithoutTheNodeThePluginOrBothItsEntries) {
    const auto expectNone = [this](const std::string& reason) {
        Init();
        ChangeDevices(AUDIO_DEVICE_OUT_EARPIECE);
        EXPECT_THAT(TakeNotes("ultra"), IsEmpty());
        EXPECT_THAT(TakeLog(), Contains(reason));
    };
    expectNone("I not support ultrasonic");
    // The node must read exactly "true"; a capital letter counts as no.
    WriteFile(ULTRASONIC_NODE, "True");
    expectNone("I not support ultrasonic");
    WriteFile(ULTRASONIC_NODE, "true");
    expectNone("E dlopen libechorange.so fail");
    InstallPlugin("incomplete_echorange");
    expectNone("E dlsym libechorange.so fail");
}

// Collecting needs both words, "hifi_faults_report" and "mic_silent", anywhere in the message. An
// empty message is taken by the handler but not even logged.
TEST_F(HalModuleTest, CollectsTheDspLogForASilentMicrophoneAndReadsOnlyTheMessage) {
    using namespace std::string_view_literals;
    Init();
    TakeLog();
    EXPECT_TRUE(Report(""));
    Report("mic_silent");
    // The view ends after "mic", at 22 characters, while "_silent" follows in memory. Reading on
    // to the terminating zero would find both words and start a collection.
    Report("hifi_faults_report mic_silent"sv.substr(0, 22));
    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_THAT(TakeLog(), ElementsAre("I ProcessMsg process message mic_silent start",
                                       "I ProcessMsg process message hifi_faults_report mic start"));

    // The order of the words does not matter, and a zero byte between them does not end the
    // search.
    Report("mic_silent\0hifi_faults_report"sv);
    EXPECT_THAT(TakeNotesOf({"hal.trigger", "hal.dump"}),
                ElementsAre("hal.trigger_dsp_log", "hal.dump_codec_registers 0 0"));

    module->DeInit(adev);
    EXPECT_FALSE(Report("x"));
    Init();
    EXPECT_TRUE(Report("x"));
}

// The program is linked against the library, so these load and unload a copy of it.
class UnloadTest : public PeriodTest {
protected:
    void SetUp() override {
        // A copy under another path is a separate library to the loader, with its own static data,
        // so closing it can unload it while the linked one stays.
        std::filesystem::copy_file(TARV_BINARY_DIR "/lib/libTarvAudio.so", path);
        WriteConfig("<Scenes>" + Scene("RecordScene", CaptureChain("increment")) + "</Scenes><expressions/>");
        copy = dlopen(path.c_str(), RTLD_NOW);
        ASSERT_NE(copy, nullptr) << dlerror();
        // Loading registers the copy's module behind the linked one. A raw pointer holds no share
        // in an object whose code is about to be unmapped.
        module = GetAudioModules().at(1).get();
        ASSERT_EQ(module->Init(&hal.adev), 0);
    }

    bool IsLoaded() const {
        // RTLD_NOLOAD gives a handle only if the library is already in memory. It also adds a
        // reference, which must be given back at once or the probe itself would keep the copy
        // loaded.
        void* again = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        return again != nullptr && dlclose(again) == 0;
    }

    const std::filesystem::path path = PathOf("/libcopy.so");
    void* copy = nullptr;
    AudioBase* module = nullptr;
    stream_in& in = hal.AddInput(IN);
};

// Closes the copy with an output stream running and a log collection under way, and without
// DeInit. Module, message handler, event listeners and chain matchers must all be gone afterwards.
TEST_F(UnloadTest, LeavesNothingWithItsHostsEvenWithoutAShutdown) {
    stream_out& out = hal.AddOutput(OUT);
    module->OutOpen(&out);
    module->OutStart(&out);
    DispatchMessage("hifi_faults_report", &hal.adev, "hifi_faults_report mic_silent");
    dlclose(copy);

    EXPECT_FALSE(IsLoaded());
    EXPECT_TRUE(Logged("hifi.log fail")) << "the copy of the DSP's log has ended";
    EXPECT_THAT(GetAudioModules(), SizeIs(1));
    EXPECT_FALSE(DispatchMessage("hifi_faults_report", &hal.adev, "x"));

    // Whatever the copy had left registered would crash here.
    AudioEventManager::GetInstance().Notify(EVENT_BEFORE_DEVICE_UPDATE, &hal.adev, "");
    AudioEventManager::GetInstance().Notify(EVENT_AFTER_DEVICE_UPDATE, &hal.adev, "");
    alg_chain_info info{};
    in.input_type = INPUT_UNCHAINED_FIRST;
    EXPECT_FALSE(MatchAlgChain(in, info));
    EXPECT_FALSE(MatchAlgChain(out, info));
}

// InOpen sets off a chain build; the shutdown must leave none running, since a running build keeps
// the library in memory.
TEST_F(UnloadTest, GoesAfterAShutdownThatFollowsAChainBuild) {
    module->InOpen(&in);
    module->DeInit(&hal.adev);
    dlclose(copy);
    EXPECT_FALSE(IsLoaded());
}

TEST_F(UnloadTest, GoesWithoutAShutdownOnceTheCaptureHasStarted) {
    module->InOpen(&in);
    // No shutdown follows, so the start itself has to see the build finished; otherwise the copy
    // would stay loaded as in the next test.
    module->InStart(&in);
    dlclose(copy);
    EXPECT_FALSE(IsLoaded());
}

TEST_F(UnloadTest, StaysLoadedUnderARunningChainBuild) {
    // Holds the build inside the plugin's init. It must exist before InOpen, which returns while
    // the build goes on.
    const Hold build("increment.init");
    module->InOpen(&in);
    build.AwaitEntry();
    // This gives up the host's reference, but the running build still keeps the code mapped. After
    // the release it can therefore finish and log its success.
    dlclose(copy);
    EXPECT_TRUE(IsLoaded());
    build.Release();
    EXPECT_TRUE(AwaitLogged("for RecordScene ok"));
}

}  // namespace
}  // namespace tarv::test
