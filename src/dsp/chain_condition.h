#pragma once

#include <string>

#include "hal/audio_hal.h"
#include "utils/parse_xml.h"

namespace tarv {

constexpr int NO_CHAIN = -1;

// Which streams a chain is for, be it a software chain or one on the DSP.
class ChainCondition {
public:
    bool PlayBack() const { return playBack; }
    const std::string& GetCustomKey() const { return customKey; }  // empty for any
    audio_devices_t GetDevices() const { return devices; }         // 0 for any

protected:
    // Each gives 0 or -1.
    int ParsePlayBack(const ParseXml& node);
    int ParseRestrictions(const ParseXml& node, bool logUnrestricted);

private:
    bool playBack = false;
    std::string customKey;
    audio_devices_t devices = AUDIO_DEVICE_NONE;
};

}  // namespace tarv
