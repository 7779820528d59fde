/*
 * Tells when a modem call is up, offers the word thirdmodem to the scene expressions, and passes
 * the test keys on to the DSP. Init must run before the expressions are parsed, or factors with
 * that word are refused. The call and device states are asked anew each time, so the scene keeps
 * none of its own.
 */
#include "device/tarv_device.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr const char* MOS_TEST_START = "typec_mos_test_start";
constexpr const char* MOS_TEST_STOP = "typec_mos_test_stop";

// What the HAL reports while the satellite accessory carries the call.
constexpr audio_devices_t SATELLITE_ACCESSORY_DEVICES = 0x20800000;

struct MosTestMsg {
    uint16_t id = 0xDF21;
    uint16_t start = 0;
};
static_assert(sizeof(MosTestMsg) == 4);

}  // namespace

// A modem call. While one is up, it is active for every stream.
class VoiceCallScene : public TarvScene {
public:
    int Init() override;
    Value IsActive(int /*handle*/) override { return Value(TarvVoice::Mode() == AUDIO_MODE_IN_CALL); }
    void SetParameters(const StrParams& kv) override;

private:
    static Value UsbSateVoiceCallState(int handle);
    static void MosTest(const std::string& key, const std::string& value);
};

TARV_REGISTER_CLASS(TarvSceneRegister, VoiceCallScene);

int VoiceCallScene::Init() {
    RegisterWord("thirdmodem", UsbSateVoiceCallState);
    return 0;
}

Value VoiceCallScene::UsbSateVoiceCallState(int /*handle*/) {
    const audio_devices_t devices = TarvStreamOut::GetAudioDevice() | TarvVoice::GetAudioOutDevice();
    // The devices must match exactly: any further output bit, such as the speaker beside the
    // headset, makes this false.
    return Value((devices == SATELLITE_ACCESSORY_DEVICES || devices == AUDIO_DEVICE_OUT_USB_HEADSET) &&
                 TarvDevice::GetDeviceStatus(THIRD_MODEM) == Value(true));
}

void VoiceCallScene::SetParameters(const StrParams& kv) {
    for (const char* key : {MOS_TEST_START, MOS_TEST_STOP}) {
        if (const std::optional<std::string> value = kv.Find(key)) {
            MosTest(key, *value);
        }
    }
}

void VoiceCallScene::MosTest(const std::string& key, const std::string& value) {
    // Only the start key with the value true sends 1; the stop key sends 0 whatever its value.
    const int result =
        TarvPlatform::Instance()->PostDspMsg(MosTestMsg{.start = key == MOS_TEST_START && value == "true"});
    TARV_LOGI("key: %{public}s, value: %{public}s, ret: %{public}d", key, value, result);
}

}  // namespace tarv
