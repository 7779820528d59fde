#include "utils/tarv_config.h"

#include <fcntl.h>

#include "utils/knode.h"
#include "utils/lazy.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr const char* MAIN_XML = "/odm/etc/audio/tarv_audio.xml";
constexpr const char* OEM_DIRECTORY = "/mnt/oem/";

Lazy<TarvConfig> instance;

std::string Property(std::string_view key, std::string_view def) {
    std::string value;
    MiscHelps::PropertyGetValue(key, value, def);
    return value;
}

}  // namespace

TarvConfig* TarvConfig::Instance() {
    return &instance.Get();
}

std::string TarvConfig::GetAudioTarvXmlPath() const {
    return MAIN_XML;
}

std::string TarvConfig::GetProductIdentifier() const {
    return Property("const.product.identifier", "default");
}

std::string TarvConfig::GetParamVersion() const {
    return Property("vendor.tarv.audio.param.version", "");
}

std::string TarvConfig::GetCountry() const {
    const std::lock_guard guard(lock);
    return country;
}

void TarvConfig::RefCountry() {
    const std::lock_guard guard(lock);
    country = Property("persist.global.country", "");
}

ParseXml OpenMainXmlAt(std::string_view path) {
    ParseXml xml(TarvConfig::Instance()->GetAudioTarvXmlPath());
    return xml.GetFirstNode(path) == 0 ? xml : ParseXml();
}

int OemManager::Read(const std::string& name, std::vector<uint8_t>& bytes) {
    std::string content;
    if (!IsPlainName(name) || !File(OEM_DIRECTORY + name, O_RDONLY).ReadAll(content)) {
        return -1;
    }
    bytes.assign(content.begin(), content.end());
    return 0;
}

}  // namespace tarv
