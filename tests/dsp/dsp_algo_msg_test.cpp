/*
 * Checks how a single DSP message is made, below the level of modes: its id and attribute are
 * parsed from text, a packer frames the value, and the factory joins these into a message whose
 * Send calls the DSP. The parsing tests look only at the parsed fields and the log. The later ones
 * go through the fake DSP, which records requests and can write into the answer buffer. Each parse
 * is all or nothing, so a faulty text leaves the fields at zero.
 */
#include "dsp/dsp_algo_msg.h"

#include "dsp/dsp_test.h"

namespace tarv::test {
namespace {

using DspAlgoMsgTest = DspTest;
using Bytes = std::vector<uint8_t>;

std::string HexOf(std::span<const uint8_t> bytes) {
    // The size is passed along because packets are full of zero bytes, which would end a plain C
    // string.
    return Hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

Lines LogOf(const std::string& error) {
    // Compared with the whole log, this also demands that a valid text logs nothing.
    return error.empty() ? Lines{} : Lines{"E " + error};
}

// Numbers are decimal or 0x hexadecimal, so 010 is ten and not octal eight. They are read with 64
// bits and cut to 32: 4294967298 is 2^32 + 2 and leaves 2, and -1 leaves 4294967295. 2^63 is
// already out of range.
TEST_F(DspAlgoMsgTest, ReadsAnIdOfUpToThreeNumbersOrNoneOfIt) {
    const struct {
        std::string text;
        std::string id;
        std::string error;
    } cases[] = {
        {"5", "type=5,subId=0,cmd=0"},
        {"0x10,010", "type=16,subId=10,cmd=0"},
        {"0x100000001,4294967298,-1", "type=1,subId=2,cmd=4294967295"},
        {"", "type=0,subId=0,cmd=0"},
        {"1,2,3,4", "type=0,subId=0,cmd=0", "id size invalid 4"},
        {"1,2,3x", "type=0,subId=0,cmd=0", "id value invalid 3x"},
        {"1,9223372036854775808", "type=0,subId=0,cmd=0", "id value invalid 9223372036854775808"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(DspMsgId(row.text).ToString(), row.id) << row.text;
        EXPECT_EQ(TakeLog(), LogOf(row.error));
    }
}

// Case and blanks count: ' CommonPacket' with its leading space is refused, and the valid first
// name before it is then dropped too.
TEST_F(DspAlgoMsgTest, ReadsAnAttributeOfTwoExactNamesOrNoneOfIt) {
    const struct {
        std::string text;
        std::string attr;
        std::string error;
    } cases[] = {
        {"PackedResult,CommonPacket", "result type=2,pack method=1"},
        {"NormalResult,NoPacket", "result type=1,pack method=0"},
        {"", "result type=0,pack method=0"},
        {"PackedResult", "result type=0,pack method=0", "msg attr size invalid 1"},
        {"packedresult,CommonPacket", "result type=0,pack method=0", "result value invalid packedresult"},
        {"PackedResult, CommonPacket", "result type=0,pack method=0", "pack method value invalid  CommonPacket"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(DspMsgAttr(row.text).ToString(), row.attr) << row.text;
        EXPECT_EQ(TakeLog(), LogOf(row.error));
    }
}

TEST_F(DspAlgoMsgTest, APacketHoldsSixteenBitsOfEachNumberAndAPaddedRequest) {
    // The bits above the sixteenth are there to be cut: 0x1000B goes out as 0b00, 0x20007 as 0700
    // and 0x30002 as 0200.
    const auto packer = DspMsgPacker::GetPacker(CommonPacket, 0x1000B);
    const DspMsgId id(1, 0x20007, 0x30002);

    EXPECT_EQ(HexOf(packer->Build(id, Bytes{1, 2, 3, 4, 5})),
              "07000b00030000000f0000000c000000020008000102030405000000");
    // The longest request that fits: 65532 is a multiple of four and below 65536, and the header
    // adds 20 bytes.
    EXPECT_EQ(packer->Build(id, Bytes(65532)).size(), 65552U);
}

TEST_F(DspAlgoMsgTest, ARequestTooLongForItsLengthFieldIsNotSent) {
    // 65533 is padded to 65536, one too many for 16 bits. 65540 would wrap round to a believable
    // 4.
    for (const size_t size : {65533, 65540}) {
        EXPECT_EQ(DspAlgoMsgFactory(8).Create(DspMsgId(1), Bytes(size), {NoResult, CommonPacket})->Send(), nullptr);
        EXPECT_THAT(TakeLog(), ElementsAre("E memcpy_s fail", "E reqMsg is null"));
    }
    EXPECT_THAT(TakeDsp(), IsEmpty());
}

TEST_F(DspAlgoMsgTest, OffersTheDspItsKindOfAnswerBufferAndKeepsWhatComesBack) {
    const struct {
        ResultType kind;
        std::string offered;
        int32_t answer;
    } cases[] = {
        {NoResult, "00000000", 0},  // the transport's own word
        {NormalResult, "00002000" + std::string(2 * 32, '0'), 42},
        {PackedResult, "0adf0800" + std::string(2 * 148, '0'), 42},
    };
    AnswerDsp([](auto, std::span<uint8_t> reply) {
        // Noted before anything is written, so this is the buffer as the message prepared it.
        Note(HexOf(reply));
        // The bare four-byte word has no byte 4, which is why its row expects 0.
        if (reply.size() > 4) {
            reply[4] = 42;
        }
        return -EIO;
    });
    for (const auto& row : cases) {
        const auto message = DspAlgoMsgFactory(8).Create(DspMsgId(2), "1", {row.kind, CommonPacket});
        const DspMsgResult* result = message->Send();
        ASSERT_NE(result, nullptr);
        EXPECT_THAT(TakeNotes(), ElementsAre(row.offered));
        // A failed call still gives a result: the error is in its status and the bytes written by
        // the DSP stay readable.
        EXPECT_EQ(result->status, -EIO);
        EXPECT_EQ(result->GetInt(), row.answer);
    }
}

// Both numbers are one past the last known value. Without an answer kind no message can be made,
// but without a packer the value simply goes out bare.
TEST_F(DspAlgoMsgTest, AnUnknownAnswerKindGivesNoMessageAndAnUnknownPackingNoPacket) {
    const DspAlgoMsgFactory factory(8);
    EXPECT_EQ(factory.Create(DspMsgId(1), "7", {static_cast<ResultType>(3), NoPacket}), nullptr);
    const auto unpacked = factory.Create(DspMsgId(1), "7", {NoResult, static_cast<PacketMethod>(2)});
    EXPECT_THAT(TakeLog(),
                ElementsAre("E no create func for type=1,subId=0,cmd=0", "E no create func for packer method 2"));

    unpacked->Send();
    EXPECT_EQ(TakeDsp(), Marks({7}));
}

}  // namespace
}  // namespace tarv::test
