/*
 * Checks how messages travel to the DSP and what comes back. SendDspMsg picks a synchronous or
 * asynchronous send from a message type, while mutes and key=value settings build their own small
 * packets on top of the asynchronous one. AnswerDsp installs what the fake DSP does with the reply
 * buffer and what it returns, and TakeDsp hands over the sends so far as text: the path, the
 * command word and the request in hex. The fixtures build on each other, from raw buffers to the
 * packets of type 5, with a separate one for mutes and settings.
 */
#include <cstring>
#include <numeric>

#include "coproc_bridge/workstation.h"
#include "platform/dsp_param.h"
#include "platform/platform_test.h"

namespace tarv::test {
namespace {

using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;

const std::string SYNC = "sync 40184171 ";
const std::string ASYNC = "async c00c4170 ";

std::string HexOf(std::span<const uint8_t> bytes) {
    return Hex(std::string(bytes.begin(), bytes.end()));
}

// Buffers are exactly as long as they are said to be, so that a sanitizer sees any access beyond them.
class TransportTest : public PlatformTest {
protected:
    // Passes the sizes the two vectors have at the moment, so a test sets up a case by resizing
    // them. An empty answer means a length of 0.
    int Send(int type) {
        return platform.SendDspMsg(type, request.data(), static_cast<uint32_t>(request.size()), answer.data(),
                                   static_cast<uint32_t>(answer.size()));
    }

    Bytes request = {0xAB, 0xCD};
    Bytes answer;
};

// The reply is recorded as it was offered and then overwritten with 0xEE, which shows whose memory
// it was. The fake's -5 must come back unchanged for each type.
TEST_F(TransportTest, GivesEachTypeItsCommandWordAndReplyBuffer) {
    std::string offered;
    AnswerDsp([&](auto, std::span<uint8_t> reply) {
        offered = HexOf(reply);
        std::ranges::fill(reply, 0xEE);
        return -5;
    });
    // Types 0, 2 and 4 offer the caller's own answer, 1 and 3 are asynchronous and offer none, and
    // 6 offers four zero bytes of its own and leaves the answer alone. Type 5 has its own tests
    // below.
    const std::tuple<int, std::string, std::string> cases[] = {
        {0, SYNC, "0102"},
        {2, SYNC, "0102"},
        {1, ASYNC, ""},
        {3, ASYNC, ""},
        {4, "sync 40184184 ", "0102"},
        {6, "sync c00c417d ", "00000000"},
    };
    for (const auto& [type, path, reply] : cases) {
        answer = {1, 2};
        EXPECT_EQ(Send(type), -5) << type;
        EXPECT_THAT(TakeDsp(), ElementsAre(path + "abcd"));
        EXPECT_EQ(offered, reply) << type;
        EXPECT_EQ(HexOf(answer), reply == "0102" ? "eeee" : "0102") << type;
    }
    // A length without a buffer is not believed: four zero bytes are offered, not a hundred.
    EXPECT_EQ(platform.SendDspMsg(0, request.data(), 2, nullptr, 100), -5);
    EXPECT_EQ(offered, "00000000");
}

TEST_F(TransportTest, SendsNothingForAnUnknownTypeOrANullRequest) {
    EXPECT_EQ(Send(7), -1);
    EXPECT_EQ(Send(-1), -1);
    // A null request gives -22, EINVAL, for each known type, in contrast to the -1 for an unknown
    // type.
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(platform.SendDspMsg(type, nullptr, 20, nullptr, 0), -22) << type;
    }
    EXPECT_THAT(TakeDsp(), IsEmpty());
}

// An interface may have one entry and lack the other; a send then fails with -14, EFAULT, just for
// the missing one.
TEST_F(TransportTest, ReportsAMissingDspOrSendEntry) {
    const DspItef syncOnly = {GetFileDspItef()->sendSync, nullptr};
    const DspItef asyncOnly = {nullptr, GetFileDspItef()->sendAsync};
    SetDspItef(&syncOnly);
    EXPECT_EQ(std::pair(Send(0), Send(1)), std::pair(0, -14));
    SetDspItef(&asyncOnly);
    EXPECT_EQ(std::pair(Send(0), Send(1)), std::pair(-14, 0));
    SetDspItef(nullptr);
    // With no interface set and the device node removed, neither way of sending is left. That
    // makes two complaints here, added to one from each of the cases above.
    Remove("/dev/coproc");
    EXPECT_EQ(std::pair(Send(0), Send(1)), std::pair(-14, -14));
    EXPECT_EQ(CountLogged("E soc hifi is not available"), 4);
}

// The counter in the line goes up with asynchronous sends; the synchronous one in between leaves
// no line and no gap. With details on, type 6 shows the size of its own reply buffer, 4, though
// the answer is empty.
TEST_F(TransportTest, LogsEveryAsynchronousSendButASynchronousOneOnlyInDetail) {
    for (const int type : {1, 0, 1}) {
        Send(type);
    }
    LogDetails();
    Send(6);
    EXPECT_THAT(TakeLog(), ElementsAre("I send msg 0xc00c4170, cmd size=2, ret=0, cnt=0",
                                       "I send msg 0xc00c4170, cmd size=2, ret=0, cnt=1",
                                       "I send msg 0xc00c417d to dsp 0 cmd size=2 res size=4, ret=0"));
}

class SmartpaTransportTest : public TransportTest {
protected:
    static constexpr int TYPE = 5;
    // The first two bytes are stamped by the transport, replacing the 0x11 that MakeRequest put
    // there; the other ten pass through.
    static inline const std::string SENT_HEAD = "09df11111111111111111111";

    SmartpaTransportTest() { MakeRequest(4); }

    // Command 0x0107. Every byte that means nothing to the transport is 0x11.
    void MakeRequest(uint32_t bodySize) {
        request = Bytes(16 + bodySize, 0x11);
        std::memcpy(&request[12], &bodySize, sizeof bodySize);
        request[16] = 0x07;
        request[17] = 0x01;
    }

    // The caller says in bytes 2 and 3 how many reply bytes it wants. The packet is built at 64
    // bytes and then cut, so a test can also ask for one too short to hold its own head.
    void MakeAnswer(size_t size, uint8_t wanted) {
        Bytes full(64, 0x99);
        full[2] = wanted;
        full[3] = 0;
        answer = Bytes(full.data(), full.data() + size);
    }
};

// A body of 492 bytes, 0x1ec, goes out whole. One more byte and the size is set to 4, so 16 + 4 =
// 20 bytes are sent.
TEST_F(SmartpaTransportTest, StampsThePacketAndCutsAnOversizedOneToItsHead) {
    MakeRequest(492);
    EXPECT_EQ(Send(TYPE), 0);
    EXPECT_THAT(TakeDsp(), ElementsAre(ASYNC + SENT_HEAD + "ec010000" + "0701" + std::string(2 * 490, '1')));

    MakeRequest(493);
    EXPECT_EQ(Send(TYPE), 0);
    EXPECT_THAT(TakeDsp(), ElementsAre(ASYNC + SENT_HEAD + "04000000" + "07011111"));
    // The stamp and the new size are written into the caller's request itself.
    EXPECT_THAT(HexOf(request), StartsWith(SENT_HEAD + "04000000"));
}

// With either one missing the packet is sent asynchronously and the answer is not looked at.
TEST_F(SmartpaTransportTest, WaitsForNoAnswerWithoutBothABufferAndALength) {
    MakeAnswer(8, 4);
    EXPECT_EQ(platform.SendDspMsg(TYPE, request.data(), 20, answer.data(), 0), 0);
    EXPECT_EQ(platform.SendDspMsg(TYPE, request.data(), 20, nullptr, 8), 0);
    EXPECT_THAT(TakeDsp(), ElementsAre(StartsWith(ASYNC), StartsWith(ASYNC)));
}

TEST_F(SmartpaTransportTest, CopiesOnlyTheWantedBytesOfTheReply) {
    AnswerDsp([](auto, std::span<uint8_t> reply) {
        // The DSP is offered 40 bytes: a head of 8, which carries the payload size 0x20, and 32
        // zeroed bytes of payload.
        EXPECT_EQ(HexOf(reply), "0adf000000002000" + std::string(64, '0'));
        std::iota(reply.begin(), reply.end(), uint8_t{0});
        return 0;
    });
    MakeAnswer(9, 3);
    EXPECT_EQ(Send(TYPE), 0);
    EXPECT_THAT(TakeDsp(), ElementsAre(SYNC + SENT_HEAD + "0400000007011111"));
    // Three bytes were wanted: reply bytes 8 to 10, just behind its head, land at offset 4 of the
    // answer. The first two bytes and those after the copy keep their 0x99.
    EXPECT_EQ(HexOf(answer), "9999030008090a9999");

    // The largest request: 4 + 32 = 36 bytes of answer, ending with the reply's last byte, number
    // 39.
    MakeAnswer(36, 32);
    EXPECT_EQ(Send(TYPE), 0);
    EXPECT_EQ(answer.back(), 39);
}

TEST_F(SmartpaTransportTest, TakesUnalignedBuffersAndShowsTheReplyInTheDetailLog) {
    AnswerDsp([](auto, std::span<uint8_t> reply) {
        reply[8] = 5;
        reply[37] = 1;
        return 0;
    });
    MakeAnswer(8, 4);
    // An extra byte in front puts both packets at odd addresses, where reading a wider integer
    // directly would be unaligned access.
    request.insert(request.begin(), 0);
    answer.insert(answer.begin(), 0);
    LogDetails();

    EXPECT_EQ(platform.SendDspMsg(TYPE, &request[1], 20, &answer[1], 8), 0);
    EXPECT_EQ(HexOf(answer), "009999040005000000");
    EXPECT_THAT(TakeLog(), ElementsAre("I smartpa cmd:263", StartsWith("I send msg 0x40184171"),
                                       "I result size=8,smartpa result:5,0,0,0,0,0,0,256,"));
}

// At least 20 bytes are needed, the head of 16 and 4 of the body. The check comes before the
// stamp, so the request keeps its 0xFF.
TEST_F(SmartpaTransportTest, RefusesARequestShorterThanItsHeadUntouchedAndUnsent) {
    for (const size_t size : {1, 19}) {
        request = Bytes(size, 0xFF);
        EXPECT_EQ(Send(TYPE), -22);
        EXPECT_EQ(request, Bytes(size, 0xFF));
    }
    EXPECT_THAT(TakeDsp(), IsEmpty());
}

TEST_F(SmartpaTransportTest, LeavesTheAnswerAloneOnEveryFailure) {
    // In the cases with sent at 0 the sizes are refused before the DSP is asked; 1 means the
    // failure came after the send. An answer may have up to 40 bytes and needs 4 plus the wanted
    // count. A wanted count above 32 is not caught by that check, even with a short buffer, and
    // fails after the send with -1. Wanting 0 bytes ends as a copy error, 34.
    const struct {
        size_t size;
        uint8_t wanted;
        int dspResult;
        int result;
        size_t sent;
        const char* complaint;
    } cases[] = {
        {41, 4, 0, -22, 0, "result data size is too long"},
        {3, 0, 0, -22, 0, "result buffer size 3 is too short"},
        {7, 4, 0, -22, 0, "result buffer size 7 is too short"},
        {35, 32, 0, -22, 0, "result buffer size 35 is too short"},
        {40, 33, 0, -1, 1, "result data size is too long"},
        {4, 33, 0, -1, 1, "result data size is too long"},
        {8, 0, 0, 34, 1, "memcopy error"},
        {8, 4, -5, -5, 1, "send smartpa info to soc dsp error"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.size << " bytes, wanted " << int{row.wanted});
        AnswerDsp([&row](auto, auto) { return row.dspResult; });
        MakeAnswer(row.size, row.wanted);
        const Bytes before = answer;

        EXPECT_EQ(Send(TYPE), row.result);
        EXPECT_EQ(answer, before);
        EXPECT_EQ(TakeDsp().size(), row.sent);
        EXPECT_THAT(TakeLog(), ElementsAre(std::string("E ") + row.complaint,
                                           "E send smartpa cmd:263 fail, error:" + std::to_string(row.result)));
    }
}

class SocDspTest : public PlatformTest {
protected:
    // The bytes of the messages since the last call, all of which must have been asynchronous.
    Lines TakeMessages() const {
        Lines messages = TakeDsp();
        for (std::string& message : messages) {
            EXPECT_THAT(message, StartsWith(ASYNC));
            message.erase(0, ASYNC.size());
        }
        return messages;
    }
};

// The direction passed is "input_mute" throughout, and the key alone decides what is sent.
// INCALL_MUSIC_Enable sends three messages, the input mute, the output mute and the switch to the
// voice uplink; an unknown key sends nothing.
TEST_F(SocDspTest, MutesByKeyWhateverTheDirection) {
    const std::tuple<const char*, bool, Lines> cases[] = {
        {"input_mute", true, {"0cdf01000000000000000000"}},
        {"output_mute", true, {"0bdf01000000000000000000"}},
        {"output_mute", false, {"0bdf00000000000000000000"}},
        {"mute_call", true, {"0edf0100000000000e000000"}},
        {"mute_call", false, {"0edf0000000000000e000000"}},
        {"INCALL_MUSIC_Enable", true, {"0cdf01000000000000000000", "0bdf01000000000000000000", "0ddf000000000100"}},
        {"INCALL_MUSIC_Enable", false, {"0cdf00000000000000000000", "0bdf00000000000000000000", "0ddf000000000000"}},
        {"mute_tts", true, {}},
    };
    for (const auto& [key, state, messages] : cases) {
        platform.SetDeviceMute(state, "input_mute", key);
        EXPECT_EQ(TakeMessages(), messages) << key;
    }
}

// Of several known settings in one string just one is served, the first by name: audio2voicetx,
// audiomix2voicetx, mute_tts, unmute_output_stream. The order in the string has no effect.
TEST_F(SocDspTest, ServesOnlyTheFirstOfItsParametersInNameOrder) {
    const std::pair<const char*, Lines> cases[] = {
        {"unmute_output_stream=audio_call", {"0edf0000000000000d000000"}},
        {"unmute_output_stream=true", {}},
        {"mute_tts=TRUE", {"0edf0000000000000d000000"}},
        {"audio2voicetx", {"0ddf000000000000"}},
        {"audiomix2voicetx=false", {"20df0000"}},
        {"unmute_output_stream=audio_call;mute_tts=true", {"0edf0100000000000d000000"}},
        {"mute_tts=true;audiomix2voicetx=true", {"20df0100"}},
        {"audiomix2voicetx=true;audio2voicetx=true", {"0ddf000000000100"}},
        {"mute_call=true", {}},
    };
    for (const auto& [kv, messages] : cases) {
        Set(kv);
        EXPECT_EQ(TakeMessages(), messages) << kv;
        EXPECT_EQ(platform.GetParameters(StrParams(kv)), "");
    }
}

// A failed send must not hold back the next one: the mute gives three messages and each setting
// one, which makes the 6 counted below.
TEST_F(SocDspTest, OnlyLogsASendThatFailedAndGoesOn) {
    AnswerDsp([](auto, auto) { return -5; });
    platform.SetDeviceMute(true, "", "INCALL_MUSIC_Enable");
    for (const char* kv : {"unmute_output_stream=audio_call", "audio2voicetx=true", "audiomix2voicetx=off"}) {
        Set(kv);
    }
    Lines log = TakeLog();
    // The transport's own line for each send is removed, which leaves the lines of the mutes and
    // settings.
    std::erase_if(log, [](const std::string& line) { return line.starts_with("I send msg"); });

    EXPECT_EQ(TakeMessages().size(), 6U);
    EXPECT_THAT(log, ElementsAre("I enter state:1 key:INCALL_MUSIC_Enable", "I send mute to 1, ret=-5",
                                 "I send mute to 1, ret=-5", "I send audio2voicetx to 1, ret=-5",
                                 "I send INCALL_MUSIC_Enable to 1", "I send out stream unmute, ret=-5",
                                 "I send audio2voicetx to true, ret=-5", "I send audiomix2voicetx to off, ret=-5"));
}

// Registering a name again replaces its function, but a null function is ignored, so "b" still
// answers. Names are asked in order: "a" now returns its empty value, which does not count as an
// answer, and "b" ends the search before "c".
TEST_F(SocDspTest, ARegistrationReplacesUnlessItIsEmptyAndTheFirstAnswerWins) {
    DspParam& registry = DspParam::Instance();
    registry.RegGetFunc("a", [](const std::string&) { return "replaced"; });
    for (const char* name : {"a", "b", "c"}) {
        registry.RegGetFunc(name, [](const std::string& value) { return value; });
    }
    registry.RegGetFunc("b", nullptr);
    EXPECT_EQ(platform.GetParameters(StrParams("c=late;b=early;a=")), "early");

    // The replacement takes the place of the function that sends to the DSP, so the setting leaves
    // a note and no message.
    registry.RegSetFunc("mute_tts", AddNote);
    registry.RegSetFunc("mute_tts", nullptr);
    Set("mute_tts=true");
    EXPECT_THAT(TakeNotes(), ElementsAre("true"));
    EXPECT_THAT(TakeDsp(), IsEmpty());
}

}  // namespace
}  // namespace tarv::test
