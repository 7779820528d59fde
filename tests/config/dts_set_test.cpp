#include "config/dts_set.h"

#include "support/phone_test.h"

namespace tarv::test {
namespace {

using DtsSetTest = PhoneTest;

TEST_F(DtsSetTest, CachesNodesAsTheirTypeSays) {
    const struct {
        std::string_view node;
        std::string content;
        Value cached;
    } cases[] = {
        {dts::MIC_NUM, std::string("2\0", 2), Value(2L)}, {dts::VOIP_CHANNELS, "4ch", Value(4L)},
        {dts::RECORD_CHANNELS, "stereo", Value(0L)},      {dts::SMARTPA_NUM, "4294967298", Value()},
        {dts::MULTI_MIC_ENABLE, "true\n", Value(1L)},     {dts::ASR_ENABLE, "True", Value(0L)},
        {dts::GET_EC_IN_HAL, "false", Value(1L)},
    };
    for (const auto& row : cases) {
        WriteFile(row.node, row.content);
    }
    DtsSet::Instance()->Init();

    for (const auto& row : cases) {
        EXPECT_EQ((*DtsSet::Instance())[row.node], row.cached) << row.node;
    }
    EXPECT_EQ(CountLogged("hardware_info/mic_num value=2"), 2);
}

TEST_F(DtsSetTest, ForgetsANodeThatHasGoneAndWarnsWhoeverAsksForIt) {
    WriteFile(dts::WHISPER, "true");
    DtsSet::Instance()->Init();
    Remove(dts::WHISPER);
    DtsSet::Instance()->Init();
    TakeLog();

    EXPECT_EQ((*DtsSet::Instance())[dts::WHISPER], Value());
    EXPECT_THAT(TakeLog(), ElementsAre("W access not exist dts node " + DTS + "borani_whisper"));
}

}  // namespace
}  // namespace tarv::test
