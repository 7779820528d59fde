/*
 * Builds the bytes of a DSP packet: a message head, a data head, then the request padded to whole
 * 32-bit words. GetPacker picks the packer by method and gives it the module id, which Build then
 * puts into each packet.
 */
#include "dsp/dsp_msg_packer.h"

#include "tarv/bounds.h"
#include "utils/log.h"

namespace tarv {

std::unique_ptr<DspMsgPacker> DspMsgPacker::GetPacker(PacketMethod method, uint32_t moduleId) {
    if (method == CommonPacket) {
        return std::make_unique<DspCtrlMsgPacker>(moduleId);
    }
    if (method != NoPacket) {
        TARV_LOGE("no create func for packer method %{public}d", method);
    }
    return nullptr;
}

size_t DspCtrlMsgPacker::GetIntAlign(size_t length) {
    // Rounds up to the next multiple of four: 5 becomes (5 + 3) / 4 * 4 = 8, while 0 and 8 stay as
    // they are.
    return (length + sizeof(int32_t) - 1) / sizeof(int32_t) * sizeof(int32_t);
}

MsgPacket DspCtrlMsgPacker::BuildMsgPacket(DspMsgId id, size_t payloadSize) const {
    // The body size counts the data head and the padded payload, but not this message head itself.
    return {.id = static_cast<uint16_t>(id.GetSubId()),
            .moduleId = static_cast<uint16_t>(moduleId),
            .bodySize = static_cast<uint32_t>(sizeof(DataPacket) + payloadSize)};
}

DataPacket DspCtrlMsgPacker::BuildDataPacket(DspMsgId id, size_t payloadSize) {
    // The cast can wrap: a padded length of 65536 becomes 0, and the copy in Build then fails
    // against that limit.
    return {.cmd = static_cast<uint16_t>(id.GetCmd()), .payloadSize = static_cast<uint16_t>(payloadSize)};
}

std::vector<uint8_t> DspCtrlMsgPacker::Build(DspMsgId id, std::span<const uint8_t> request) const {
    const size_t payloadSize = GetIntAlign(request.size());
    const DspPacketHead head{BuildMsgPacket(id, payloadSize), BuildDataPacket(id, payloadSize)};
    // The vector starts zeroed, so the padding after the request is zero bytes.
    std::vector<uint8_t> packet(sizeof head + payloadSize);
    memcpy_s(packet.data(), packet.size(), &head, sizeof head);

    // The limit is the 16-bit field, so a request that it cannot describe fails here.
    if (!request.empty() &&
        memcpy_s(&packet[sizeof head], head.data.payloadSize, request.data(), request.size()) != 0) {
        TARV_LOGE("memcpy_s fail");
        return {};
    }
    const auto size = static_cast<int>(packet.size());
    TARV_LOGD(
        "msgid:%{public}s, moduleId=%{public}u, payLoadSize=%{public}d:%{public}d, msg->size=%{public}u, "
        "packet->size=%{public}u",
        id.ToString(), moduleId, size, size, head.msg.bodySize, head.data.payloadSize);
    return packet;
}

}  // namespace tarv
