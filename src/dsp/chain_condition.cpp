/*
 * Reads from an XML node the conditions that tell which streams a chain serves. A missing playback
 * flag is an error, whereas a missing key or device mask leaves that restriction open.
 */
#include "dsp/chain_condition.h"

#include "utils/log.h"
#include "utils/text.h"

namespace tarv {

int ChainCondition::ParsePlayBack(const ParseXml& node) {
    if (node.GetPropValueBool("playback", playBack) != 0) {
        TARV_LOGE("get algo chain playback prop value fail");
        return -1;
    }
    return 0;
}

int ChainCondition::ParseRestrictions(const ParseXml& node, bool logUnrestricted) {
    if (node.GetPropValue("custom_key", customKey) != 0 && logUnrestricted) {
        TARV_LOGI("algo chain no restriction on customKey");
    }
    std::string text;
    if (node.GetPropValue("devices", text) != 0) {
        if (logUnrestricted) {
            TARV_LOGI("algo chain no restriction on devices");
        }
        return 0;
    }
    // The mask is read as hexadecimal, so "10" means 16. Text that cannot be read fails the chain,
    // which would otherwise match any device.
    const std::optional<int64_t> mask = ParseHex(text);
    if (!mask) {
        TARV_LOGE("algo chain devices prop value %{public}s invalid", text);
        return -1;
    }
    devices = static_cast<audio_devices_t>(*mask);
    return 0;
}

}  // namespace tarv
