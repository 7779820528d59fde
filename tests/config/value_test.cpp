/*
 * Checks Value, which holds nothing, an integer, a boolean or a text. A shared table lists sample
 * values with the answer wanted from each accessor, and serves both the accessor test and the
 * comparison of every pair. Bit tests, copies and moves are checked separately.
 */
#include "config/value.h"

#include <gtest/gtest.h>

namespace tarv::test {
namespace {

using namespace std::string_literals;

// Long() gives this for null and for texts, even for "true". A real integer may have the same
// value, so only the kind tells them apart.
constexpr long NO_NUMBER = 0x7FFFFFFFFFFFFFFF;

struct Case {
    Value value;
    int kind;
    long number;
    bool truth;
    std::string text;
    std::string formatted;
};

// No two of them are equal.
const Case CASES[] = {
    {Value(), 0, NO_NUMBER, false, "", "v_null"},
    {Value(0L), 1, 0, false, "", "0"},
    {Value(1L), 1, 1, true, "", "1"},
    {Value(-3L), 1, -3, true, "", "-3"},
    {Value(NO_NUMBER), 1, NO_NUMBER, true, "", "9223372036854775807"},
    {Value(false), 2, 0, false, "", "0"},
    {Value(true), 2, 1, true, "", "1"},
    {Value(""s), 3, NO_NUMBER, false, "", ""},
    {Value("true"s), 3, NO_NUMBER, false, "true", "true"},
    {Value("true\0"s), 3, NO_NUMBER, false, "true\0"s, "true\0"s},
};

TEST(ValueTest, AnswersEveryQuestionByItsKind) {
    for (const Case& row : CASES) {
        const Value& value = row.value;
        EXPECT_EQ(std::tuple(int{value.ValueType()}, value.Long(), value.Bool(), value.String(), value.Format()),
                  std::tie(row.kind, row.number, row.truth, row.text, row.formatted));
    }
}

TEST(ValueTest, EqualsOnlyTheSameContentOfTheSameKind) {
    for (const Case& left : CASES) {
        for (const Case& right : CASES) {
            // Rows are compared by address, so each value must equal itself alone. Value(1L) and
            // Value(true) differ, although number and format agree.
            EXPECT_EQ(left.value == right.value, &left == &right) << left.formatted << ' ' << right.formatted;
            EXPECT_EQ(left.value != right.value, &left != &right);
        }
    }
    EXPECT_EQ(Value("text"s), Value("text"s));
    EXPECT_EQ(Value::nullValue, Value());
}

TEST(ValueTest, TestsBitsBetweenIntegersOnly) {
    // The operator only answers whether common bits exist: 5 and 4 share one, 5 and 2 none. Bit 40
    // shows that the upper half takes part.
    EXPECT_TRUE(Value(5L) &= Value(4L));
    EXPECT_TRUE(Value(1L << 40) &= Value(-1L));
    EXPECT_FALSE(Value(5L) &= Value(2L));
    for (const Value& other : {Value(true), Value(), Value("1"s)}) {
        EXPECT_FALSE(other &= Value(1L));
        EXPECT_FALSE(Value(1L) &= other);
    }
}

TEST(ValueTest, AMoveTakesTheTextAndLeavesTheKindAndEveryCopy) {
    Value source("text"s);
    Value copy(1L);
    copy.Assign(source);
    Value taker(true);
    // This is no real exchange: source does not receive the taker's boolean but stays a text.
    taker.Swap(std::move(source));

    EXPECT_EQ(taker, Value("text"s));
    EXPECT_EQ(copy, Value("text"s));
    EXPECT_EQ(source, Value(""s));  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace tarv::test
