#include "platform/tarv_loop_stream.h"

#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {

int TarvLoopStream::Init(const ParseXml& node) {
    if (InitPcmConfig(node, "in_pcm_config", inConfig) != 0 || InitPcmConfig(node, "out_pcm_config", outConfig) != 0) {
        TARV_LOGE("get pcm config prop value fail");
        return -1;
    }
    TARV_LOGI("pcm config in=%{public}u,%{public}u out=%{public}u,%{public}u", inConfig.channels, inConfig.rate,
              outConfig.channels, outConfig.rate);
    return 0;
}

int TarvLoopStream::InitPcmConfig(const ParseXml& node, const std::string& name, pcm_config& config) {
    enum Field { CHANNELS, RATE, PERIOD_SIZE, PERIOD_COUNT, FORMAT, FIELDS };

    std::string text;
    if (node.GetPropValue(name, text) != 0) {
        TARV_LOGE("get %{public}s prop value fail", name);
        return -1;
    }
    const std::vector<std::string> parts = MiscHelps::SplitString(text, ",");
    if (parts.size() != FIELDS) {
        TARV_LOGE("prop value %{public}s size is invalid", text);
        return -1;
    }
    uint32_t numbers[FIELDS] = {};
    for (size_t field = 0; field < FIELDS; ++field) {
        const std::optional<uint32_t> number = ParseNumber<uint32_t>(parts[field]);
        if (!number) {
            TARV_LOGE("prop value %{public}s is invalid", text);
            return -1;
        }
        numbers[field] = *number;
    }
    config.channels = numbers[CHANNELS];
    config.rate = numbers[RATE];
    config.period_size = numbers[PERIOD_SIZE];
    config.period_count = numbers[PERIOD_COUNT];
    config.format = static_cast<pcm_format>(numbers[FORMAT]);
    return 0;
}

}  // namespace tarv
