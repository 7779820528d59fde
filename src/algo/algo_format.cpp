/*
 * Reads a format element into a bit width, a period length and a list of rates, stopping at the
 * first attribute that fails, and decides whether two rate lists agree.
 */
#include "algo/algo_format.h"

#include <algorithm>

#include "utils/log.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {

int AlgoFormat::Init(const ParseXml& node) {
    for (const auto& [name, field] : {std::pair{"bit_width", &bitWidth}, std::pair{"frame_tms", &frameTms}}) {
        if (node.GetPropValue(name, *field) != 0) {
            TARV_LOGE("get %{public}s prop of algo chain format fail", name);
            return -1;
        }
    }
    return InitRate(node);
}

int AlgoFormat::InitRate(const ParseXml& node) {
    std::string text;
    if (node.GetPropValue("sample_rate", text) != 0) {
        TARV_LOGE("get sample_rate fail");
        return -1;
    }
    // The rates are appended as they are read, so those before a bad item stay in the list on
    // failure, and the object must be dropped. A rate of 0 is accepted here.
    for (const std::string& item : MiscHelps::SplitString(text, ",")) {
        const std::optional<int> rate = ParseNumber<int>(item);
        if (!rate || *rate < 0) {
            TARV_LOGE("sample_rate is not DecNumer");
            return -1;
        }
        rates.push_back(*rate);
    }
    return 0;
}

bool AlgoFormat::IsMatchRate(const AlgoFormat& other) const {
    if (rates.size() == 1 || other.rates.size() == 1) {
        return IsVectorMatch(rates, other.rates);
    }
    // The lists 16000,48000 and 48000,16000 match, while 16000,48000 and 48000,96000 do not,
    // though they share a rate.
    return std::ranges::is_permutation(rates, other.rates);
}

// One common rate is enough; an empty list matches nothing.
bool AlgoFormat::IsVectorMatch(std::span<const int> a, std::span<const int> b) {
    return std::ranges::find_first_of(a, b) != a.end();
}

std::string AlgoFormat::ToString() const {
    std::string text;
    for (size_t i = 0; i < rates.size(); ++i) {
        text += "rate" + std::to_string(i) + "==" + std::to_string(rates[i]) + ",";
    }
    return text + "bitWidth=" + std::to_string(bitWidth) + ",frameTms=" + std::to_string(frameTms);
}

}  // namespace tarv
