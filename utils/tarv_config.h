#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "utils/parse_xml.h"

namespace tarv {

// Which product this is, and where its configuration lies. Any thread.
class TarvConfig {
public:
    static TarvConfig* Instance();

    TarvConfig() { RefCountry(); }

    std::string GetAudioTarvXmlPath() const;
    std::string GetProductIdentifier() const;
    std::string GetParamVersion() const;

    // The country is read at first use, and again when the host says that the locale has changed.
    std::string GetCountry() const;
    void RefCountry();

private:
    mutable std::mutex lock;  // guards country
    std::string country;
};

// Reads the main XML anew and stands on the first element that `path` matches. Invalid when there is none.
ParseXml OpenMainXmlAt(std::string_view path);

// The records that the factory wrote for this one phone, such as calibration data.
class OemManager {
public:
    // 0 or -1.
    static int Read(const std::string& name, std::vector<uint8_t>& bytes);
};

}  // namespace tarv
