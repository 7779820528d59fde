#pragma once

#include <map>
#include <string>
#include <string_view>

#include "config/value.h"

namespace tarv {

// The cached nodes.
namespace dts {
constexpr std::string_view MIC_NUM = "/proc/device-tree/audio_qz_config/hardware_info/mic_num";
constexpr std::string_view SMARTPA_NUM = "/proc/device-tree/audio_qz_config/smartpa_num";
constexpr std::string_view MULTI_MIC_ENABLE = "/proc/device-tree/audio_qz_config/multi_mic_enable";
constexpr std::string_view ASR_ENABLE = "/proc/device-tree/audio_qz_config/asr_enable";
constexpr std::string_view VASSISTANT_CALL = "/proc/device-tree/audio_qz_config/vassistant_call";
constexpr std::string_view GET_EC_IN_HAL = "/proc/device-tree/audio_qz_config/hardware_info/get_ec_in_hal";
constexpr std::string_view VOIP_CHANNELS = "/proc/device-tree/audio_qz_config/hardware_info/voip_scene_channel";
constexpr std::string_view RECORD_CHANNELS = "/proc/device-tree/audio_qz_config/hardware_info/record_scene_channel";
constexpr std::string_view WHISPER = "/proc/device-tree/audio_qz_config/borani_whisper";
}  // namespace dts

// What the device tree says about the hardware. Filled at initialisation, then read from any thread.
class DtsSet {
public:
    enum ValueType : int32_t { DEC_INTEGER = 1, HEX_INTEGER = 2, BOOLEAN = 3, TEXT = 4 };

    static DtsSet* Instance();

    virtual ~DtsSet() = default;

    void Init();

    // Reads the node itself, not the cache. A boolean comes as the integer 0 or 1, a failure as a Value of kind NONE.
    static Value Read(const std::string& path, const ValueType& type);

    // A Value of kind NONE, with a warning, for a node that is not cached.
    const Value& operator[](std::string_view path) const;

    // The answer to a parameter query for a switch: its number, or 0 on a phone without the node.
    std::string FormatSwitch(std::string_view path) const;

private:
    std::map<std::string, Value, std::less<>> values;
};

}  // namespace tarv
