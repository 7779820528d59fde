// The head of the packet that the DSP's algorithms and the smart amplifier share. A payload follows, padded to 32 bits.
#pragma once

#include <cstdint>

namespace tarv {

constexpr uint16_t DSP_SMARTPA_REQUEST = 0xDF09;
constexpr uint16_t DSP_PACKET_REPLY = 0xDF0A;

struct MsgPacket {
    uint16_t id = 0;
    uint16_t moduleId = 0;
    uint32_t fixed[2] = {3, 15};
    uint32_t bodySize = 0;  // the DataPacket and its payload
};

struct DataPacket {
    uint16_t cmd = 0;
    uint16_t payloadSize = 0;
};

struct DspPacketHead {
    MsgPacket msg;
    DataPacket data;
};
static_assert(sizeof(MsgPacket) == 16 && sizeof(DspPacketHead) == 20);

// The start of an answer buffer. The caller says how many bytes it wants after it.
struct DspAnswerHead {
    uint16_t unused = 0;
    uint16_t wanted = 0;
};
static_assert(sizeof(DspAnswerHead) == 4);

constexpr uint16_t DSP_MAX_ANSWER = 32;

}  // namespace tarv
