#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarv {

// Names a DSP message: its transport type, and the sub-id and command that go into its packet.
class DspMsgId {
public:
    DspMsgId() = default;
    explicit DspMsgId(uint32_t type, uint32_t subId = 0, uint32_t cmd = 0) : type(type), subId(subId), cmd(cmd) {}

    // Up to three numbers, as in "0x5,0,1". Anything else is logged and gives an invalid id.
    explicit DspMsgId(const std::string& text);

    uint32_t GetType() const { return type; }
    uint32_t GetSubId() const { return subId; }
    uint32_t GetCmd() const { return cmd; }
    bool IsValid() const { return type != 0; }
    bool operator==(const DspMsgId&) const = default;
    std::string ToString() const;

private:
    uint32_t type = 0;
    uint32_t subId = 0;
    uint32_t cmd = 0;
};

enum ResultType : int { NoResult = 0, NormalResult = 1, PackedResult = 2 };
enum PacketMethod : int { NoPacket = 0, CommonPacket = 1 };

// Which answer a DSP message expects, and how it is packed.
class DspMsgAttr {
public:
    DspMsgAttr() = default;
    DspMsgAttr(ResultType result, PacketMethod pack) : result(result), pack(pack) {}

    // What Parse gives, or else the default pair.
    explicit DspMsgAttr(const std::string& text);

    // Two names, as in "PackedResult,CommonPacket"; an empty text is the default pair. Anything else is logged.
    static std::optional<DspMsgAttr> Parse(const std::string& text);

    ResultType GetRet() const { return result; }
    PacketMethod GetPack() const { return pack; }
    bool IsValid() const { return result != NormalResult || pack != NoPacket; }
    std::string ToString() const;

private:
    ResultType result = NoResult;
    PacketMethod pack = NoPacket;
};

}  // namespace tarv
