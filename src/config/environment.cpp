/*
 * Fills one map of text parameters from the main XML and adds a flag derived from the system's
 * version type. Init also gives unset system properties their defaults before it reads the XML.
 * Look-ups take no lock, so Init must have finished before other threads ask. A missing XML
 * section is logged and leaves its parameters out, but does not stop the initialisation.
 */
#include "config/environment.h"

#include "utils/lazy.h"
#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/tarv_config.h"
#include "utils/text.h"

namespace tarv {
namespace {

constexpr std::pair<const char*, const char*> PROPERTY_DEFAULTS[] = {
    {Environment::DUMP_PROPERTY, "null"},
    {TarvLog::DEBUG_PROPERTY, "false"},
};

Lazy<Environment> instance;

}  // namespace

Environment* Environment::Instance() {
    return &instance.Get();
}

void Environment::Init() {
    InitSysProperty();
    InitSysParas();
    std::string userType;
    MiscHelps::PropertyGetValue("const.logsystem.versiontype", userType, "0");
    // Stored after the XML items, so it replaces an item that has the same key.
    parameters[COMMERCIAL_VERSION] = BoolText(userType == "commercial");
    TARV_LOGI("init: usertype=%{public}s", userType);
}

void Environment::InitSysProperty() {
    for (const auto& [key, def] : PROPERTY_DEFAULTS) {
        // The default is written only when the look-up reports failure, so a value that was set
        // earlier survives.
        if (std::string value; !MiscHelps::PropertyGetValue(key, value, "")) {
            MiscHelps::PropertySetValue(key, def);
        }
    }
}

void Environment::InitSysParas() {
    const ParseXml section = OpenMainXmlAt("-TParameters");
    if (!section.IsValid()) {
        TARV_LOGE("no parameters node in xml");
        return;
    }
    const ParseXml items = section.Child("-TSystemParameters");
    if (!items.IsValid()) {
        TARV_LOGE("no sys parameters node in xml");
        return;
    }
    ParseItems(items);
}

void Environment::ParseItems(const ParseXml& node) {
    // An item without a key or a value is skipped and the rest are still read. If a key occurs
    // twice, the later value wins.
    for (const ParseXml& item : node.Children("-Titem")) {
        std::string key;
        std::string value;
        if (item.GetPropValue("Key", key) != 0) {
            TARV_LOGE("get key fail");
        } else if (item.GetPropValue("Value", value) != 0) {
            TARV_LOGE("get value node fail");
        } else {
            parameters[key] = value;
            TARV_LOGD("init: %{public}s=%{public}s", key, value);
        }
    }
}

// An absent key and one stored with an empty value look the same to the caller.
std::string Environment::GetStrPara(std::string_view key) const {
    const auto found = parameters.find(key);
    return found != parameters.end() ? found->second : "";
}

bool Environment::GetBoolPara(std::string_view key) const {
    // Only the exact text "true" counts, so "1", "TRUE" and an absent key are all false.
    return GetStrPara(key) == "true";
}

}  // namespace tarv
