#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utils/parse_xml.h"

namespace tarv {

// The parameter file of one DSP algorithm: its tuning bytes by acoustic place and scene. One is made for each message,
// so a changed file applies at the next switch.
class DspAlgoXml {
public:
    explicit DspAlgoXml(const std::string& baseName);

    bool IsValid() const { return valid; }
    const std::string& GetParaVersion() const { return paraVersion; }
    const std::string& GetLibVersion() const { return libVersion; }

    // Empty when anything is missing.
    std::vector<uint8_t> GetValue(const std::string& place, const std::string& scene) const;

private:
    enum class Format { BIT8, BIT16, UNKNOWN };

    bool ParseVersion();
    static Format GetXmlFormat(const ParseXml& place);
    static std::vector<uint8_t> GetValue(const ParseXml& place, const std::string& scene, Format format);

    std::string file;
    ParseXml document;
    std::string paraVersion;
    std::string libVersion;
    bool valid = false;
};

}  // namespace tarv
