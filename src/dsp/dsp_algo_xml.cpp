/*
 * Finds an algorithm's parameter file for the current product and takes from it the bytes of one
 * scene. The constructor locates and opens the file and checks its version entries, and `valid` is
 * set only when all of that succeeds. GetValue then goes down from the vendor node to the place,
 * reads the number format there and searches the place's entries for the scene. Each failure is
 * answered with an empty vector, so callers need only one test.
 */
#include "dsp/dsp_algo_xml.h"

#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/misc_helps.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

constexpr const char* DIRECTORIES[] = {"/odm/etc/audio/customize/", "/odm/etc/audio/ultrasonic/"};

// The directories are tried in order, so a file in the first hides one of the same name in the
// second. For product "p1" and base name "eq" the file sought is p1_eq.xml. An empty answer means
// that neither has it.
std::string FindFile(const std::string& baseName) {
    const std::string name = TarvConfig::Instance()->GetProductIdentifier() + "_" + baseName + ".xml";
    for (const char* directory : DIRECTORIES) {
        if (std::string path = directory + name; MiscHelps::IsFileExist(path)) {
            return path;
        }
    }
    return {};
}

// The numbers of an NV element as they lie in memory.
template <typename Number>
std::optional<std::vector<uint8_t>> ForceFormat(const ParseXml& entry) {
    std::vector<Number> numbers;
    if (entry.GetPropValue("VALUE", numbers) != 0) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(numbers.data());
    // Copies the numbers in the machine's own byte order, because `numbers` is gone after the
    // return. On a little-endian machine the int16_t 258 becomes the bytes 02 01, and three such
    // numbers give six bytes.
    return std::vector<uint8_t>(bytes, bytes + numbers.size() * sizeof(Number));
}

}  // namespace

DspAlgoXml::DspAlgoXml(const std::string& baseName) : file(FindFile(baseName)) {
    if (file.empty()) {
        TARV_LOGE("algo xml %{public}s not found", baseName);
        return;
    }
    TARV_LOGD("algo xml full path is %{public}s", file);
    document = ParseXml(file);
    valid = document.IsValid() && ParseVersion();
}

bool DspAlgoXml::ParseVersion() {
    // The search moves the node that it is called on, so it works on a copy and `document` stays
    // where it was for later lookups. A file without this node passes, but a node without its
    // version makes the file invalid.
    if (ParseXml lib = document; lib.GetFirstNode("-TLIB") != 0) {
        TARV_LOGD("not have lib node");
    } else if (lib.GetPropValue("LIB_VERSION", libVersion) != 0) {
        TARV_LOGE("lib version config error");
        return false;
    } else {
        TARV_LOGD("lib version %{public}s", libVersion);
    }

    if (ParseXml para = document; para.GetFirstNode("-TPARA") != 0) {
        TARV_LOGD("not have para node");
    } else if (para.GetPropValue("PARA_VERSION", paraVersion) != 0) {
        TARV_LOGE("para version config error");
        return false;
    } else {
        TARV_LOGD("para version %{public}s", paraVersion);
    }
    return true;
}

std::vector<uint8_t> DspAlgoXml::GetValue(const std::string& place, const std::string& scene) const {
    if (!valid) {
        return {};
    }
    ParseXml vendor = document;
    if (vendor.GetFirstNode("-TVENDOR;-PNAME=NONE") != 0) {
        TARV_LOGE("get vendor node fail");
        return {};
    }
    const std::string path = "-TPLACE;-PNAME=" + place;
    const ParseXml placeNode = vendor.Child(path);
    if (!placeNode.IsValid()) {
        TARV_LOGE("get node %{public}s fail", path);
        return {};
    }
    TARV_LOGD("find place %{public}s node", place);
    const Format format = GetXmlFormat(placeNode);
    // A FORMAT that is not in the table gives no bytes, since a wrong width would change every
    // parameter after it; only a missing FORMAT falls back to 16 bits.
    return format != Format::UNKNOWN ? GetValue(placeNode, scene, format) : std::vector<uint8_t>();
}

DspAlgoXml::Format DspAlgoXml::GetXmlFormat(const ParseXml& place) {
    constexpr std::pair<std::string_view, Format> FORMATS[] = {
        {"FormatBit8", Format::BIT8},
        {"FormatBit16", Format::BIT16},
    };
    std::string name;
    if (place.GetPropValue("FORMAT", name) != 0) {
        TARV_LOGD("no FORMAT config, use default int16_t");
        return Format::BIT16;
    }
    return Lookup(FORMATS, name).value_or(Format::UNKNOWN);
}

std::vector<uint8_t> DspAlgoXml::GetValue(const ParseXml& place, const std::string& scene, Format format) {
    for (const ParseXml& entry : place.Children("-TNV")) {
        std::string name;
        // An entry without a name ends the search, even if the wanted scene comes after it.
        if (entry.GetPropValue("NAME", name) != 0) {
            TARV_LOGE("get name node fail for scene %{public}s", scene);
            return {};
        }
        // The first entry with the name wins, and later duplicates are not looked at.
        if (name == scene) {
            auto bytes = format == Format::BIT8 ? ForceFormat<int8_t>(entry) : ForceFormat<int16_t>(entry);
            if (!bytes) {
                TARV_LOGE("get value node fail for scene %{public}s", scene);
                return {};
            }
            // The vector is a part of the optional, so without the move it would be copied.
            return std::move(*bytes);
        }
    }
    TARV_LOGE("get scene %{public}s node fail", scene);
    return {};
}

}  // namespace tarv
