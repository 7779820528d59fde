/*
 * Checks StrParams, which looks up values in `key=value` pairs separated by `;`, and the helpers
 * that split text and recognise or parse numbers. Lookups return the value's length, or a negative
 * number that leaves the caller's variable alone.
 */
#include "utils/text.h"

#include "support/phone_test.h"
#include "utils/misc_helps.h"
#include "utils/str_params.h"

namespace tarv::test {
namespace {

TEST(StrParamsTest, TellsAnAbsentKeyFromAnEmptyValueByTheLength) {
    // The later `twice` wins, a pair without a key is dropped, and the space before `spaced` stays
    // part of its key, so the plain name is not found.
    const StrParams params("one=1;empty=;bare;;sum=a=b;twice=old;twice=new;=lost; spaced=1");
    const std::tuple<const char*, int, const char*> cases[] = {
        {"one", 1, "1"}, {"empty", 0, ""}, {"bare", 0, ""}, {"sum", 3, "a=b"},   {"twice", 3, "new"},
        {"on", -1, "?"}, {"ONE", -1, "?"}, {"", -1, "?"},   {"spaced", -1, "?"},
    };
    for (const auto& [key, length, expected] : cases) {
        std::string value = "?";
        EXPECT_EQ(params.Get(key, value), length) << key;
        EXPECT_EQ(value, expected) << key;
        EXPECT_EQ(params.Has(key), length >= 0) << key;
    }
}

TEST(StrParamsTest, TakesOnlyTrueForTrue) {
    const StrParams params("on=true;loud=TRUE");
    bool flag = false;
    EXPECT_TRUE(params.Get("on", flag) >= 0 && flag);
    EXPECT_TRUE(params.Get("absent", flag) < 0 && flag);
    // The key is present, so the flag is written, and anything but `true` makes it false.
    EXPECT_TRUE(params.Get("loud", flag) >= 0 && !flag);
}

TEST(StrParamsTest, HandsPlugInsItsOwnTerminatedTextInTheHostsOrder) {
    // The view ends after 12 characters, in the middle of the literal, so no terminator follows it
    // and GetCptr needs a copy of its own.
    const StrParams params(std::string_view("z=1;bare;a=2;beyond", 12));
    EXPECT_STREQ(params.GetCptr(), "z=1;bare;a=2");
    EXPECT_EQ(params.ToStr(), "z=1;bare;a=2");
    EXPECT_STREQ(StrParams().GetCptr(), "");
}

TEST(TextTest, SplitsAtEveryWholeSeparator) {
    // A single `&` is no separator, and the one at the end leaves an empty last piece.
    EXPECT_THAT(MiscHelps::SplitString("a&&b&c&&&&d&&", "&&"), ElementsAre("a", "b&c", "", "d", ""));
    EXPECT_THAT(MiscHelps::SplitString("abc", ","), ElementsAre("abc"));
    EXPECT_THAT(MiscHelps::SplitString("abc", ""), ElementsAre("abc"));
    // Empty text gives no piece at all, not one empty piece.
    EXPECT_THAT(MiscHelps::SplitString("", ","), IsEmpty());
}

TEST(TextTest, TellsDecimalFromHexadecimalFromNoNumber) {
    const std::tuple<const char*, bool, bool> cases[] = {
        {"0", true, false},    {"-12", true, false}, {"0x1aF", false, true}, {"0X0", false, true},
        {"1aF", false, false}, {"0x", false, false}, {"0x1g", false, false}, {"-", false, false},
        {"", false, false},    {"1 ", false, false}, {"1.5", false, false},
    };
    for (const auto& [text, decimal, hexadecimal] : cases) {
        EXPECT_EQ(MiscHelps::IsDecNumerString(text), decimal) << text;
        EXPECT_EQ(MiscHelps::IsHexNumerString(text), hexadecimal) << text;
    }
}

TEST(TextTest, RefusesAHexadecimalNumberThatDoesNotFit) {
    EXPECT_EQ(ParseHex("0x80000004"), 0x80000004);
    EXPECT_EQ(ParseHex("0x7FFFFFFFFFFFFFFF"), INT64_MAX);
    // The first is INT64_MAX + 1; the last lacks the prefix.
    for (const char* text : {"0x8000000000000000", "0x10000000000000000", "0x-1", "12"}) {
        EXPECT_EQ(ParseHex(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace tarv::test
