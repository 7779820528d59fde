/*
 * Checks how a step's maps and formats become port sizes in bytes, which sizes are refused, and
 * what reaches the stream when a module writes nothing. The port tests create one step straight
 * from the stored configuration, without a chain and without Init. The others work on an
 * AlgoBuffer directly or run a whole chain through Build and Period.
 */
#include <malloc.h>

#include "algo/chain_test.h"

namespace tarv::test {
namespace {

class AlgoTest : public ChainTest {
protected:
    // The first step, for a stream of 48000 Hz and 20 ms.
    std::unique_ptr<Algo> Create(const ChainXml& xml) {
        // InfoOf has to come first, since it stores the configuration that is then looked up by
        // uid.
        const AlgoChain::Info info = InfoOf(xml);
        return Algo::Create(info.uid, AlgoChainConfig::Get(info.uid).algos.at(0), STREAM, info.format);
    }
};

TEST_F(AlgoTest, PortsFollowTheMapsAndFormats) {
    // Channel 0 is ec: 16000 Hz for 10 ms are 160 frames, or 320 bytes.
    const std::string narrowEc = FormatXml("in,out", "0", FormatAttrs("16000", 10));
    // Interleaved microphones share the first port, 480 frames of two 2-byte samples or 1920
    // bytes, and ec follows them although the map names it first. Planar ports keep the order of
    // the map. Fractions of a frame are dropped before the bytes are counted: 220.5 frames of 3
    // bytes give 660, not 661.
    const struct {
        const char* what;
        ChainXml xml;
        std::vector<int> in;
        std::vector<int> out;
    } cases[] = {
        {"interleaved",
         {"ec,main,top", PrepareStep(narrowEc), true, false, FormatAttrs("48000", 10)},
         {1920, 320},
         {1920, 320}},
        {"planar",
         {"ec,main,top", PrepareStep(narrowEc), false, false, FormatAttrs("48000", 10)},
         {320, 960, 960},
         {320, 960, 960}},
        {"no reference out", {"main,ec,ec", PrepareStep(MapXml("out", "main"))}, {4, 8}, {4}},
        {"several rates", {.steps = PrepareStep(), .format = FormatAttrs("16000,48000", 10, 32)}, {1920}, {1920}},
        // Whole frames, where the milliseconds are not: 220.5, 220.5 and 110.25 frames.
        {"24 bits at 44100 Hz", {.steps = PrepareStep(), .format = FormatAttrs("44100", 5, 24)}, {660}, {660}},
        {"22050 Hz", {.steps = PrepareStep(), .format = FormatAttrs("22050", 10)}, {440}, {440}},
        {"stereo at 11025 Hz", {"left,right", PrepareStep(), true, true, FormatAttrs("11025", 10)}, {440}, {440}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<Algo> algo = Create(row.xml);
        std::vector<int> in;
        std::vector<int> out;
        for (int port = 0; port < algo->GetInPortNum(); ++port) {
            in.push_back(algo->GetInPortBufSize(port));
        }
        for (int port = 0; port < algo->GetOutPortNum(); ++port) {
            out.push_back(algo->GetOutPortBufSize(port));
        }
        EXPECT_EQ(in, row.in);
        EXPECT_EQ(out, row.out);
        // A port number one past the last answers 0.
        EXPECT_EQ(algo->GetOutPortBufSize(algo->GetOutPortNum()), 0);
    }
}

TEST_F(AlgoTest, RefusedPortSizesLeaveThePortsAsTheyWere) {
    AlgoBuffer buffer;
    // Begins with the largest number of ports, so that the smaller set after it has old entries to
    // clear.
    ASSERT_EQ(buffer.SetPort(std::vector<int>(32, 8)), 0);
    ASSERT_EQ(buffer.SetPort({3840, 1920}), 0);
    EXPECT_EQ(buffer.GetPortBuffer()->data[2], nullptr);
    EXPECT_EQ(buffer.GetPortBuffer()->size[2], 0);

    // No ports, one port too many, and a port without bytes.
    for (const std::vector<int>& sizes : {std::vector<int>(), std::vector<int>(33, 8), std::vector<int>{8, 0}}) {
        EXPECT_EQ(buffer.SetPort(sizes), -1);
        EXPECT_EQ(buffer.ToString(), "ports=2,buf[0]=3840,buf[1]=1920");
    }
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(AlgoTest, WhatAModuleLeavesUnwrittenIsSilence) {
    mallopt(M_PERTURB, 0x55);  // fresh memory is never zero by chance
    SetResult("increment.process", -1);
    Build({.steps = PrepareStep() + FakeStep("increment"), .format = FormatAttrs("48000", 20)});

    // The input of 1000 does not pass through either: a failed process call yields zeros, unlike a
    // failed build, which leaves the audio as it was.
    EXPECT_EQ(Period(Samples(960, 1000)), Samples(960, 0));
    EXPECT_THAT(TakeErrors(), ElementsAre("AlgoLib stream 7: algo process fail for fake_algo_increment"));
}

TEST_F(AlgoTest, AFormatTooLargeToDescribeFailsTheBuildBeforeAModuleSeesIt) {
    // The first product is 2147485648, just above the signed 32-bit limit of 2147483647. The
    // second, 2147483000, stays below it, but at 4095 bytes a sample the port would need over 8
    // billion bytes. The last needs a mere 4096 bytes and is refused for its width.
    const std::pair<std::string, Lines> formats[] = {
        {FormatAttrs("1073742824", 2), {}},  // a module's 32 bits of rate times milliseconds would run over
        {FormatAttrs("2147483", 1000, 32760), {"invalid bit_width=\"32760\" in format of Algo 2 of an AlgoChain"}},
        {FormatAttrs("1000", 32768), {}},  // the size fits, but a module would be told -32768 ms
        {FormatAttrs("1000", 1, 32768), {"invalid bit_width=\"32768\" in format of Algo 2 of an AlgoChain"}},
    };
    for (const auto& [format, unfit] : formats) {
        SCOPED_TRACE(format);
        for (const char* dir : {"in", "out"}) {
            // Channel 1 is ec, which has port 1 in either direction, so port 0 stays valid and the
            // error has to name port 1.
            const std::string children = MapXml("in,out", "main,ec") + FormatXml(dir, "1", format);
            Build({.steps = PrepareStep() + FakeStep("increment", children)});

            Lines errors = unfit;
            errors.push_back("stream 7, algo fake_algo_increment port 1 is too large");
            EXPECT_EQ(TakeErrors(), errors);
            EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
        }
        // Sizes are checked before creation, so not even increment.create was called.
        EXPECT_THAT(TakeNotes(), IsEmpty());
        EXPECT_FALSE(IsLoaded("fake_algo"));
    }
}

}  // namespace
}  // namespace tarv::test
