/*
 * Makes the messages for the DSP and sends them through the platform. The factory chooses the kind
 * of request from the data it is given and the kind of result from the message's attribute, then
 * attaches a packer. Send builds the payload, offers the result's buffer for the answer and
 * records the transport's status in that result.
 */
#include "dsp/dsp_algo_msg.h"

#include "platform/tarv_platform.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

void LogUnknownResultType(DspMsgId id) {
    TARV_LOGE("no create func for %{public}s", id.ToString());
}

}  // namespace

std::span<uint8_t> DspAlgoMsg::BuildPayLoad() {
    if (packer == nullptr) {
        return GetReqPacket();
    }
    // The packed bytes are kept in the message because the returned span only refers to them.
    // Another build replaces them, so an earlier span must not be used after it.
    packet = packer->Build(id, GetReqPacket());
    return packet;
}

std::span<uint8_t> DspAlgoMsg::GetResPacketWrap() {
    DspMsgResult* result = GetMsgResult();
    return result != nullptr ? result->GetPacket(moduleId) : std::span<uint8_t>();
}

DspMsgResult* DspAlgoMsg::Send() {
    const std::span<uint8_t> payload = BuildPayLoad();
    // A control message has an empty request, so it goes out only when its packer makes bytes for
    // it.
    if (payload.empty()) {
        TARV_LOGE("reqMsg is null");
        return nullptr;
    }
    const auto size = static_cast<uint32_t>(payload.size());
    TARV_LOGD("msg:%{public}s, size=%{public}d", id.ToString(), size);
    const std::span<uint8_t> answer = GetResPacketWrap();
    const int status = TarvPlatform::Instance()->SendDspMsg(static_cast<int>(id.GetType()), payload.data(), size,
                                                            answer.data(), static_cast<uint32_t>(answer.size()));
    DspMsgResult* result = GetMsgResult();
    if (result != nullptr) {
        result->status = status;
    }
    return result;
}

// `Message` is a message template that still lacks its result type: Make<DspFlowMsg> with
// NormalResult builds a DspFlowMsg<DspNormalResult>. The request arguments go on to its
// constructor, and a control message has none. A new result type needs its own case here, or its
// messages come out null.
template <template <typename...> class Message, typename... Request>
std::unique_ptr<DspAlgoMsg> DspAlgoMsgFactory::Make(DspMsgId id, const DspMsgAttr& attr,
                                                    const Request&... request) const {
    std::unique_ptr<DspAlgoMsg> message;
    switch (attr.GetRet()) {
        case NoResult:
            message = std::make_unique<Message<DspNoResult>>(id, moduleId, request...);
            break;
        case NormalResult:
            message = std::make_unique<Message<DspNormalResult>>(id, moduleId, request...);
            break;
        case PackedResult:
            message = std::make_unique<Message<DspPackedResult>>(id, moduleId, request...);
            break;
        default:
            LogUnknownResultType(id);
            return nullptr;
    }
    message->SetMsgPacker(DspMsgPacker::GetPacker(attr.GetPack(), moduleId));
    return message;
}

std::unique_ptr<DspAlgoMsg> DspAlgoMsgFactory::Create(DspMsgId id, const std::string& value,
                                                      const DspMsgAttr& attr) const {
    // Empty text is not the same as "0": it makes a message without a request, while "0" makes one
    // that carries an int32_t of zero.
    if (value.empty()) {
        return Make<DspControlMsg>(id, attr);
    }
    int32_t number = 0;
    if (ParseLeadingNumber(value, number) != std::errc()) {
        TARV_LOGE("msg value invalid %{public}s for %{public}s", value, id.ToString());
        return nullptr;
    }
    return Make<DspNormalMsg>(id, attr, number);
}

std::unique_ptr<DspAlgoMsg> DspAlgoMsgFactory::Create(DspMsgId id, const std::vector<uint8_t>& data,
                                                      const DspMsgAttr& attr) const {
    return Make<DspFlowMsg>(id, attr, data);
}

}  // namespace tarv
