#include "dsp/dsp_algo_config.h"

#include "dsp/dsp_test.h"

namespace tarv::test {
namespace {

const std::string ONE_ALGO = "<DspAlgo name='A' mode='m'/>";

class DspAlgoConfigTest : public DspTest {
protected:
    int Create(const std::string& attributes, const std::string& children) const {
        WriteConfig("<DspAlgoChain " + attributes + ">" + children + "</DspAlgoChain>");
        ParseXml scene(MAIN_XML);
        EXPECT_EQ(scene.GetChildrenNode("-TDspAlgoChain", true), 0);
        return DspAlgoChainConfig::Create(scene);
    }
};

TEST_F(DspAlgoConfigTest, StoresChainsUnderRisingUids) {
    ASSERT_EQ(Create("playback='true' custom_key='k' devices='0x100000380'", ONE_ALGO + "<DspAlgo name='B' mode=''/>"),
              0);
    ASSERT_EQ(Create("playback='false'", ONE_ALGO), 1);
    EXPECT_THAT(TakeLog(), ElementsAre("I uid=0,playBack,customKey=k,devices=0x380", "I name=A,module=m",
                                       "I name=B,module=", "I algo chain no restriction on customKey",
                                       "I algo chain no restriction on devices",
                                       "I uid=1,capture,customKey=null,devices=0x0", "I name=A,module=m"));

    const DspAlgoChainConfig& first = DspAlgoChainConfig::Get(0);
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(first.GetDevices(), 0x380U);
    ASSERT_EQ(first.GetAlgoConfig().size(), 2U);
    EXPECT_FALSE(first.GetAlgoConfig()[0].IsNull());
    EXPECT_TRUE(first.GetAlgoConfig()[1].IsNull());
    EXPECT_TRUE(DspAlgoChainConfig::Get(-1).IsNull());
    EXPECT_TRUE(DspAlgoChainConfig::Get(2).IsNull());
}

TEST_F(DspAlgoConfigTest, ARefusedChainSaysWhyAndTakesNoUid) {
    const struct {
        std::string attributes;
        std::string children;
        std::string reason;
    } cases[] = {
        {"", ONE_ALGO, "get algo chain playback prop value fail"},
        {"playback='true' devices='380'", ONE_ALGO, "algo chain devices prop value 380 invalid"},
        {"playback='true' devices='0x8000000000000000'", ONE_ALGO,
         "algo chain devices prop value 0x8000000000000000 invalid"},
        {"playback='true'", "", "dsp algo chan config is empty"},
        {"playback='true'", "<DspAlgo mode='m'/>" + ONE_ALGO, "get algo name prop value fail"},
        {"playback='true'", ONE_ALGO + "<DspAlgo name='B'/>", "get algo mode prop value fail"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Create(row.attributes, row.children), -1) << row.reason;
        EXPECT_THAT(TakeLog(), ::testing::IsSupersetOf(Lines{"E " + row.reason, "E create dsp algo chain fail"}));
    }
    EXPECT_EQ(Create("playback='true'", ONE_ALGO), 0);
}

TEST_F(DspAlgoConfigTest, AStreamKeepsItsScenesChainOnTheDspFromStartToStop) {
    Boot(
        "<Scenes><Scene name='CommonScene' priority='9'><DspAlgoChain playback='true' devices='0x2'>"
        "<DspAlgo name='DspPszAlgo' mode='zone'/></DspAlgoChain></Scene></Scenes><VirtualDsp>" +
        Algo(PSZ, Mode("zone", Mark(1), Mark(2)) + Mode("idle", Mark(99))) + "</VirtualDsp>");
    hal.AddOutput(13);

    Out(13, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_EQ(TakeDsp(), Marks({1}));
    Out(13, {TARV_OP_STOP});
    EXPECT_EQ(TakeDsp(), Marks({99}));
}

}  // namespace
}  // namespace tarv::test
