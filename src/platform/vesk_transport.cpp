// How the Vesk platform gets a message to the DSP.
#include <cerrno>

#include "platform/dsp_interface.h"
#include "platform/dsp_packet.h"
#include "platform/vesk_platform.h"
#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

// Of a larger body only the head is sent.
constexpr uint32_t MAX_SMARTPA_BODY = 492;

// The whole reply as the DSP fills it: 2 bytes of id, 4 reserved, 2 of capacity and 32 of payload
// make 40. The capacity tells how many payload bytes there is room for.
struct SmartpaReply {
    uint16_t id = DSP_PACKET_REPLY;
    uint16_t reserved[2] = {};
    uint16_t capacity = DSP_MAX_ANSWER;
    int32_t payload[DSP_MAX_ANSWER / sizeof(int32_t)] = {};
};
static_assert(sizeof(SmartpaReply) == 40);

// The size printed counts words, not bytes: 32 bytes of payload show as 8. All words are printed,
// including those beyond what the caller wanted.
std::string ToString(const SmartpaReply& reply) {
    return "result size=" + std::to_string(std::size(reply.payload)) +
           ",smartpa result:" + Join(reply.payload, "", [](int32_t word) { return std::to_string(word) + ","; });
}

}  // namespace

// Maps a transport to a DspInterface command. The two effect types share the cases of their plain
// counterparts. DSP_SMARTPA comes back here as DSP_SYNC or DSP_ASYNC, so the recursion ends after
// one round. An unknown type gives -1 and sends nothing.
int VeskPlatform::SendDspMsg(int type, void* request, uint32_t requestLength, void* answer, uint32_t answerLength) {
    const auto sendSync = [=](DspInterface::Command command, void* reply, uint32_t replyLength) {
        return DspInterface::SendSyncCmd(DSP_SOC_AUDIO, {command, request, requestLength, reply, replyLength});
    };
    switch (type) {
        case DSP_SYNC:
        case DSP_EFFECT_SYNC:
            return sendSync(DspInterface::SYNC_MESSAGE, answer, answerLength);
        case DSP_ASYNC:
        case DSP_EFFECT_ASYNC:
            // An asynchronous message has no reply, so an answer buffer passed with it stays
            // untouched.
            return DspInterface::SendAsyncCmd({DspInterface::ASYNC_MESSAGE, request, requestLength});
        case DSP_SYNC_ALTERNATIVE:
            return sendSync(DspInterface::SYNC_ALTERNATIVE, answer, answerLength);
        case DSP_SMARTPA:
            return SendSmartpaCmd(request, requestLength, answer, answerLength);
        case DSP_PARAM_BLOCK:
            // This is sent synchronously but without a reply buffer, so the caller's answer is not
            // filled.
            return sendSync(DspInterface::PARAM_BLOCK, nullptr, 0);
        default:
            return -1;
    }
}

// The kit's buffers need not be aligned, so their heads are copied out and in.
int VeskPlatform::SendSmartpaCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength) {
    DspPacketHead head;
    if (request == nullptr) {
        return -EINVAL;
    }
    if (requestLength < sizeof head) {
        TARV_LOGE("smartpa cmd size %{public}u is too short", requestLength);
        return -EINVAL;
    }
    memcpy_s(&head, sizeof head, request, sizeof head);
    TARV_LOGD("smartpa cmd:%{public}d\n", head.data.cmd);
    head.msg.id = DSP_SMARTPA_REQUEST;
    // A body of 492 goes out as it is. At 493 the message is cut to its head, and bodySize has to
    // shrink along with requestLength so that the two still agree.
    if (head.msg.bodySize > MAX_SMARTPA_BODY) {
        head.msg.bodySize = sizeof head.data;
        requestLength = sizeof head;
    }
    // The new id and size are put into the caller's own buffer, which must therefore be writable
    // and is changed after the call.
    memcpy_s(request, sizeof head, &head, sizeof head);

    // Without room for an answer there is nothing to wait for, so the command goes out
    // asynchronously.
    const int result = answer != nullptr && answerLength != 0
                           ? SendSmartpaSyncCmd(request, requestLength, answer, answerLength)
                           : SendDspMsg(DSP_ASYNC, request, requestLength, nullptr, 0);
    if (result != 0) {
        TARV_LOGE("send smartpa cmd:%{public}d fail, error:%{public}d\n", head.data.cmd, result);
    }
    return result;
}

int VeskPlatform::SendSmartpaSyncCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength) {
    SmartpaReply reply;
    if (answerLength > sizeof reply) {
        TARV_LOGE("result data size is too long");
        return -EINVAL;
    }
    DspAnswerHead head;
    if (answerLength >= sizeof head) {
        memcpy_s(&head, sizeof head, answer, sizeof head);
    }
    // The caller states in the answer's head how many payload bytes it wants. The buffer must hold
    // that head plus those bytes, and this is checked before sending so that a short buffer causes
    // no command.
    if (head.wanted <= DSP_MAX_ANSWER && answerLength < sizeof head + head.wanted) {
        TARV_LOGE("result buffer size %{public}u is too short", answerLength);
        return -EINVAL;
    }
    if (const int result = SendDspMsg(DSP_SYNC, request, requestLength, &reply, sizeof reply); result != 0) {
        TARV_LOGE("send smartpa info to soc dsp error");
        return result;
    }
    // The payload holds only DSP_MAX_ANSWER bytes, so this test must stay ahead of the copy. By
    // now the command has been sent, so this -1 does not mean that the DSP missed it.
    if (head.wanted > DSP_MAX_ANSWER) {
        TARV_LOGE("result data size is too long");
        return -1;
    }
    TARV_LOGD("%s", ToString(reply));
    // The payload lands behind the head, which keeps the caller's values.
    const int result = memcpy_s(static_cast<char*>(answer) + sizeof head, head.wanted, reply.payload, head.wanted);
    if (result != 0) {
        TARV_LOGE("memcopy error");
    }
    return result;
}

}  // namespace tarv
