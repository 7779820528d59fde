/*
 * Holds the answer buffers for the kinds of DSP message: none, plain, and packed with a module id.
 * The sender gets the whole record as raw bytes from GetPacket, and the reader takes the first
 * data word with GetInt once status is 0. Each span points into the result object, so it must not
 * outlive it.
 */
#pragma once

#include <cstdint>
#include <span>

#include "platform/dsp_packet.h"

namespace tarv {

template <typename Record>
std::span<uint8_t> BytesOf(Record& record) {
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

// The outcome of a message's last send, and the buffer into which the DSP answered.
class DspMsgResult {
public:
    virtual ~DspMsgResult() = default;

    // The first word of the answer.
    virtual int32_t GetInt() const = 0;

    virtual std::span<uint8_t> GetPacket(uint32_t moduleId) = 0;

    // Starts at -1, so a message that was never sent does not pass for a success.
    int32_t status = -1;  // the transport's; 0 is success
};

class DspNoResult : public DspMsgResult {
public:
    int32_t GetInt() const override { return 0; }
    std::span<uint8_t> GetPacket(uint32_t /*moduleId*/) override { return {}; }
};

class DspNormalResult : public DspMsgResult {
public:
    int32_t GetInt() const override { return answer.data[0]; }
    std::span<uint8_t> GetPacket(uint32_t /*moduleId*/) override { return BytesOf(answer); }

private:
    struct {
        DspAnswerHead head{.wanted = DSP_MAX_ANSWER};
        int32_t data[DSP_MAX_ANSWER / sizeof(int32_t)] = {};
    } answer;
    static_assert(sizeof answer == 36);
};

class DspPackedResult : public DspMsgResult {
public:
    int32_t GetInt() const override { return answer.data[0]; }

    std::span<uint8_t> GetPacket(uint32_t moduleId) override {
        // The module id has to be in the head before the bytes are handed out.
        answer.moduleId = static_cast<uint16_t>(moduleId);
        return BytesOf(answer);
    }

private:
    struct {
        uint16_t id = DSP_PACKET_REPLY;
        uint16_t moduleId = 0;
        int32_t data[37] = {};
    } answer;
    // Two 16-bit fields and 37 words: 2 + 2 + 148 = 152 bytes, with no padding.
    static_assert(sizeof answer == 152);
};

}  // namespace tarv
