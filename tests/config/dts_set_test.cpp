/*
 * Checks how device tree nodes become typed values. The tests write node files, call Init on the
 * one DtsSet instance to fill its cache, and then look values up by path. DtsSet::Read is tested
 * apart from that, because it takes a path and a type directly and needs no Init.
 */
#include "config/dts_set.h"

#include "support/phone_test.h"

namespace tarv::test {
namespace {

using DtsSetTest = PhoneTest;

TEST_F(DtsSetTest, CachesNodesAsTheirTypeSays) {
    // Numbers are read from their leading digits, so "4ch" gives 4 and "stereo" gives 0.
    // 4294967298 is 2^32 + 2 and must become the null value, not a truncated 2. A switch is on for
    // "true" with or without a newline, but not for "True".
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
    // One Init and one lookup in this test have to log the value twice in total.
    EXPECT_EQ(CountLogged("hardware_info/mic_num value=2"), 2);
}

TEST_F(DtsSetTest, ForgetsANodeThatHasGoneAndWarnsWhoeverAsksForIt) {
    WriteFile(dts::WHISPER, "true");
    DtsSet::Instance()->Init();
    Remove(dts::WHISPER);
    DtsSet::Instance()->Init();
    // Drops the lines of both Init calls, so that the warning below can come from the lookup
    // alone.
    TakeLog();

    EXPECT_EQ((*DtsSet::Instance())[dts::WHISPER], Value());
    EXPECT_THAT(TakeLog(), ElementsAre("W access not exist dts node " + DTS + "borani_whisper"));
}

TEST_F(DtsSetTest, KnowsEveryNodeByThePathThatThePhoneGivesIt) {
    // The paths are spelled out here instead of using the dts constants, so a mistyped constant
    // makes the test fail.
    const Lines numbers = {"hardware_info/mic_num", "smartpa_num", "hardware_info/voip_scene_channel",
                           "hardware_info/record_scene_channel"};
    const Lines switches = {"multi_mic_enable", "asr_enable", "vassistant_call", "borani_whisper"};
    for (const std::string& node : numbers) {
        WriteFile(DTS + node, "10");
    }
    for (const std::string& node : switches) {
        WriteFile(DTS + node, "true");
    }
    DtsSet& cache = *DtsSet::Instance();
    cache.Init();

    for (const std::string& node : numbers) {
        EXPECT_EQ(cache[DTS + node], Value(10L)) << node;
    }
    for (const std::string& node : switches) {
        EXPECT_EQ(cache[DTS + node], Value(1L)) << node;
    }
    // This node was not written, yet its value is 1, as it is for the content "false" in the first
    // test.
    EXPECT_EQ(cache[DTS + "hardware_info/get_ec_in_hal"], Value(1L));
}

TEST_F(DtsSetTest, ReadsAnyNodePastTheCacheAndSaysWhichOneFailed) {
    WriteFile("/node", "0x1f\n");
    EXPECT_EQ(DtsSet::Read("/node", DtsSet::HEX_INTEGER), Value(0x1FL));
    EXPECT_EQ(DtsSet::Read("/node", DtsSet::TEXT), Value(std::string("0x1f")));

    EXPECT_EQ(DtsSet::Read("/node", DtsSet::ValueType{5}), Value());
    EXPECT_EQ(DtsSet::Read("/gone", DtsSet::TEXT), Value());
    EXPECT_EQ(DtsSet::Read("/gone", DtsSet::BOOLEAN), Value());
    EXPECT_THAT(TakeLog(),
                ElementsAre("W invalid dts node /node type=5", "W invalid dts node /gone type=4",
                            "I dts node /gone read fail use default value", "W invalid dts node /gone type=3"));
}

}  // namespace
}  // namespace tarv::test
