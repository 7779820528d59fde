/*
 * Loads chain configurations from XML and checks what is stored or why a chain is refused. Load
 * answers the uid of the stored chain, counted from 0, or -1, and AlgoChainConfig::Get finds the
 * chain by it. The error tests compare the complete list of lines, so an extra, absent or
 * reordered line fails them. Unless a test says otherwise, a format is 2000 Hz, 1 ms and 16 bits.
 */
#include "algo/chain_test.h"

namespace tarv::test {
namespace {

// A single rate equals a list that has it. Two longer lists need the same rates the same number of
// times, in any order: 8000, 8000, 16000 differs from 8000, 16000, 16000, though both have three
// entries and the same two rates. Frame time and bit width must agree as well.
TEST(AlgoFormatTest, ASingleRateMatchesAListThatHoldsItAndListsMustHoldTheSame) {
    const struct {
        AlgoFormat a;
        AlgoFormat b;
        bool equal;
    } cases[] = {
        {MakeFormat({48000}), MakeFormat({16000, 48000}), true},
        {MakeFormat({48000}), MakeFormat({16000}), false},
        {MakeFormat({48000}), MakeFormat({}), false},
        {MakeFormat({}), MakeFormat({}), true},
        {MakeFormat({16000, 48000}), MakeFormat({48000, 16000}), true},
        {MakeFormat({16000, 48000}), MakeFormat({8000, 16000, 48000}), false},
        {MakeFormat({8000, 8000, 16000}), MakeFormat({8000, 16000, 16000}), false},
        {MakeFormat({48000}, 10), MakeFormat({48000}, 20), false},
        {MakeFormat({48000}, 10, 16), MakeFormat({48000}, 10, 32), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.a.ToString() + " and " + row.b.ToString());
        EXPECT_EQ(row.a == row.b, row.equal);
        // Swaps the sides, so the comparison must be symmetric and != must be its opposite.
        EXPECT_EQ(row.b != row.a, !row.equal);
    }
}

using AlgoConfigTest = ChainTest;

TEST_F(AlgoConfigTest, OnlyValidChainsUseUpAUid) {
    const std::string valid = ChainXml{.steps = PrepareStep()}.Text();
    EXPECT_EQ(Load(valid), 0);
    // A chain without steps is refused, and the next valid one still gets 1, not 2.
    EXPECT_EQ(Load(ChainXml{}.Text()), -1);
    EXPECT_EQ(Load("<AlgoChain playback='true' interlaced='false' custom_key='game' devices='0x100000380'>"
                   "<channels map='left'/><format " +
                   FormatAttrs() + "/>" + PrepareStep() + "</AlgoChain>"),
              1);

    const AlgoChainConfig& open = AlgoChainConfig::Get(0);
    EXPECT_FALSE(open.IsNull());
    EXPECT_FALSE(open.PlayBack());
    EXPECT_EQ(open.GetCustomKey(), "");
    EXPECT_EQ(open.GetDevices(), 0U);
    const AlgoChainConfig& restricted = AlgoChainConfig::Get(1);
    EXPECT_TRUE(restricted.PlayBack());
    EXPECT_FALSE(restricted.algos.at(0).Interlaced());
    EXPECT_EQ(restricted.GetCustomKey(), "game");
    // Only the low 32 bits of the attribute count: 0x100000380 becomes 0x380.
    EXPECT_EQ(restricted.GetDevices(), 0x380U);
    // A uid that was not given out yields a null configuration.
    EXPECT_TRUE(AlgoChainConfig::Get(2).IsNull());
}

// Step "b" has no map of its own and takes the output of "a", skipping the sub module between
// them. Of the two out maps of "a" the later one counts, so "b" gets top, top.
TEST_F(AlgoConfigTest, AStepInheritsTheOutputOfTheMainModuleBeforeIt) {
    const std::string steps = LibStep("a", "m", MapXml("out", "ec") + MapXml("out", "top,top")) +
                              SubStep("sub", "left") + LibStep("b", "m") + SubStep("last");
    const AlgoChainConfig& config = AlgoChainConfig::Get(Load(ChainXml{"main,top,ec", steps}.Text()));
    ASSERT_EQ(config.algos.size(), 4U);

    EXPECT_THAT(config.GetAlgoConfig("a", "m").GetInMap(), ElementsAre("main", "top", "ec"));
    const AlgoConfig& second = config.GetAlgoConfig("b", "m");
    EXPECT_THAT(second.GetInMap(), ElementsAre("top", "top"));
    EXPECT_THAT(second.GetOutMap(), ElementsAre("top", "top"));
    EXPECT_TRUE(config.GetAlgoConfig("a", "sub").IsNull());
    // The steps have the indexes 0 to 3, with sub modules at 1 and 3. After 1 comes the main
    // module 2, and after 3 there is none.
    EXPECT_EQ(config.GetNextAlgoModuleIndex(1), 2);
    EXPECT_EQ(config.GetNextAlgoModuleIndex(3), -1);
    EXPECT_EQ(config.GetLastAlgoModuleIndex(), 2);

    // CheckMapConfig lets "ec" repeat, while a repeated "top" is refused.
    EXPECT_EQ(second.CheckMapConfig({"main", "ec", "ec"}), 0);
    EXPECT_EQ(second.CheckMapConfig(second.GetInMap()), -1);
    EXPECT_THAT(TakeLog(), ElementsAre("E get algo AlgoLib->b->m map has repeats value top"));
}

// The later format wins for the channels it names. The input has 2 channels: the first format
// gives both 8000, then channel 1 gets 16000. The output has 4: channels 1 and 3 get 16000, and 0
// and 2 keep the chain's 2000.
TEST_F(AlgoConfigTest, AChannelHasTheLastFormatThatNamesItOrElseTheChains) {
    const std::string children = "<format dir='in' " + FormatAttrs("8000") + "/>" +
                                 FormatXml("out,in", "1,3", FormatAttrs("16000")) + MapXml("out", "a,b,c,d");
    const int uid = Load(ChainXml{"main,top", LibStep("a", "m", children)}.Text());
    const AlgoConfig& config = AlgoChainConfig::Get(uid).GetAlgoConfig("a", "m");

    std::vector<int> inRates;
    std::vector<int> outRates;
    // Goes one past the last output channel; a channel outside the map has the rate 0.
    for (int channel = 0; channel < 5; ++channel) {
        inRates.push_back(config.GetInFormat(channel).Rate());
        outRates.push_back(config.GetOutFormat(channel).Rate());
    }
    EXPECT_THAT(inRates, ElementsAre(8000, 16000, 0, 0, 0));
    EXPECT_THAT(outRates, ElementsAre(2000, 16000, 2000, 16000, 0));
    EXPECT_THAT(TakeLog(), ElementsAre("W algo AlgoLib->a->m format for all channels"));
}

TEST_F(AlgoConfigTest, TheDetailLogDescribesAStoredChain) {
    MiscHelps::PropertySetValue(TarvLog::DEBUG_PROPERTY, "true");
    // Must run before Load, which writes the detail lines as it stores the chain.
    TarvLog::RefDebug();
    const std::string step = LibStep("a", "m", MapXml("out", "main") + FormatXml("in", "1", FormatAttrs("8000")));
    Load(ChainXml{.map = "main,ec", .steps = step, .format = FormatAttrs("48000,16000", 10)}.Text());

    EXPECT_THAT(
        TakeLog(),
        ElementsAre("I algo chain no restriction on customKey", "I algo chain no restriction on devices",
                    "I AlgoChainConfig-0", "I AlgoConfig AlgoLib->a->m: interlaced=1, in channels=2 out channels=1",
                    "I AlgoConfig AlgoLib->a->m in ch1: rate0==8000,bitWidth=16,frameTms=1",
                    "I AlgoConfig AlgoLib->a->m in chffff: rate0==48000,rate1==16000,bitWidth=16,frameTms=10",
                    "I AlgoConfig AlgoLib->a->m out chffff: rate0==48000,rate1==16000,bitWidth=16,frameTms=10",
                    "I AlgoConfig AlgoLib->a->m in map=main,ec", "I AlgoConfig AlgoLib->a->m out map=main"));
}

// Each row has what the earlier checks ask for, so parsing gets as far as the error it is about. A
// device mask needs its 0x, and 0x8000000000000000 is one more than a signed 64-bit number holds,
// just as 2147483648 is for 32 bits. An empty map fails even with a good one after it.
TEST_F(AlgoConfigTest, AMalformedChainIsRefusedWithItsReason) {
    const std::string flags = "playback='true' interlaced='true'";
    const std::string map = "<channels map='main'/>";
    const std::string badFormat = "parse algo chain general format failed";
    const struct {
        std::string attrs;
        std::string children;
        Lines errors;
    } cases[] = {
        {"interlaced='true'", "", {"get algo chain playback prop value fail"}},
        {"playback='true' interlaced='1'", "", {"get algo chain interlaced prop value fail"}},
        {flags + " devices='380'", "", {"algo chain devices prop value 380 invalid"}},
        {flags + " devices='0x8000000000000000'", "", {"algo chain devices prop value 0x8000000000000000 invalid"}},
        {flags, LibStep("a", "m", map), {"get algo chain general channels node failed"}},
        {flags, "<channels map=''/>" + map, {"get algo chain map prop value for fail channels"}},
        {flags, map, {"get algo chain general format node failed"}},
        {flags, map + "<format/>", {"get bit_width prop of algo chain format fail", badFormat}},
        {flags, map + "<format bit_width='16'/>", {"get frame_tms prop of algo chain format fail", badFormat}},
        {flags, map + "<format bit_width='16' frame_tms='1'/>", {"get sample_rate fail", badFormat}},
        {flags, map + "<format " + FormatAttrs("8000,48k") + "/>", {"sample_rate is not DecNumer", badFormat}},
        {flags, map + "<format " + FormatAttrs("2147483648") + "/>", {"sample_rate is not DecNumer", badFormat}},
        {flags, map + "<format " + FormatAttrs() + "/>", {"algo chan config is empty"}},
    };
    // Copies the row, as the chain's closing line is added to its errors.
    for (auto row : cases) {
        EXPECT_EQ(Load("<AlgoChain " + row.attrs + ">" + row.children + "</AlgoChain>"), -1);
        row.errors.push_back("create algo chain fail");
        EXPECT_EQ(TakeErrors(), row.errors);
    }
}

// Errors run from the cause outwards: the attribute, the element, then the place of the step,
// counted from 1.
TEST_F(AlgoConfigTest, AMalformedStepFailsItsChain) {
    const std::string badMap = "parse channels fail for AlgoLib->a->m";
    const std::string badFormat = "parse format fail for AlgoLib->a->m";
    const std::string inStep = "in Algo 1 of an AlgoChain";
    const std::string inMap = "in channels of Algo 1 of an AlgoChain";
    const std::string inFormat = "in format of Algo 1 of an AlgoChain";
    // The row with channels 0 and 1 fails because only the output has two; the input keeps the
    // chain's one channel, so 1 is out of range. A misspelt attribute, such as "mdoule", shows up
    // as the absence of the right one.
    const struct {
        std::string step;
        Lines errors;
    } cases[] = {
        {"<Algo name='a' module='m'/>", {"get algo class prop value fail", inStep}},
        {"<Algo class='AlgoLib' module='m'/>", {"get algo name prop value fail", inStep}},
        {"<Algo class='AlgoLib' name='a'/>", {"get algo module prop value fail", inStep}},
        {LibStep("a", "m", "<channels map='main'/>"),
         {"get algo AlgoLib->a->m format dir prop value fail", badMap, inMap}},
        {LibStep("a", "m", MapXml("inout", "main")),
         {"algo AlgoLib->a->m format dir value inout is invalid", badMap, inMap}},
        {LibStep("a", "m", "<channels dir='in'/>"), {"get algo AlgoLib->a->m map prop value fail", badMap, inMap}},
        {LibStep("a", "m", MapXml("in", "main"), "submodule='true'"),
         {"algo AlgoLib->a->m is sub module in and out chmap must be config", inStep}},
        {LibStep("a", "m", FormatXml("in", "2147483648", FormatAttrs())),
         {"algo AlgoLib->a->m format channel_no prop value 2147483648 not number", badFormat, inFormat}},
        {LibStep("a", "m", MapXml("out", "main,top") + FormatXml("in", "0,1", FormatAttrs())),
         {"algo AlgoLib->a->m format channel_no prop value 1 over channels 1", badFormat, inFormat}},
        {LibStep("a", "m", FormatXml("in", "", "")),
         {"get bit_width prop of algo chain format fail", "parse algo AlgoLib->a->m format failed", badFormat,
          inFormat}},
        {PrepareStep() + "<Algo class='AlgoLib' name='a' mdoule='m'/>",
         {"get algo module prop value fail", "in Algo 2 of an AlgoChain"}},
    };
    for (auto row : cases) {
        EXPECT_EQ(Load(ChainXml{.steps = row.step}.Text()), -1);
        row.errors.insert(row.errors.end(), {"parse algo fail", "create algo chain fail"});
        EXPECT_EQ(TakeErrors(), row.errors);
    }
}

// An odd value is only logged, and the chain still gets a uid. One bad entry names the whole list,
// "16000,0". A format for "in,out" is reported once, not once for each direction. Widths of 8, 16,
// 24 and 32 bits draw no error.
TEST_F(AlgoConfigTest, AFormatThatNoStreamHasIsTakenAndNamed) {
    const std::string inChain = " in format of an AlgoChain";
    const std::string inStep = " in format of Algo 1 of an AlgoChain";
    const struct {
        std::string format;
        std::string children;
        Lines errors;
    } cases[] = {
        {FormatAttrs("2000", 0), "", {"invalid frame_tms=\"0\"" + inChain}},
        {FormatAttrs("0"), "", {"invalid sample_rate=\"0\"" + inChain}},
        {FormatAttrs("16000,0"), "", {"invalid sample_rate=\"16000,0\"" + inChain}},
        {FormatAttrs(""), "", {"invalid sample_rate=\"\"" + inChain}},
        {FormatAttrs("2000", 1, 12), "", {"invalid bit_width=\"12\"" + inChain}},
        {FormatAttrs(),
         FormatXml("in,out", "", FormatAttrs("0", 0, 0)),
         {"invalid bit_width=\"0\"" + inStep, "invalid frame_tms=\"0\"" + inStep,
          "invalid sample_rate=\"0\"" + inStep}},
        {FormatAttrs("8000", 20, 8), FormatXml("in", "", FormatAttrs("8000", 20, 8)), {}},
        {FormatAttrs("2000", 1, 24), "", {}},
        {FormatAttrs("2000", 1, 32), "", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.format + row.children);
        EXPECT_NE(Load(ChainXml{.steps = LibStep("a", "m", row.children), .format = row.format}.Text()), NO_CHAIN);
        EXPECT_EQ(TakeErrors(), row.errors);
    }
}

// Between neighbours only the channel index counts: the output main, ec fits the input x, y, z,
// since channels 0 and 1 agree and 2 has no partner. An input with fewer channels than the output
// before it does not fit. The chain's first input and last output are compared by name: in the
// last row "main" is channel 0 of one and channel 1 of the other, where 2000 Hz meets 8000.
TEST_F(AlgoConfigTest, NeighboursMustAgreeByIndexAndTheEndsByName) {
    const auto narrow = [](const std::string& dir, const std::string& channels) {
        return FormatXml(dir, channels, FormatAttrs("8000"));
    };
    // Differs from its neighbours in channels and rate, so a chain with it loads only if sub
    // modules stay out of the comparison.
    const std::string oddSub = LibStep("s", "m", MapXml("in,out", "main") + narrow("in,out", ""), "submodule='true'");
    const std::string neighbours = "algo a_m out format not match algo b_m in format";
    const struct {
        std::string steps;
        std::string error;
    } cases[] = {
        {LibStep("a", "m", narrow("out", "")) + LibStep("b", "m", narrow("in", "")), ""},
        {LibStep("a", "m") + LibStep("b", "m", MapXml("in", "x,y,z")), ""},
        {LibStep("a", "m") + oddSub + LibStep("b", "m") + oddSub, ""},
        {oddSub, ""},
        {LibStep("a", "m", narrow("in", "1")), ""},
        {LibStep("a", "m", MapXml("out", "top") + narrow("out", "")), ""},
        {oddSub + LibStep("a", "m"), "first algo is sub module"},
        {PrepareStep() + LibStep("a", "m") + oddSub + LibStep("b", "m", narrow("in", "1")), neighbours},
        {LibStep("a", "m") + LibStep("b", "m", MapXml("in", "main")), neighbours},
        {LibStep("a", "m") + LibStep("b", "m", MapXml("out", "ec,main") + narrow("out", "1")),
         "first algo a_m in format not match last algo b_m out format"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.steps);
        // A refusal and an error must come together: a row without an error has to load.
        EXPECT_EQ(Load(ChainXml{"main,ec", row.steps}.Text()) != -1, row.error.empty());
        EXPECT_EQ(TakeErrors(), (row.error.empty() ? Lines() : Lines{row.error, "create algo chain fail"}));
    }
}

}  // namespace
}  // namespace tarv::test
