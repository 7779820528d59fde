#pragma once

#include <memory>
#include <span>
#include <vector>

#include "dsp/dsp_msg_id.h"
#include "platform/dsp_packet.h"

namespace tarv {

// Wraps a request in the packet that the DSP expects.
class DspMsgPacker {
public:
    // Null for NoPacket, and for a method that does not exist.
    static std::unique_ptr<DspMsgPacker> GetPacker(PacketMethod method, uint32_t moduleId);

    virtual ~DspMsgPacker() = default;

    // Empty when the request is too long for a packet.
    virtual std::vector<uint8_t> Build(DspMsgId id, std::span<const uint8_t> request) const = 0;
};

class DspCtrlMsgPacker : public DspMsgPacker {
public:
    explicit DspCtrlMsgPacker(uint32_t moduleId) : moduleId(moduleId) {}

    std::vector<uint8_t> Build(DspMsgId id, std::span<const uint8_t> request) const override;

private:
    static size_t GetIntAlign(size_t length);
    MsgPacket BuildMsgPacket(DspMsgId id, size_t payloadSize) const;
    static DataPacket BuildDataPacket(DspMsgId id, size_t payloadSize);

    const uint32_t moduleId;
};

}  // namespace tarv
