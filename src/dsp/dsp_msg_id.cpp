/*
 * Turns comma-separated text into DSP message ids and attributes, and both back into text for
 * logs. Each parser splits the text, checks the number of parts and then converts them one by one.
 * A bad part is logged and ends in the default value, whose type 0 marks an id as invalid.
 */
#include "dsp/dsp_msg_id.h"

#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

constexpr std::pair<std::string_view, ResultType> RESULT_NAMES[] = {
    {"NoResult", NoResult},
    {"NormalResult", NormalResult},
    {"PackedResult", PackedResult},
};

constexpr std::pair<std::string_view, PacketMethod> PACKET_NAMES[] = {
    {"NoPacket", NoPacket},
    {"CommonPacket", CommonPacket},
};

}  // namespace

DspMsgId::DspMsgId(const std::string& text) {
    const std::vector<std::string> parts = MiscHelps::SplitString(text, ",");
    // The numbers are gathered here and reach the object only at the end, so a bad third part
    // leaves no half-filled id. Parts that are not given stay 0: "0x5" gives type 5, sub-id 0 and
    // command 0.
    uint32_t fields[3] = {};
    if (parts.size() > std::size(fields)) {
        TARV_LOGE("id size invalid %{public}d", static_cast<int>(parts.size()));
        return;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<int64_t> number =
            HasHexPrefix(parts[i]) ? ParseHex(parts[i]) : ParseNumber<int64_t>(parts[i]);
        if (!number) {
            TARV_LOGE("id value invalid %{public}s", parts[i]);
            return;
        }
        fields[i] = static_cast<uint32_t>(*number);
    }
    *this = DspMsgId(fields[0], fields[1], fields[2]);
}

std::string DspMsgId::ToString() const {
    return "type=" + std::to_string(type) + ",subId=" + std::to_string(subId) + ",cmd=" + std::to_string(cmd);
}

// A failed parse looks the same as empty text here. A caller that has to tell them apart uses
// Parse.
DspMsgAttr::DspMsgAttr(const std::string& text) : DspMsgAttr(Parse(text).value_or(DspMsgAttr())) {}

std::optional<DspMsgAttr> DspMsgAttr::Parse(const std::string& text) {
    const std::vector<std::string> parts = MiscHelps::SplitString(text, ",");
    if (parts.empty()) {
        return DspMsgAttr();
    }
    if (parts.size() != 2) {
        TARV_LOGE("msg attr size invalid %{public}zu", parts.size());
        return std::nullopt;
    }
    // Both names are looked up first, but if both are unknown only the result name is logged.
    const std::optional<ResultType> resultType = Lookup(RESULT_NAMES, parts[0]);
    const std::optional<PacketMethod> method = Lookup(PACKET_NAMES, parts[1]);
    if (!resultType) {
        TARV_LOGE("result value invalid %{public}s", parts[0]);
    } else if (!method) {
        TARV_LOGE("pack method value invalid %{public}s", parts[1]);
    } else {
        return DspMsgAttr(*resultType, *method);
    }
    return std::nullopt;
}

std::string DspMsgAttr::ToString() const {
    return "result type=" + std::to_string(result) + ",pack method=" + std::to_string(pack);
}

}  // namespace tarv
