// Hearing protection and the hearing aid's sound enhancement.
#include <cstring>

#include "portbase/osal.h"
#include "scene/scene_fixture.h"
#include "support/shortages.h"

namespace tarv::test {
namespace {

constexpr const char* DOSE_FILE = "/chip_prod/etc/audio/volume/splpredict_config.xml";
constexpr const char* METER_NODE = "/proc/hifidsp/hifi_volume_meter";
constexpr const char* WAKE_NODE = "/dev/hifi_misc";
constexpr const char* JACK = "parentcontrol_volume_wired_pid=NULL";
constexpr const char* READY = "dsp 1 59df0100";
constexpr const char* HEADSETS = "<a><NV NAME='3.5mm' PARAM_VALUE='1,-2'/></a><NV NAME='typec' PARAM_VALUE='768'/>";
constexpr size_t BLOCK_DIGITS = 13008;

class HearProtectTest : public SceneTest {
protected:
    HearProtectTest() {
        WriteFile(METER_NODE, "");
        WriteFile(WAKE_NODE, "");
    }

    void WriteDoses(const std::string& content) { WriteFile(DOSE_FILE, "<doses>" + content + "</doses>"); }
};

using SoundEnhanceTest = SceneTest;

TEST_F(HearProtectTest, LoadsTheParametersOncePerKindOfHeadset) {
    WriteDoses(HEADSETS);
    Boot();
    Play({{JACK + std::string(";parentcontrol_volume_wired=on"), {READY}, {"I wired headset type:3.5mm"}}});
    EXPECT_EQ(TakeFile(WAKE_NODE), "40044183 00000000\n");
    EXPECT_EQ(Hex(TakeFile(METER_NODE)), "0100feff");

    Play({{JACK, {READY}, {"I current wired type 0"}}});
    EXPECT_EQ(TakeFile(WAKE_NODE) + TakeFile(METER_NODE), "");

    Play({{"parentcontrol_volume_wired_pid=null", {READY}, {"I current wired type 1"}}});
    EXPECT_EQ(Hex(TakeFile(METER_NODE)), "0003");

    SetDspResult(-5);
    Play({{"parentcontrol_volume_wired_pid=3a07",
           {READY},
           {"E set wired headset para to hifi fail, ret = -5", "E set wired headset para fail, ret = -5"}}});
    EXPECT_EQ(TakeFile(METER_NODE), "");
}

TEST_F(HearProtectTest, NeverSaysReadyBeforeALoadHasSucceeded) {
    std::string longest = "0";
    for (int i = 1; i < 8192; ++i) {
        longest += ",0";
    }
    const struct {
        std::string doses;
        Lines errors;
        std::string result;
    } cases[] = {
        {"", {"E DEVICE not existed"}, "-39"},
        {"<NV NAME='typec' PARAM_VALUE='1'/>", {}, "-1"},
        {"<NV PARAM_VALUE='1'/>", {"E the node has no name"}, "-22"},
        {"<NV NAME='3.5mm'/>", {"E the node has no value"}, "-22"},
        {"<NV NAME='3.5mm' PARAM_VALUE='0," + longest + "'/>",
         {"E arguments invalid", "E set wired para headset fail"},
         "-22"},
    };
    Boot();
    for (auto row : cases) {
        WriteDoses(row.doses);
        row.errors.push_back("E parse wired para failed");
        row.errors.push_back("E set wired headset para fail, ret = " + row.result);
        Play({{JACK, {}, row.errors}});
    }

    WriteDoses("<NV NAME='3.5mm' PARAM_VALUE='" + longest + "'/>");
    for (const auto& [node, error] : {std::pair{WAKE_NODE, "E wake up fail"}, {METER_NODE, "E cannot open proc"}}) {
        Remove(node);
        Set(JACK);
        EXPECT_TRUE(Logged(error));
        EXPECT_THAT(TakeNotes(), IsEmpty());
        WriteFile(node, "");
    }
    {
        const FileSizeLimit shortWrite(1000);
        Play({{JACK,
               {},
               {"E wired para write fail", "E set wired para headset fail", "E parse wired para failed",
                "E set wired headset para fail, ret = -5"}}});
    }
    Play({{JACK, {READY}}});
    EXPECT_EQ(ReadFile(METER_NODE).size(), 2 * 8192U);
}

TEST_F(HearProtectTest, ReadsTheVolumeMeterOnlyWhileItIsOn) {
    const std::string record = "parentcontrol_volume_wired_record";
    Boot();
    Play({{"parentcontrol_volume_wired=on", {"dsp 1 58df0100"}},
          {"parentcontrol_volume_wired=OFF", {}, {"E volume_meter value error"}}});
    const struct {
        uint8_t count;
        int result;
        std::string answer;
        std::string line;
    } cases[] = {
        {2, 0, "12.34 -0.05", "I volume data:12.34 -0.05, size:2"},
        {10, 0, "12.34 -0.05 -21474836.00 0.00 0.00 0.00 0.00 0.00 0.00 1.00", "size:10"},
        {0, 0, "", "E get volume size error"},
        {11, 0, "", "E get volume size error"},
        {2, -5, "", "E get volume date fail, ret = -5"},
    };
    for (const auto& row : cases) {
        AnswerDsp([row](auto, std::span<uint8_t> reply) {
            const int32_t values[10] = {1234, -5, INT32_MIN, 0, 0, 0, 0, 0, 0, 100};
            if (Hex(std::string(reply.begin(), reply.end())) != "61df" + std::string(84, '0')) {
                return -1;
            }
            reply[2] = row.count;
            std::memcpy(&reply[4], values, sizeof values);
            return row.result;
        });
        EXPECT_EQ(Ask(record), row.answer);
        EXPECT_THAT(TakeNotes(), ElementsAre("dsp 0 60df0100"));
        EXPECT_THAT(TakeLog(), Contains(HasSubstr(row.line)));
    }

    SetDspResult(-5);
    Play({{"parentcontrol_volume_wired=off",
           {"dsp 1 58df0000"},
           {"E set volume meter switch to hifi fail, ret = -5", "E set volume meter switch fail, ret = -5"}}});
    EXPECT_EQ(Ask(record), "");
    EXPECT_THAT(TakeNotes(), IsEmpty());
}

TEST_F(HearProtectTest, IsSupportedWithAFileAtInitialisationOrByTheProperty) {
    Boot();
    WriteDoses(HEADSETS);
    EXPECT_EQ(Ask("parentcontrol_volume_issupport"), "false");
    for (const std::string value : {"2", "22"}) {
        osal::SetProperty("vendor.qz_mc.hearingdose.algoconfig", value);
        EXPECT_EQ(Ask("parentcontrol_volume_issupport"), value == "2" ? "true" : "false");
    }
    DeInitTarvAudio();
    Boot();
    EXPECT_EQ(Ask("parentcontrol_volume_issupport"), "true");
}

TEST_F(SoundEnhanceTest, CarriesValidSettingsToTheDspAndRefusesTheRest) {
    const std::string environment = "hearing_aid_environment_set=";
    const std::string effect = "hearing_aid_enhance_effect_set=";
    const std::string middle(BLOCK_DIGITS - 6, '0');
    const Lines block = {"dsp 4 a1ff" + middle + "7e", "dsp 1 64df000001000000"};
    const Lines illegal = {"E set sound enhance scence illegal"};
    Boot(Configs("SoundEnhanceScene", "<enhanceSwitch enhanceEnable='true'/>"));
    Play({
        {environment + "3;hearing_aid_switch_set=1", {"dsp 1 62df000001000000"}},
        {"hearing_aid_switch_set=0", {"dsp 1 62df000000000000"}},
        {"hearing_aid_switch_set=true", {}, {"E sound enhance switch value error"}},
        {effect + "00;" + environment + "7", {"dsp 1 63df000007000000"}},
        {environment + "0", {"dsp 1 63df000000000000"}},
        {environment + "8", {}, illegal},
        {environment + "-1", {}, illegal},
        {environment + "2x", {}, illegal},
        {environment + "4294967297", {}, illegal},
        {effect + "A1ff" + middle + "7e", block},
        {effect + "a1FF" + middle + "7Ezz", block},
        {effect + "a1ff" + middle + "7", {}, {"E in size invalid 13007"}},
        {effect + "a1ff" + middle + "7g", {}, {"E in size invalid 13008"}},
        {effect + "-1ff" + middle + "7e", {}, {"E in size invalid 13008"}},
    });

    SetDspResult(-5);
    Play({
        {effect + "a1ff" + middle + "7e",
         block,
         {"E copy sound enhance param to dsp failed", "E set sound enhance para to hifi failed, ret = -5"}},
        {environment + "1", {"dsp 1 63df000001000000"}, {"E sound enhance scene set fail, ret = -5"}},
        {"hearing_aid_switch_set=1",
         {"dsp 1 62df000001000000"},
         {"E set sound enhance switch to hifi fail, ret = -5", "E set sound enhance switch fail, ret = -5"}},
    });
}

TEST_F(SoundEnhanceTest, IgnoresItsKeysUnlessItIsConfiguredAsTrue) {
    for (const std::string configs : {"", "<enhanceSwitch/>", "<enhanceSwitch enhanceEnable='1'/>"}) {
        Boot(Configs("SoundEnhanceScene", configs));
        EXPECT_EQ(Logged("I sound enhance switch not enable"), configs == "<enhanceSwitch/>") << configs;
        Play({{"hearing_aid_switch_set=1"}});
        DeInitTarvAudio();
    }
}

}  // namespace
}  // namespace tarv::test
