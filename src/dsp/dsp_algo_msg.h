#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dsp/dsp_msg_id.h"
#include "dsp/dsp_msg_packer.h"
#include "dsp/dsp_msg_result.h"

namespace tarv {

// One message to an algorithm on the DSP. It refers to nothing outside itself. One thread at a time.
class DspAlgoMsg {
public:
    DspAlgoMsg(DspMsgId id, uint32_t moduleId) : id(id), moduleId(moduleId) {}
    virtual ~DspAlgoMsg() = default;

    virtual std::span<uint8_t> GetReqPacket() = 0;
    virtual DspMsgResult* GetMsgResult() = 0;

    // Sends the message and gives its result, which the message owns. Null when there was nothing to send.
    DspMsgResult* Send();

    // The bytes that Send sends, and the buffer that it gives for the answer.
    std::span<uint8_t> BuildPayLoad();
    std::span<uint8_t> GetResPacketWrap();

    DspMsgId GetMsgId() const { return id; }
    void SetMsgPacker(std::unique_ptr<DspMsgPacker> newPacker) { packer = std::move(newPacker); }

private:
    const DspMsgId id;
    std::unique_ptr<DspMsgPacker> packer;
    std::vector<uint8_t> packet;
    const uint32_t moduleId;
};

// A message without a request, whose answer is a `Result`.
template <typename Result>
class DspControlMsg : public DspAlgoMsg {
public:
    using DspAlgoMsg::DspAlgoMsg;

    std::span<uint8_t> GetReqPacket() override { return {}; }
    DspMsgResult* GetMsgResult() override { return &result; }

private:
    Result result;
};

// A message whose request is one number.
template <typename Result, typename T = int32_t>
class DspNormalMsg : public DspControlMsg<Result> {
public:
    DspNormalMsg(DspMsgId id, uint32_t moduleId, T value) : DspControlMsg<Result>(id, moduleId), value(value) {}

    std::span<uint8_t> GetReqPacket() override { return BytesOf(value); }

private:
    T value;
};

// A message whose request is a run of bytes.
template <typename Result>
class DspFlowMsg : public DspControlMsg<Result> {
public:
    DspFlowMsg(DspMsgId id, uint32_t moduleId, std::vector<uint8_t> data)
        : DspControlMsg<Result>(id, moduleId), data(std::move(data)) {}

    std::span<uint8_t> GetReqPacket() override { return data; }

private:
    std::vector<uint8_t> data;
};

// Makes the messages of one algorithm. What cannot be made is logged and null.
class DspAlgoMsgFactory {
public:
    explicit DspAlgoMsgFactory(uint32_t moduleId) : moduleId(moduleId) {}

    // `value` is empty or starts with a decimal number.
    std::unique_ptr<DspAlgoMsg> Create(DspMsgId id, const std::string& value, const DspMsgAttr& attr) const;
    std::unique_ptr<DspAlgoMsg> Create(DspMsgId id, const std::vector<uint8_t>& data, const DspMsgAttr& attr) const;

private:
    template <template <typename...> class Message, typename... Request>
    std::unique_ptr<DspAlgoMsg> Make(DspMsgId id, const DspMsgAttr& attr, const Request&... request) const;

    const uint32_t moduleId;
};

}  // namespace tarv
