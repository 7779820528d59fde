#pragma once

#include <map>
#include <string>

#include "utils/parse_xml.h"

namespace tarv {

// The system parameters of the main XML. Filled at initialisation, then read from any thread.
class Environment {
public:
    using Parameters = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* DUMP_PROPERTY = "vendor.tarv.audio.dump";
    static constexpr const char* COMMERCIAL_VERSION = "is_commercial_version";

    static Environment* Instance();

    virtual ~Environment() = default;

    // Adds to what an earlier initialisation stored.
    void Init();

    std::string GetStrPara(std::string_view key) const;
    bool GetBoolPara(std::string_view key) const;
    const Parameters& GetSysParas() const { return parameters; }

private:
    static void InitSysProperty();
    void InitSysParas();
    void ParseItems(const ParseXml& node);

    Parameters parameters;
};

}  // namespace tarv
