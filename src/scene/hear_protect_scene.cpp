#include <fcntl.h>

#include <cerrno>
#include <mutex>

#include "platform/tarv_platform.h"
#include "portbase/osal.h"
#include "scene/tarv_scene.h"
#include "utils/knode.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr const char* HEARING_DOSE_FILE = "/chip_prod/etc/audio/volume/splpredict_config.xml";
constexpr const char* VOLUME_METER_NODE = "/proc/hifidsp/hifi_volume_meter";
constexpr uint32_t DSP_WAKE_UP = 0x40044183;
constexpr size_t MAX_WIRED_VALUES = 8192;
constexpr int NO_HEADSET_ELEMENT = -39;
constexpr float VOLUME_STEPS_PER_UNIT = 100;

enum HearProtectMsgId : uint16_t {
    VOLUME_METER_SWITCH = 0xDF58,
    WIRED_PARA_READY = 0xDF59,
    VOLUME_DATA_REQUEST = 0xDF60,
    VOLUME_DATA_REPLY = 0xDF61,
};

struct HearProtectMsg {
    uint16_t id;
    uint16_t value = 1;
};
static_assert(sizeof(HearProtectMsg) == 4);

}  // namespace

// Gives the DSP the hearing-dose parameters of the wired headset, and reads its volume meter for the host.
class HearProtectScene : public TarvScene {
public:
    int Init() override;
    std::string GetParameters(const StrParams& keys) override;
    void SetParameters(const StrParams& kv) override;

private:
    enum WiredType : int32_t { UNKNOWN = -1, JACK = 0, TYPE_C = 1 };

    struct VolumeDataResMsg {
        uint16_t id = VOLUME_DATA_REPLY;
        uint16_t count = 0;
        int32_t values[10] = {};
    };
    static_assert(sizeof(VolumeDataResMsg) == 44);

    void SetWiredHeadsetPara(const std::string& pid);
    int SetWiredParaToHifi(bool reparse);
    int ParseWiredParaXml(const std::string& path) const;
    int ParseWiredHeadsetPara(ParseXml& xml) const;
    static int RequestHifiSetWiredPara(const std::vector<int16_t>& values);
    void SetVolumeMeterSwitch(const std::string& value);
    int SetVolumeMeterSwitchToHifi() const;
    std::string GetVolumeDataFromHifi() const;
    static std::string ConvertVolumeDataToString(const VolumeDataResMsg& data);
    std::string GetSupportState() const;

    std::mutex lock;  // keeps the settings in order, and guards the next two
    WiredType wiredType = UNKNOWN;
    bool wiredParaLoaded = false;  // for wiredType
    std::atomic<bool> volumeMeterSwitch = false;
    bool splConfigValid = false;
};

TARV_REGISTER_CLASS(TarvSceneRegister, HearProtectScene);

int HearProtectScene::Init() {
    TARV_LOGI("init hear protect scene");
    splConfigValid = ParseXml(HEARING_DOSE_FILE).IsValid();
    return 0;
}

std::string HearProtectScene::GetParameters(const StrParams& keys) {
    if (keys.Has("parentcontrol_volume_issupport")) {
        return GetSupportState();
    }
    return keys.Has("parentcontrol_volume_wired_record") ? GetVolumeDataFromHifi() : "";
}

void HearProtectScene::SetParameters(const StrParams& kv) {
    const std::lock_guard guard(lock);
    if (const std::optional<std::string> pid = kv.Find("parentcontrol_volume_wired_pid")) {
        SetWiredHeadsetPara(*pid);
    } else if (const std::optional<std::string> value = kv.Find("parentcontrol_volume_wired")) {
        SetVolumeMeterSwitch(*value);
    }
}

void HearProtectScene::SetWiredHeadsetPara(const std::string& pid) {
    const WiredType newType = pid == "NULL" ? JACK : TYPE_C;
    wiredParaLoaded = wiredParaLoaded && newType == wiredType;
    wiredType = newType;
    TARV_LOGI("current wired type %{public}d", newType);
    if (const int result = SetWiredParaToHifi(!wiredParaLoaded); result < 0) {
        TARV_LOGE("set wired headset para fail, ret = %{public}d", result);
    }
}

int HearProtectScene::SetWiredParaToHifi(bool reparse) {
    if (reparse) {
        uint32_t argument = 0;
        if (const int result = KnodeIoctl("/dev/hifi_misc").Ioctl(DSP_WAKE_UP, &argument); result < 0) {
            TARV_LOGE("wake up fail, ret=%{public}d", result);
            return result;
        }
        if (const int result = ParseWiredParaXml(HEARING_DOSE_FILE); result < 0) {
            TARV_LOGE("parse wired para failed");
            return result;
        }
        wiredParaLoaded = true;
    }
    const int result = TarvPlatform::Instance()->PostDspMsg(HearProtectMsg{WIRED_PARA_READY});
    if (result < 0) {
        TARV_LOGE("set wired headset para to hifi fail, ret = %{public}d", result);
    }
    return result;
}

int HearProtectScene::ParseWiredParaXml(const std::string& path) const {
    ParseXml xml(path);
    return ParseWiredHeadsetPara(xml);
}

int HearProtectScene::ParseWiredHeadsetPara(ParseXml& xml) const {
    if (wiredType != JACK && wiredType != TYPE_C) {
        TARV_LOGE("wiredType %{public}d error", wiredType);
        return -EINVAL;
    }
    if (xml.GetFirstNode("-TNV") != 0) {
        TARV_LOGE("DEVICE not existed");
        return NO_HEADSET_ELEMENT;
    }
    const std::string wanted = wiredType == JACK ? "3.5mm" : "typec";
    for (std::string name; name != wanted;) {
        if (xml.GetNextNode("-TNV", true) != 0) {
            return -1;
        }
        if (xml.GetPropValue("NAME", name) != 0) {
            TARV_LOGE("the node has no name");
            return -EINVAL;
        }
    }
    TARV_LOGI("wired headset type:%{public}s", wanted);
    std::vector<int16_t> values;
    if (xml.GetPropValue("PARAM_VALUE", values) != 0) {
        TARV_LOGE("the node has no value");
        return -EINVAL;
    }
    const int result = RequestHifiSetWiredPara(values);
    if (result < 0) {
        TARV_LOGE("set wired para headset fail");
    }
    return result;
}

int HearProtectScene::RequestHifiSetWiredPara(const std::vector<int16_t>& values) {
    if (values.empty() || values.size() > MAX_WIRED_VALUES) {
        TARV_LOGE("arguments invalid");
        return -EINVAL;
    }
    const File node(VOLUME_METER_NODE, O_RDWR);
    if (!node.IsOpen()) {
        TARV_LOGE("cannot open proc %{public}s, proc_volume_fd %{public}d", VOLUME_METER_NODE, node.Descriptor());
        return -EINVAL;
    }
    const size_t size = values.size() * sizeof(int16_t);
    ssize_t written = osal::WriteNode(node.Descriptor(), values.data(), size);
    if (written > 0 && static_cast<size_t>(written) < size) {  // a driver may answer 0 for success
        written = -EIO;
    }
    if (written < 0) {
        TARV_LOGE("wired para write fail");
    }
    return static_cast<int>(written);
}

void HearProtectScene::SetVolumeMeterSwitch(const std::string& value) {
    if (value != "on" && value != "off") {
        TARV_LOGE("volume_meter value error");
        return;
    }
    volumeMeterSwitch = value == "on";
    TARV_LOGI("volume meter is %{public}s, volume meter switch is %{public}d", value, volumeMeterSwitch.load());
    if (const int result = SetVolumeMeterSwitchToHifi(); result < 0) {
        TARV_LOGE("set volume meter switch fail, ret = %{public}d", result);
    }
}

int HearProtectScene::SetVolumeMeterSwitchToHifi() const {
    const int result =
        TarvPlatform::Instance()->PostDspMsg(HearProtectMsg{VOLUME_METER_SWITCH, volumeMeterSwitch.load()});
    if (result < 0) {
        TARV_LOGE("set volume meter switch to hifi fail, ret = %{public}d", result);
    }
    return result;
}

std::string HearProtectScene::GetVolumeDataFromHifi() const {
    if (!volumeMeterSwitch) {
        return {};
    }
    HearProtectMsg request{VOLUME_DATA_REQUEST};
    VolumeDataResMsg data;
    const int result = TarvPlatform::Instance()->SendDspMsg(DSP_SYNC, &request, sizeof request, &data, sizeof data);
    if (result != 0) {
        TARV_LOGE("get volume date fail, ret = %{public}d", result);
        return {};
    }
    return ConvertVolumeDataToString(data);
}

std::string HearProtectScene::ConvertVolumeDataToString(const VolumeDataResMsg& data) {
    if (data.count == 0 || data.count > std::size(data.values)) {
        TARV_LOGE("get volume size error");
        return {};
    }
    // Not through printf, whose decimal point follows the locale.
    std::string text = Join(std::span(data.values, data.count), " ", [](int32_t value) {
        char digits[sizeof "-21474836.48"];
        const float volume = static_cast<float>(value) / VOLUME_STEPS_PER_UNIT;
        return std::string(digits, std::to_chars(digits, std::end(digits), volume, std::chars_format::fixed, 2).ptr);
    });
    TARV_LOGI("volume data:%{public}s, size:%{public}d", text, data.count);
    return text;
}

std::string HearProtectScene::GetSupportState() const {
    std::string algoConfig;
    MiscHelps::PropertyGetValue("vendor.qz_mc.hearingdose.algoconfig", algoConfig, "0");
    const bool supported = splConfigValid || algoConfig == "2";
    TARV_LOGI("volume_issupport: %{public}d", supported);
    return BoolText(supported);
}

}  // namespace tarv
