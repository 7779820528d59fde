/*
 * Checks which answer a question gets and what a setting changes, with nodes, properties and
 * configuration put in a known state. Tests that need files write them before Boot and then ask or
 * set through the fixture's helpers. One table of questions runs against a phone that has the
 * nodes and a shorter one against a phone without them. The last two tests cover an answer that
 * depends on running streams and a value that is kept until a setting has it read again.
 */
#include "portbase/osal.h"
#include "scene/scene_fixture.h"
#include "utils/tarv_config.h"

namespace tarv::test {
namespace {

constexpr const char* VRM_DATA = "/sys/bus/platform/drivers/qz_audio_info/qz_audio_info/vrm_data";

class CommonSceneTest : public SceneTest {
protected:
    static void ExpectAnswers(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [keys, answer] : cases) {
            EXPECT_EQ(Ask(keys), answer) << keys;
        }
    }
};

TEST_F(CommonSceneTest, AnswersFromNodesPropertiesAndSystemParametersInAFixedOrder) {
    // The explicit length keeps the NUL that ends a device-tree string; the answer has to come
    // back without it.
    WriteFile(DTS + "hardware_info/mic_num", std::string("3\0", 2));
    WriteFile(DTS + "audio_capability/dolphin", "yes");
    WriteFile(DTS + "audio_capability/music_region_enable", "region");
    WriteFile(DTS + "audio_channel_rotation_info/angle", "90");
    WriteFile(DTS + "asr_enable", "true");
    WriteFile(DTS + "multi_mic_enable", "true");
    WriteFile(DTS + "speaker_test_content", "left,right");
    WriteFile("/odm/etc/audio/mic_volume_threshold", "-40\n");
    WriteFile("/proc/device-tree/dravon_audio_info/hardware_info/direct_devices", "0x1c");
    WriteFile(VRM_DATA, "vrm");
    WriteFile("/etc/properties", "ro.audio.channelSwitch=true\nvendor.tarv.audio.param.version=v7\n");
    Boot(
        "<Parameters><SystemParameters><item Key='b' Value='lower'/><item Key='Z' Value='upper'/>"
        "</SystemParameters></Parameters>");
    // In the rows that pair keys to test the order, the winner stands last, so being asked first
    // does not help a key. get_hifi_log_path wins with an empty answer, which still keeps
    // audio_channel_switch and b from answering. Z beats b although the configuration lists it
    // second. A missing hardware_info node passes over audio_capability, yet lets b answer. The
    // node's 0x1c comes back in decimal, as 28.
    ExpectAnswers({
        {"hardware_info#mic_num", "3"},
        {"audio_capability=dolphin", "yes"},
        {"music_region_enable=../ignored", "region"},
        {"mic_volume_threshold", "-40"},
        {"audio_channel_rotation_info=angle", "90"},
        {"direct_devices;get_vrm_data", "vrm"},
        {"typec_need_show_hires;direct_devices", "28"},
        {"asr_enable;typec_need_show_hires", "false"},
        {"omni_directional_record;asr_enable", "1"},
        {"speaker_test_content;omni_directional_record", "true"},
        {"AUD_PARAM_VER;speaker_test_content", "left,right"},
        {"get_hifi_log_path;AUD_PARAM_VER", "v7"},
        {"b;audio_channel_switch;get_hifi_log_path", ""},
        {"b;audio_channel_switch", "true"},
        {"b", "lower"},
        {"b;Z", "upper"},
        {"audio_capability=dolphin;hardware_info=mic_num", "3"},
        {"audio_capability=dolphin;hardware_info=missing;b", "lower"},
        {"hardware_info=../speaker_test_content;b", "lower"},
        {"hardware_info=./mic_num", ""},
        {"hardware_info=..", ""},
        {"hardware_info", ""},
    });
}

TEST_F(CommonSceneTest, AnswersDefaultsOnAPhoneWithoutTheNodes) {
    WriteFile("/etc/properties", "ro.audio.channelSwitch=1\n");
    Boot();
    // The property value 1 does not switch the channels; the word true did in the test above.
    // Without its property AUD_PARAM_VER answers nothing, and that still shuts out
    // audio_channel_switch.
    ExpectAnswers({
        {"direct_devices", "536870924"},
        {"asr_enable", "0"},
        {"omni_directional_record", "false"},
        {"speaker_test_content", "speaker"},
        {"audio_channel_switch", "false"},
        {"AUD_PARAM_VER;audio_channel_switch", ""},
    });
}

TEST_F(CommonSceneTest, ShowsHiresForAHiresStreamOnAUsbHeadsetThatHasAHighRate) {
    Boot();
    for (const int handle : {1, 2}) {
        hal.AddOutput(handle);
        Out(handle, {TARV_OP_OPEN, TARV_OP_START});
    }
    const auto expect = [](const std::string& answer, const std::string& line) {
        // Drops what was logged earlier, so that the exact match below sees the line of this one
        // question.
        TakeLog();
        EXPECT_EQ(Ask("typec_need_show_hires"), answer);
        EXPECT_THAT(TakeLog(), ElementsAre(line));
    };
    SetResult("hires 2", 1);
    SetResult("usb 48000", 1);
    expect("false", "I not has hires out stream");
    hal.adev.out_devices = AUDIO_DEVICE_OUT_USB_HEADSET | AUDIO_DEVICE_OUT_SPEAKER;
    expect("false", "I usb not support hires rates");
    // Arranged results persist, so each round adds a rate to the lower ones and the log must name
    // the newest: in the third round 192000, not 96000.
    for (const std::string rate : {"96000", "176400", "192000", "352800", "384000"}) {
        SetResult("usb " + rate, 1);
        expect("true", "I usb support hires rates=" + rate);
    }
    SetResult("hires 2", 0);
    expect("false", "I not has hires out stream");
}

TEST_F(CommonSceneTest, WritesTheVrmNodeAndRereadsTheCountry) {
    WriteFile(VRM_DATA, "old");
    Boot();
    // Changed after start-up, so the country stays empty until locale_changed arrives.
    osal::SetProperty("persist.global.country", "NZ");
    Set("set_vrm_data=22");
    EXPECT_EQ(ReadFile(VRM_DATA), "22");
    EXPECT_EQ(TarvConfig::Instance()->GetCountry(), "");

    Set("locale_changed;set_vrm_data=1");
    EXPECT_EQ(ReadFile(VRM_DATA), "1");
    EXPECT_EQ(TarvConfig::Instance()->GetCountry(), "NZ");
}

}  // namespace
}  // namespace tarv::test
