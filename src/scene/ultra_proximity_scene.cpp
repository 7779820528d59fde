#include <mutex>
#include <utility>

#include "device/tarv_device.h"
#include "dsp/virtual_dsp.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_extra_scene.h"
#include "utils/log.h"

namespace tarv {
namespace {

// What the DSP manager knows this scene by. No stream has it, and it wins their ties.
constexpr int DSP_USER = -2;

}  // namespace

// Keeps the ultrasonic proximity algorithm in the mode that the expression group "ultra" chooses for the primary output
// device, and the amplifier powered for it.
class UltraProximityScene : public TarvExtraScene {
public:
    int Init() override;
    void Stop(TriggerSrc src, int handle) override;
    void Update(TriggerSrc src, int handle) override;
    std::string GetParameters(const StrParams& keys) override {
        return keys.Has("if_support_ultrasonic") ? "true" : "";
    }
    void SetParameters(const StrParams& kv) override;

private:
    void InitAlgo();
    bool IsNeedOpen(int handle, std::string_view& key);
    void Vote(audio_devices_t device) const;

    std::atomic<bool> ultrasonicTest = false;
    std::atomic<bool> proximity = false;

    // Guards lastOutDevice and the open chain, from each check until the amplifier and the DSP are told.
    std::mutex lock;
    audio_devices_t lastOutDevice = AUDIO_DEVICE_NONE;
};

TARV_REGISTER_CLASS(TarvSceneRegister, UltraProximityScene, NEEDS_CONFIG);

int UltraProximityScene::Init() {
    RegisterWord("proximity", [this](int) { return Value(proximity.load()); });
    RegisterWord("ultrasonic_test", [this](int) { return Value(ultrasonicTest.load()); });
    InitAlgo();
    return 0;
}

void UltraProximityScene::InitAlgo() {
    VirtualDsp::Instance()->Open(DSP_USER, {{GetPrority(), {"DspUltraAlgo", "proximity_init"}}});
}

// The first check after a change of device says no; the ultrasound follows at the next one.
bool UltraProximityScene::IsNeedOpen(int handle, std::string_view& key) {
    const audio_devices_t device = TarvPlatform::Instance()->GetAdevPriamryOutDevice();
    GetSceneOutputDevice(handle, device, "ultra", key);
    return std::exchange(lastOutDevice, device) == device && !key.empty();
}

void UltraProximityScene::Update(TriggerSrc /*src*/, int handle) {
    const std::lock_guard guard(lock);
    if (std::string_view key; IsNeedOpen(handle, key)) {
        Vote(key == "ultrasonic-reduce-gain" ? AUDIO_DEVICE_OUT_SPEAKER : AUDIO_DEVICE_OUT_EARPIECE);
        TryOpenDspAlgoChain(DSP_USER, key, GetDspAlgoChains(), GetPrority());
    }
}

void UltraProximityScene::Stop(TriggerSrc /*src*/, int handle) {
    const std::lock_guard guard(lock);
    if (std::string_view key; !IsNeedOpen(handle, key)) {
        TryCloseDspAlgoChain(DSP_USER);
        Vote(AUDIO_DEVICE_NONE);
    }
}

void UltraProximityScene::Vote(audio_devices_t device) const {
    TarvDevice::UpdateDeviceStatus(SMARTPA_DEVICE, status::VOTE, {"ultrasonic", device, GetPrority()});
}

// The first two keys count only with a value.
void UltraProximityScene::SetParameters(const StrParams& kv) {
    if (std::string value; kv.Get("ultrasonic_test", value) > 0) {
        ultrasonicTest = value == "proximity";
        TARV_LOGI("enter mmi ultrasonic_test");
    } else if (kv.Get("proximity", value) > 0) {
        proximity = value == "on";
        TARV_LOGI("ultrasonic proximity=%{public}s", value);
    } else if (kv.Find("mmi_test") == "off" && ultrasonicTest.exchange(false)) {
        TARV_LOGI("exit mmi ultrasonic_test");
    } else {
        return;
    }
    TarvPlatform::Instance()->ReSelectDevices();
}

}  // namespace tarv
