/*
 * Answers host queries from device-tree nodes, system properties and library settings, and takes
 * two commands. A query passes through the sources in a fixed order: nodes, direct devices,
 * capabilities, the channel-switch property and last the environment's table. An empty string
 * means "not mine" and lets the search go on, except from GetCapability, whose optional can also
 * say "mine, but empty". The scene holds no state of its own, so the query methods are static and
 * depend only on the keys and the shared singletons.
 */
#include "config/dts_set.h"
#include "config/environment.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_out.h"
#include "utils/knode.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

// Used both ways: the get_vrm_data query reads this node and the set_vrm_data command writes it.
constexpr std::string_view VRM_DATA_NODE = "/sys/bus/platform/drivers/qz_audio_info/qz_audio_info/vrm_data";

// Where the path is a directory, the key's value names a node in it.
constexpr std::pair<std::string_view, std::string_view> NODE_QUERIES[] = {
    {"hardware_info", "/proc/device-tree/audio_qz_config/hardware_info/"},
    {"audio_capability", "/proc/device-tree/audio_qz_config/audio_capability/"},
    {"music_region_enable", "/proc/device-tree/audio_qz_config/audio_capability/music_region_enable"},
    {"mic_volume_threshold", "/odm/etc/audio/mic_volume_threshold"},
    {"audio_channel_rotation_info", "/proc/device-tree/audio_qz_config/audio_channel_rotation_info/"},
    {"get_vrm_data", VRM_DATA_NODE},
};

// One supported rate is enough for a yes. The order only decides which rate is tried first and
// named in the log.
constexpr uint32_t HIRES_RATES[] = {384000, 352800, 192000, 176400, 96000};
// The answer when the device tree has no direct_devices node.
constexpr int DEFAULT_DIRECT_DEVICES = 0x2000000C;

}  // namespace

// Never active, but every stream gets its chains. It answers the host's general questions about the hardware.
class CommonScene : public TarvScene {
public:
    int Init() override;
    std::string GetParameters(const StrParams& keys) override;
    void SetParameters(const StrParams& kv) override;

private:
    static std::string GetKnodeStr(const StrParams& keys);
    static std::string GetDirectDevices(const StrParams& keys);
    static std::optional<std::string> GetCapability(const StrParams& keys);
    static std::string GetPropStr(const StrParams& keys);
    static std::string GetSysParameters(const StrParams& keys);
    static bool UsbNeedShowHires();
};

TARV_REGISTER_CLASS(TarvSceneRegister, CommonScene);

int CommonScene::Init() {
    TARV_LOGI("init common scene");
    return 0;
}

std::string CommonScene::GetParameters(const StrParams& keys) {
    // The queries in each array share one signature, so they decay to the same function pointer
    // type. GetCapability returns an optional and has to be asked separately.
    const auto ask = [&](auto query) { return query(keys); };
    if (std::string answer = FirstAnswer(std::array{GetKnodeStr, GetDirectDevices}, ask); !answer.empty()) {
        return answer;
    }
    if (std::optional<std::string> answer = GetCapability(keys)) {
        return *answer;
    }
    return FirstAnswer(std::array{GetPropStr, GetSysParameters}, ask);
}

// The two keys are independent, and one call may carry both. The country is refreshed because the
// locale it depends on has changed.
void CommonScene::SetParameters(const StrParams& kv) {
    if (kv.Has("locale_changed")) {
        TARV_LOGI("locale changed refresh parameter");
        TarvConfig::Instance()->RefCountry();
    }
    if (const std::optional<std::string> data = kv.Find("set_vrm_data")) {
        KnodeWriter(VRM_DATA_NODE).Write(*data);
    }
}

std::string CommonScene::GetKnodeStr(const StrParams& keys) {
    for (const auto& [key, path] : NODE_QUERIES) {
        if (const std::optional<std::string> value = keys.Find(key)) {
            // With hardware_info=foo the node read is
            // "/proc/device-tree/audio_qz_config/hardware_info/foo". A path without a final slash
            // is a file, so the key's value is dropped and the name is empty; IsPlainName must
            // accept that, or those files could not be read. A name that it refuses gives an empty
            // answer and no read.
            const std::string name = path.ends_with('/') ? *value : "";
            return IsPlainName(name) ? KnodeReader(std::string(path) + name).ReadOr("") : "";
        }
    }
    return {};
}

std::string CommonScene::GetDirectDevices(const StrParams& keys) {
    if (!keys.Has("direct_devices")) {
        return {};
    }
    int devices = 0;
    KnodeReader("/proc/device-tree/dravon_audio_info/hardware_info/direct_devices")
        .ReadStr2T(devices, DEFAULT_DIRECT_DEVICES, KnodeReader::HEX);
    // The node is parsed as hexadecimal, but the host gets decimal: the default 0x2000000C is sent
    // as "536870924".
    return std::to_string(devices);
}

// One of these keys ends the scene's search, even with an empty answer.
std::optional<std::string> CommonScene::GetCapability(const StrParams& keys) {
    if (keys.Has("typec_need_show_hires")) {
        // Always a text, so a "no" here also ends the search.
        return BoolText(UsbNeedShowHires());
    }
    if (keys.Has("asr_enable")) {
        return DtsSet::Instance()->FormatSwitch(dts::ASR_ENABLE);
    }
    if (keys.Has("omni_directional_record")) {
        return BoolText((*DtsSet::Instance())[dts::MULTI_MIC_ENABLE].Bool());
    }
    if (keys.Has("speaker_test_content")) {
        const std::string content = KnodeReader("/proc/device-tree/audio_qz_config/speaker_test_content").ReadOr("");
        // A missing node and an empty one both count as "speaker".
        return content.empty() ? "speaker" : content;
    }
    if (keys.Has("AUD_PARAM_VER")) {
        return TarvConfig::Instance()->GetParamVersion();
    }
    // The key gets an empty string inside a filled optional, which stops GetParameters before the
    // property and the environment are asked. Without the key, nullopt lets it go on.
    return keys.Has("get_hifi_log_path") ? std::optional(std::string()) : std::nullopt;
}

std::string CommonScene::GetPropStr(const StrParams& keys) {
    if (!keys.Has("audio_channel_switch")) {
        return {};
    }
    std::string value;
    MiscHelps::PropertyGetValue("ro.audio.channelSwitch", value, "false");
    // Only the exact text "true" counts; a property set to "1" is reported as false, like one that
    // is not set.
    return BoolText(value == "true");
}

std::string CommonScene::GetSysParameters(const StrParams& keys) {
    // If the query holds several known keys, the first in the table's order is answered and the
    // others are passed over.
    for (const auto& [key, value] : Environment::Instance()->GetSysParas()) {
        if (keys.Has(key)) {
            return value;
        }
    }
    return {};
}

// Yes needs two things: an active output that is both on USB and playing hires, and a USB device
// that takes at least one of the hires rates. VeskPlatform overrides neither platform query, so
// with it the answer is no.
bool CommonScene::UsbNeedShowHires() {
    TarvPlatform* platform = TarvPlatform::Instance();
    const auto isHiresOnUsb = [platform](int handle) {
        // The device is tested by its bits, so others may be set beside the USB headset. Both
        // conditions must hold for the same handle; a hires stream on the speaker next to an
        // ordinary one on USB does not count.
        return (TarvStreamOut::GetAudioDevice(handle) & AUDIO_DEVICE_OUT_USB_HEADSET) != 0 &&
               platform->IsHiresPlayStream(handle);
    };
    if (std::ranges::none_of(TarvStreamOut::GetActiveHandles(), isHiresOnUsb)) {
        TARV_LOGI("not has hires out stream");
        return false;
    }
    for (const uint32_t rate : HIRES_RATES) {
        if (platform->IsUsbSupportSampleRates(rate)) {
            TARV_LOGI("usb support hires rates=%{public}u", rate);
            return true;
        }
    }
    TARV_LOGI("usb not support hires rates");
    return false;
}

}  // namespace tarv
