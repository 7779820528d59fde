#include "stream/stream_rig.h"
#include "stream/tarv_voice.h"

namespace tarv::test {
namespace {

class VoiceTest : public StreamRig {
protected:
    void SetUp() override { Boot(); }

    static Lines Told() { return TakeNotesOf({"TddDevice ", "SmartpaDevice ", "SensorDevice ", "ThirdModem "}); }

    static Lines Statuses(const std::string& amplifier, int earpiece, int call) {
        return {"TddDevice Voice " + std::to_string(earpiece), "SmartpaDevice " + amplifier + " 0",
                "SensorDevice Voice " + std::to_string(earpiece), "SensorDevice Voice " + std::to_string(call)};
    }
};

TEST_F(VoiceTest, TellsTheDevicesWhereTheCallIsHeard) {
    const struct {
        audio_mode_t mode;
        audio_devices_t devices;
        int op;
        Lines told;
    } cases[] = {
        {AUDIO_MODE_IN_CALL, 0x1, TARV_OP_STANDBY, Statuses("force_on", 1, 162)},
        {AUDIO_MODE_IN_CALL, 0x2, TARV_OP_UPDATE, Statuses("none", 0, 162)},
        {AUDIO_MODE_IN_CALL, 0x3, TARV_OP_POST_ROUTE, Statuses("none", 0, 163)},
        {AUDIO_MODE_IN_CALL, 0x4, TARV_OP_UPDATE, Statuses("none", 0, 163)},
        {AUDIO_MODE_NORMAL, 0x1, TARV_OP_UPDATE, Statuses("none", 0, 163)},
        {AUDIO_MODE_IN_CALL, 0x1, TARV_OP_PRE_ROUTE, {"SmartpaDevice try_off 0"}},
    };
    for (const auto& row : cases) {
        hal.adev.mode = row.mode;
        hal.adev.out_devices = row.devices;
        RefTarvVoice(row.op, nullptr, 0);
        EXPECT_EQ(Told(), row.told) << row.mode << " " << row.devices;
    }
}

TEST_F(VoiceTest, StartsASessionOnceButAnswersEveryStop) {
    hal.adev.mode = AUDIO_MODE_IN_CALL;
    TakeLog();
    Voice(TARV_OP_START, 0xAB);
    Voice(TARV_OP_START, 0xAB);
    EXPECT_EQ(Told(), Statuses("force_on", 0, 162));
    Voice(TARV_OP_START, 0xCD);
    Voice(TARV_OP_STOP, 0xAB);
    Told();
    Voice(TARV_OP_STOP, 0xEF);
    EXPECT_EQ(Told(), Statuses("none", 0, 162));

    EXPECT_THAT(
        TakeLog(),
        ElementsAre("I start voice session ab, active sessions=1", "I start voice session cd, active sessions=2",
                    "I stop voice session ab, active sessions=1", "I stop voice session ef, active sessions=1"));
}

TEST_F(VoiceTest, AnnouncesOnlyAChangeOfMode) {
    SetMode(AUDIO_MODE_NORMAL);
    SetMode(AUDIO_MODE_IN_CALL);
    SetMode(AUDIO_MODE_IN_CALL);
    EXPECT_THAT(Told(), ElementsAre("ThirdModem none 0", "SmartpaDevice update_pa_algo 0"));
    EXPECT_EQ(CountLogged("I mode change from 0 to 2"), 1);
}

TEST_F(VoiceTest, ForgetsModeAndSessionsAtShutdown) {
    Voice(TARV_OP_START);
    DeInitTarvAudio();
    Boot();
    TakeLog();
    EXPECT_EQ(TarvVoice::Mode(), AUDIO_MODE_INVALID);

    SetMode(AUDIO_MODE_NORMAL);
    Voice(TARV_OP_START);
    EXPECT_THAT(TakeLog(),
                ElementsAre("I mode change from 4294967294 to 0", "I start voice session 1, active sessions=1"));
}

}  // namespace
}  // namespace tarv::test
