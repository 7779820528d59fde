/*
 * Writes a single LoopStream element to a file, passes it to Init and compares the two pcm_config
 * records that Init fills. The fixture is itself a loop stream, so the tests reach Init, inConfig
 * and outConfig directly. Init returns -1 for every failure here, so the log lines are what tells
 * the causes apart.
 */
#include "platform/tarv_loop_stream.h"
#include "support/phone_test.h"

namespace tarv::test {
namespace {

class LoopStreamTest : public PhoneTest, protected TarvLoopStream {
protected:
    using Numbers = std::array<uint32_t, 5>;

    void Start() override {}
    void Stop() override {}

    int InitWith(const std::string& attributes) {
        WriteFile("/loop.xml", "<LoopStream " + attributes + "/>");
        return Init(ParseXml("/loop.xml"));
    }

    // The order is that of the attribute's text, so '2,48000,480,4,1' reads back as the same five
    // numbers.
    static Numbers Of(const pcm_config& config) {
        return {config.channels, config.rate, config.period_size, config.period_count,
                static_cast<uint32_t>(config.format)};
    }
};

TEST_F(LoopStreamTest, ReadsBothSides) {
    EXPECT_EQ(InitWith("in_pcm_config='2,48000,480,4,1' out_pcm_config='1,16000,160,2,3'"), 0);
    EXPECT_EQ(Of(inConfig), (Numbers{2, 48000, 480, 4, 1}));
    EXPECT_EQ(Of(outConfig), (Numbers{1, 16000, 160, 2, 3}));
    EXPECT_THAT(TakeLog(), ElementsAre("I pcm config in=2,48000 out=1,16000"));
}

TEST_F(LoopStreamTest, StopsAtABadCaptureSideWithBothRecordsUnchanged) {
    // Four fields, or the sixth that a trailing comma opens, fail by their count. The others have
    // five fields, one of which is no unsigned 32-bit number: 4294967296 is one above the largest
    // and would become 0 if it were cut.
    const std::pair<std::string, const char*> cases[] = {
        {"2,48000,480,4", " size is invalid"},   {"2,48000,480,4,1,", " size is invalid"},
        {"2,48000,480,4,x", " is invalid"},      {"2,48000,,4,1", " is invalid"},
        {"2,4294967296,480,4,1", " is invalid"}, {"2,48000,-480,4,1", " is invalid"},
    };
    for (const auto& [text, complaint] : cases) {
        EXPECT_EQ(InitWith("in_pcm_config='" + text + "' out_pcm_config='1,16000,160,2,3'"), -1);
        EXPECT_THAT(TakeLog(), ElementsAre("E prop value " + text + complaint, "E get pcm config prop value fail"));
        EXPECT_EQ(Of(inConfig), Numbers{});
        // The playback text is valid in each case, so a record still at zero shows that Init did
        // not go on to it.
        EXPECT_EQ(Of(outConfig), Numbers{});
    }
}

TEST_F(LoopStreamTest, FailsWithoutAPlaybackSide) {
    EXPECT_EQ(InitWith("in_pcm_config='2,48000,480,4,1'"), -1);
    // The sides are read in turn, and the capture record keeps its values although Init fails
    // afterwards.
    EXPECT_EQ(inConfig.rate, 48000U);
    EXPECT_THAT(TakeLog(), ElementsAre("E get out_pcm_config prop value fail", "E get pcm config prop value fail"));
}

}  // namespace
}  // namespace tarv::test
