/*
 * Runs a loop-back test between one microphone and one output when the host sends mmi_test. Init
 * first builds the table from device names to PCM ids. Turning the test on splits the audioloop
 * value into two names, looks up both ids, builds a route name, applies that route and then opens
 * and starts the two PCMs. Turning it off closes the PCMs and resets the route. SetParameters
 * takes the lock for the whole of either path, and the private methods rely on it.
 */
#include <mutex>
#include <utility>

#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "utils/knode.h"
#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

// Stands for "no name yet". It is not a key of the PCM table, so looking it up gives -1 and no
// loop is started.
constexpr const char* NONE = "none";

// A device's kind, which is also its hostless PCM id where the device tree gives none.
enum KindCode : int { OUTPUT = 30, BUILTIN_MIC = 31, HEADSET_MIC = 39 };

// Several names share a kind, and so a PCM id; they differ only in the route name that is built
// from them.
constexpr std::pair<std::string_view, KindCode> DEVICE_KINDS[] = {
    {"mainmic", BUILTIN_MIC},    {"submic", BUILTIN_MIC},      {"mainmic2", BUILTIN_MIC},
    {"submic2", BUILTIN_MIC},    {"submic3", BUILTIN_MIC},     {"ancmic", BUILTIN_MIC},
    {"hsmic", HEADSET_MIC},      {"headset", OUTPUT},          {"speaker", OUTPUT},
    {"receiver", OUTPUT},        {"leftspeaker", OUTPUT},      {"rightspeaker", OUTPUT},
    {"mainleftspeaker", OUTPUT}, {"mainrightspeaker", OUTPUT}, {"secleftspeaker", OUTPUT},
    {"secrightspeaker", OUTPUT}, {"thirdleftspeaker", OUTPUT}, {"thirdrightspeaker", OUTPUT},
};

// A period of 8 frames at 48000 Hz lasts a sixth of a millisecond, and two periods make a buffer
// of 16 frames. No program feeds a hostless PCM, so the huge stop threshold keeps ALSA from
// halting it for an underrun or overrun.
constexpr pcm_config LOOP_CONFIG = {
    .channels = 1, .rate = 48000, .period_size = 8, .period_count = 2, .stop_threshold = INT32_MAX};

// The kind doubles as the fallback: a missing spk_rx_hostless_id node gives 30.
int ReadHostlessId(const char* node, KindCode def) {
    int id = 0;
    KnodeReader(std::string("/proc/device-tree/dravon_audio_info/hardware_info/hostless_id_info/") + node)
        .ReadStr2T<int>(id, def, KnodeReader::DEC);
    return id;
}

}  // namespace

// The factory's loop-back test: a microphone straight to an output, on the sound card's hostless PCMs.
class AudioLoopScene : public TarvScene {
public:
    // Takes no lock, so no other call may still be running on the scene.
    ~AudioLoopScene() override { ClosePcms(); }

    int Init() override;
    void SetParameters(const StrParams& kv) override;

private:
    void SetAudioLoopOn(const StrParams& kv);
    void GetDevName(const std::string& value);
    int GetDeviceId(const std::string& name) const;
    int ApplyAudioRoute();
    int ResetAudioRoute();
    void ClosePcms();

    std::map<std::string, int, std::less<>> info;  // PCM ids by device name; fixed by Init

    std::mutex lock;  // guards the rest
    std::string inDevName = NONE;
    std::string outDevName = NONE;
    std::string routeName = NONE;
    std::string curRouteName = NONE;
    int inDevId = 0;
    int outDevId = 0;
    pcm* rxPcm = nullptr;
    pcm* txPcm = nullptr;
};

TARV_REGISTER_CLASS(TarvSceneRegister, AudioLoopScene, NEEDS_CONFIG);

int AudioLoopScene::Init() {
    TARV_LOGI("init audio loop scene");
    const int spkRxId = ReadHostlessId("spk_rx_hostless_id", OUTPUT);
    const int builtinMicTxId = ReadHostlessId("builtin_mic_tx_hostless_id", BUILTIN_MIC);
    const int hsmicTxId = ReadHostlessId("hsmic_tx_hostless_id", HEADSET_MIC);
    const std::pair<KindCode, int> ids[] = {{OUTPUT, spkRxId}, {BUILTIN_MIC, builtinMicTxId}, {HEADSET_MIC, hsmicTxId}};
    for (const auto& [name, kind] : DEVICE_KINDS) {
        // If the device tree gives 35 for the output, "speaker", "receiver" and the other outputs
        // all map to 35; without a node they map to 30.
        info[std::string(name)] = Lookup(ids, kind).value_or(kind);
    }
    RegisterActivityWord("audio_loop");  // always false, but configurations name it
    return 0;
}

void AudioLoopScene::SetParameters(const StrParams& kv) {
    const std::optional<std::string> test = kv.Find("mmi_test");
    if (!test) {
        return;
    }
    const std::lock_guard guard(lock);
    // Any value other than "on" turns the test off. A call without mmi_test never gets this far.
    if (test == "on") {
        SetAudioLoopOn(kv);
    } else {
        ResetAudioRoute();
        TARV_LOGI("audio loop test off");
    }
}

void AudioLoopScene::SetAudioLoopOn(const StrParams& kv) {
    const std::optional<std::string> value = kv.Find("audioloop");
    if (!value) {
        TARV_LOGI("audio loop set parameters");
        return;
    }
    GetDevName(*value);
    inDevId = GetDeviceId(inDevName);
    outDevId = GetDeviceId(outDevName);
    // The route name is built only after this check. A bad device therefore leaves the running
    // loop alone, and a later "off" still resets the route that is in use.
    if (inDevId == -1 || outDevId == -1) {
        TARV_LOGI("audio loop bad device:%{public}s", *value);
        return;
    }
    // The value "mainmic_headphone" gives "autommi-loopback-mainmic-headset".
    routeName = "autommi-loopback-" + inDevName + "-" + outDevName;
    ApplyAudioRoute();
}

// As in "mainmic_speaker".
void AudioLoopScene::GetDevName(const std::string& value) {
    const std::vector<std::string> names = MiscHelps::SplitString(value, "_");
    if (names.size() < 2) {
        TARV_LOGE("audio loop name fail");
        return;
    }
    inDevName = names[0];
    // The table has no "headphone", so without this swap the lookup would give -1. Names after the
    // second are ignored.
    outDevName = names[1] == "headphone" ? "headset" : names[1];
}

int AudioLoopScene::GetDeviceId(const std::string& name) const {
    const auto found = info.find(name);
    if (found == info.end()) {
        TARV_LOGE("invalid name %{public}s", name);
        return -1;
    }
    return found->second;
}

int AudioLoopScene::ApplyAudioRoute() {
    TARV_LOGI("apply audio route");
    TarvPlatform* platform = TarvPlatform::Instance();
    if (curRouteName != NONE) {
        // The old PCMs must be closed before the opens below store new handles in the same fields,
        // or the old handles would be lost. They are also closed before their route is taken away.
        ClosePcms();
        platform->AudioRouteReset(curRouteName);
    }
    platform->AudioRouteApply(routeName);
    curRouteName = routeName;

    // A copy, because the open calls take a pointer to a config that is not const. Both directions
    // use the same settings.
    pcm_config config = LOOP_CONFIG;
    rxPcm = platform->PcmOpenOut(outDevId, &config);
    txPcm = platform->PcmOpenIn(inDevId, &config);
    // A failed start is logged and no more: the method goes on and returns 0, and the handle stays
    // in its field until ClosePcms.
    if (platform->PcmStart(rxPcm) < 0) {
        TARV_LOGE("audio pcm start for RX failed");
    }
    if (platform->PcmStart(txPcm) < 0) {
        TARV_LOGE("audio pcm start for TX failed");
    }
    return 0;
}

int AudioLoopScene::ResetAudioRoute() {
    TARV_LOGI("reset audio route");
    ClosePcms();
    TarvPlatform::Instance()->AudioRouteReset(routeName);
    routeName = NONE;
    return 0;
}

void AudioLoopScene::ClosePcms() {
    // Both fields are emptied before anything is closed, so a second call finds nulls and closes
    // nothing twice. The platform is asked for only if a PCM is open.
    for (pcm* open : {std::exchange(rxPcm, nullptr), std::exchange(txPcm, nullptr)}) {
        if (open != nullptr) {
            TarvPlatform::Instance()->PcmClose(open);
        }
    }
}

}  // namespace tarv
