#include <mutex>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/text.h"

namespace tarv {
namespace {

enum KaraokeDataType : uint32_t { REVERB = 1, EQUALISER = 2, VOLUME = 3, SWITCH = 4 };

constexpr int DEFAULT_VOLUME = 70;
constexpr int MAX_VOLUME = 100;
constexpr uint8_t VALUE_IS_SET = 0x80;

// Any other name is mode 0, none.
constexpr std::pair<std::string_view, int> REVERB_MODES[] = {{"ktv", 1}, {"theatre", 2}, {"concert", 3}};
constexpr std::pair<std::string_view, int> EQ_MODES[] = {{"full", 1}, {"bright", 2}};

// A message carries one setting.
struct KaraokeMsg {
    uint16_t id = 0xDF08;
    uint16_t count = 1;
    uint8_t on = 0;
    uint8_t volume = 0;
    uint8_t eqMode = 0;
    uint8_t reverbMode = 0;
};
static_assert(sizeof(KaraokeMsg) == 8);

constexpr std::pair<uint32_t, uint8_t KaraokeMsg::*> FIELDS[] = {
    {REVERB, &KaraokeMsg::reverbMode},
    {EQUALISER, &KaraokeMsg::eqMode},
    {VOLUME, &KaraokeMsg::volume},
    {SWITCH, &KaraokeMsg::on},
};

}  // namespace

// Loops the microphone back to a USB headset while a low-latency capture runs, and keeps the DSP's effects in step with
// the host's settings.
class KaraokeScene : public TarvScene {
public:
    ~KaraokeScene() override { StopLoopBack(); }

    int Init() override;
    Value IsActive(int handle) override;
    void Start(TriggerSrc src, int handle) override;
    void Stop(TriggerSrc src, int handle) override;
    void SetParameters(const StrParams& kv) override;

private:
    Value IsUseSubmic(int /*handle*/) const { return Value(useSubmic.load()); }
    bool IsKaraokePcmActive();

    void ReverbModeSetParameters(const StrParams& kv);
    void VolumeSetParameters(const StrParams& kv);
    void KaraokeEnableSetParameters(const StrParams& kv);
    void karaokeSetParameters(const StrParams& kv);
    void karaokeEQSetParameters(const StrParams& kv);
    static void KaraokeSelectdevices() { TarvPlatform::Instance()->ReSelectDevices(); }

    static void SendKaraokeParam(uint32_t dataType, uint32_t value);
    void EnableKaraokeCal(bool on) const;

    void StartLoopBack();
    void StopLoopBack();
    void StopLoopBackNoLock();

    std::atomic<bool> useSubmic = false;

    std::mutex loopMutex;  // guards the rest, from each decision until the loops and the DSP have been told
    std::atomic<bool> isKaraokeEnable = false;  // periods read it without the lock
    int volume = DEFAULT_VOLUME;
    int reverbMode = 0;
    int eqMode = 0;
    std::unique_ptr<TarvLoopStream> usbTxRxLoop;
    std::unique_ptr<TarvLoopStream> micUsbRxLoop;
};

TARV_REGISTER_CLASS(TarvSceneRegister, KaraokeScene);

int KaraokeScene::Init() {
    TARV_LOGI("init karaoke scene");
    RegisterActivityWord("karaoke");
    RegisterWord("spk_use_submic", [this](int handle) { return IsUseSubmic(handle); });
    usbTxRxLoop = CreateLoopStream("KaraokeScene", "-TLoopStreamUsbTxRx");
    if (usbTxRxLoop == nullptr) {
        TARV_LOGI("create karaoke loop stream usb tx->usb rx fail");
    }
    micUsbRxLoop = CreateLoopStream("KaraokeScene", "-TLoopStreamMicUsbRx");
    if (micUsbRxLoop == nullptr) {
        TARV_LOGI("create karaoke loop stream handset mic->usb rx fail");
    }
    return 0;
}

Value KaraokeScene::IsActive(int handle) {
    return Value(isKaraokeEnable && (TarvStreamIn::GetFlag(handle) & AUDIO_INPUT_FLAG_FAST) != 0);
}

bool KaraokeScene::IsKaraokePcmActive() {
    return std::ranges::any_of(TarvStreamIn::GetActiveHandles(),
                               [this](int handle) { return IsActive(handle).Bool(); });
}

void KaraokeScene::Start(TriggerSrc src, int handle) {
    if (src != TriggerStream) {
        return;
    }
    TARV_LOGD("Start karaoke scene");
    const std::lock_guard guard(loopMutex);
    if (IsActive(handle).Bool()) {
        StartLoopBack();
        EnableKaraokeCal(isKaraokeEnable);
    }
}

// The DSP's effects stay on until the host disables karaoke.
void KaraokeScene::Stop(TriggerSrc src, int handle) {
    if (src != TriggerStream) {
        return;
    }
    TARV_LOGD("Stop karaoke scene");
    const std::lock_guard guard(loopMutex);
    if (IsActive(handle).Bool()) {
        StopLoopBackNoLock();
    }
}

void KaraokeScene::SetParameters(const StrParams& kv) {
    std::unique_lock guard(loopMutex);
    ReverbModeSetParameters(kv);
    VolumeSetParameters(kv);
    KaraokeEnableSetParameters(kv);
    if (kv.Has("karaoke")) {
        guard.unlock();
        karaokeSetParameters(kv);  // the HAL may call back from here
        guard.lock();
    }
    karaokeEQSetParameters(kv);
}

void KaraokeScene::ReverbModeSetParameters(const StrParams& kv) {
    if (const std::optional<std::string> name = kv.Find("Karaoke_reverb_mode")) {
        TARV_LOGI("Karaoke_reverb_mode:%{public}s", *name);
        reverbMode = Lookup(REVERB_MODES, *name).value_or(0);
        SendKaraokeParam(REVERB, reverbMode);
    }
}

void KaraokeScene::VolumeSetParameters(const StrParams& kv) {
    const std::optional<std::string> text = kv.Find("Karaoke_volume");
    if (!text) {
        return;
    }
    const std::optional<int> wanted = ParseNumber<int>(*text);
    if (!wanted || *wanted < 0 || *wanted > MAX_VOLUME) {
        TARV_LOGE("karaoke volume Out of bounds");
        return;
    }
    volume = *wanted;
    TARV_LOGI("volume:%{public}d", *wanted);
    SendKaraokeParam(VOLUME, *wanted);
}

void KaraokeScene::KaraokeEnableSetParameters(const StrParams& kv) {
    const std::optional<std::string> value = kv.Find("Karaoke_enable");
    if (!value) {
        return;
    }
    TARV_LOGI("Karaoke_enable:%{public}s", *value);
    const bool wasEnabled = isKaraokeEnable.exchange(value == "enable");
    if (value == "enable") {
        if (IsKaraokePcmActive()) {
            TARV_LOGI("Karaoke_enable enter StartLoopBack");
            StartLoopBack();
        }
        EnableKaraokeCal(true);
        return;
    }
    TARV_LOGI("Karaoke_disable enter isKaraokeEnable:%{public}d", wasEnabled);
    if (wasEnabled) {
        EnableKaraokeCal(false);
        StopLoopBackNoLock();
    }
}

void KaraokeScene::karaokeSetParameters(const StrParams& kv) {
    if (const std::optional<std::string> value = kv.Find("karaoke")) {
        useSubmic = value == "on";
        if (value == "on") {
            KaraokeSelectdevices();
        }
    }
}

void KaraokeScene::karaokeEQSetParameters(const StrParams& kv) {
    if (const std::optional<std::string> name = kv.Find("Karaoke_eq_mode")) {
        TARV_LOGI("Karaoke_eq_mode:%{public}s", *name);
        eqMode = Lookup(EQ_MODES, *name).value_or(0);
        SendKaraokeParam(EQUALISER, eqMode);
    }
}

void KaraokeScene::SendKaraokeParam(uint32_t dataType, uint32_t value) {
    KaraokeMsg message;
    TARV_LOGI("set karaoke dataType(%{public}d) as (%{public}d)", dataType, value);
    if (const auto field = Lookup(FIELDS, dataType)) {
        message.** field = static_cast<uint8_t>(value | VALUE_IS_SET);
    } else {
        TARV_LOGE("dataType not support %{public}d", dataType);
    }
    const int result = TarvPlatform::Instance()->PostDspMsg(message, DSP_EFFECT_ASYNC);
    TARV_LOGI("send sync cmd enter result = %{public}d", result);
}

void KaraokeScene::EnableKaraokeCal(bool on) const {
    TARV_LOGD("isKaraokeEnable:%{public}d, volume:%{public}d, reverb_mode:%{public}d, eq_mode:%{public}d", on, volume,
              reverbMode, eqMode);
    SendKaraokeParam(SWITCH, on ? 1 : 0);
    if (on) {
        SendKaraokeParam(REVERB, reverbMode);
        SendKaraokeParam(VOLUME, volume);
        SendKaraokeParam(EQUALISER, eqMode);
    }
}

// The mask includes the input bit, so every capture that reports a device counts as USB. Products are tuned to that.
void KaraokeScene::StartLoopBack() {
    TARV_LOGI("+");
    StopLoopBackNoLock();
    const bool usb = (TarvStreamIn::GetAudioDevice() & AUDIO_DEVICE_IN_USB_DEVICE) != 0;
    if (TarvLoopStream* loop = (usb ? usbTxRxLoop : micUsbRxLoop).get()) {
        loop->Start();
    }
    TARV_LOGI("-");
}

void KaraokeScene::StopLoopBack() {
    const std::lock_guard guard(loopMutex);
    StopLoopBackNoLock();
}

void KaraokeScene::StopLoopBackNoLock() {
    for (TarvLoopStream* loop : {usbTxRxLoop.get(), micUsbRxLoop.get()}) {
        if (loop != nullptr) {
            loop->Stop();
        }
    }
    TARV_LOGI("-");
}

}  // namespace tarv
