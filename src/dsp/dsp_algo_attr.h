#pragma once

#include <cstdint>
#include <string>

#include "utils/parse_xml.h"

namespace tarv {

// What an algorithm's element in the VirtualDsp section says about it. Parsed once, then only read.
class DspAlgoAttr {
public:
    // Always 0: whatever is missing has a default.
    int Parse(const ParseXml& classElement);

    bool IsEnable() const { return enable; }
    const std::string& GetXmlFile() const { return xmlFile; }
    static std::string GetExpandAttr(const std::string& /*key*/) { return {}; }
    uint32_t GetModuleId() const { return moduleId; }
    void SetModuleId(uint32_t id) { moduleId = id; }

    // Asks the amplifier's kit.
    static std::string GetPAChipModel();

private:
    void ParseSwitchState(const ParseXml& classElement);

    std::string xmlFile;  // the parameter file's name, without product and extension
    bool enable = false;
    uint32_t moduleId = 0;
};

}  // namespace tarv
