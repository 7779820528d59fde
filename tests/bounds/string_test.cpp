/*
 * Checks bounded string copies, appends and tokenising against small memory blocks. A table row
 * gives the block before the call, the arguments as offsets into it, the wanted error number and
 * the block afterwards, so a stray write inside the block shows as a changed character. One table
 * of copies or appends serves the byte functions first and the wide ones after them, while the
 * tokenisers and the copy of growing length are called directly.
 */
#include "tarv/bounds.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarv::test {
namespace {

constexpr int NONE = -1;  // as an offset: the null pointer
constexpr size_t TOO_LARGE = 0x80000000;

// Source and destination are offsets into one block of exactly the size of before; '_' stands for a terminator.
struct StringCase {
    std::string before;
    int dest;
    size_t destMax;
    int src;
    std::optional<size_t> count;  // chooses the n form
    int result;
    std::string after;
};
using StringCases = std::vector<StringCase>;

// Builds a fresh block for each row, with no spare room, so that a memory checker can notice an
// access past its end. Terminators become '_' again before the comparison, so a row cannot express
// a literal underscore.
template <typename Char>
void ExpectCases(int (*whole)(Char*, size_t, const Char*), int (*counted)(Char*, size_t, const Char*, size_t),
                 const StringCases& cases) {
    for (const StringCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << &c - cases.data() << ", characters of " << sizeof(Char));
        std::vector<Char> block(c.before.begin(), c.before.end());
        std::replace(block.begin(), block.end(), Char{'_'}, Char{0});
        Char* dest = c.dest == NONE ? nullptr : block.data() + c.dest;
        const Char* src = c.src == NONE ? nullptr : block.data() + c.src;
        EXPECT_EQ(c.count ? counted(dest, c.destMax, src, *c.count) : whole(dest, c.destMax, src), c.result);
        std::replace(block.begin(), block.end(), Char{0}, Char{'_'});
        EXPECT_EQ(block, std::vector<Char>(c.after.begin(), c.after.end()));
    }
}

void ExpectCopies(const StringCases& cases) {
    ExpectCases(strcpy_s, strncpy_s, cases);
    ExpectCases(wcscpy_s, wcsncpy_s, cases);
}

void ExpectAppends(const StringCases& cases) {
    ExpectCases(strcat_s, strncat_s, cases);
    ExpectCases(wcscat_s, wcsncat_s, cases);
}

TEST(BoundedString, EveryFunctionChecksSizeThenDestinationThenSource) {
    // The oversized count gives 162 and empties the destination, although the source "a" would fit
    // into three characters. An oversized destMax gives 34 instead and leaves the block alone.
    StringCases cases = {{"x_.a_", 0, 3, 3, TOO_LARGE, 162, "__.a_"}};
    // With four-byte wide characters, 0x20000000 of them already fill 0x80000000 bytes, so the
    // wide forms need a lower limit.
    StringCases wideCases = {{"x_.a_", 0, 3, 3, 0x20000000, 162, "__.a_"}};
    // No count, a zero count and an oversized one must give the same answers, so these checks have
    // to come before the count is used. With both pointers null, destMax 0 gives 34 and destMax 2
    // gives 22, which fixes the order.
    for (std::optional<size_t> count : {std::optional<size_t>(), std::optional<size_t>(0), std::optional(TOO_LARGE)}) {
        cases.push_back({"x_a_", 0, 0, 2, count, 34, "x_a_"});
        cases.push_back({"x_a_", 0, TOO_LARGE, 2, count, 34, "x_a_"});
        cases.push_back({"x_a_", NONE, 0, NONE, count, 34, "x_a_"});
        cases.push_back({"x_a_", NONE, 2, NONE, count, 22, "x_a_"});
        cases.push_back({"xy_", 0, 3, NONE, count, 150, "_y_"});
        wideCases.push_back({"x_a_", 0, 0x20000000, 2, count, 34, "x_a_"});
    }
    ExpectCopies(cases);
    ExpectAppends(cases);
    ExpectCases(strcpy_error, strncpy_error, cases);
    ExpectCases(wcscpy_s, wcsncpy_s, wideCases);
    ExpectCases(wcscat_s, wcsncat_s, wideCases);
}

TEST(BoundedString, CopyIsWholeOrLeavesAnEmptyString) {
    // A source of three characters needs destMax 4, so "abc" into 3 gives 162. An overlap gives
    // 182 even if just the source's terminator is shared, as with destination 3 and source "abc_"
    // at 0. In the last row the two counted characters end right before the destination, and that
    // still counts as an overlap.
    ExpectCopies({
        {"....abc_", 0, 4, 4, {}, 0, "abc_abc_"},
        {"abc_....", 4, 4, 0, {}, 0, "abc_abc_"},
        {"...abc", 0, 3, 3, {}, 162, "_..abc"},
        {"abc_", 0, 4, 0, {}, 0, "abc_"},
        {"abc", 0, 3, 0, {}, 162, "_bc"},
        {"abc_...", 3, 4, 0, {}, 182, "abc_..."},
        {"...abc_", 0, 4, 3, {}, 182, "_..abc_"},
        {".....abc", 0, 5, 5, 3, 0, "abc_.abc"},
        {"....ab_", 0, 4, 4, 9, 0, "ab_.ab_"},
        {"....abcd", 0, 4, 4, 4, 162, "_...abcd"},
        {"..a", 0, 2, 2, 0, 0, "_.a"},
        {"abcde", 2, 3, 0, 2, 182, "ab_de"},
    });
}

TEST(BoundedString, OnlyTheByteFormCutsAStringCopiedOntoItself) {
    // Count 2 on "abc_" writes a terminator at offset 2 in the byte form, whereas the wide form
    // returns 0 and changes nothing.
    ExpectCases(strcpy_s, strncpy_s, {{"abc_", 0, 4, 0, 2, 0, "ab__"}});
    ExpectCases(wcscpy_s, wcsncpy_s, {{"abc_", 0, 4, 0, 2, 0, "abc_"}});
}

TEST(BoundedString, CopyOfEveryShortLengthStopsAtTheTerminator) {
    std::string text;
    // Runs through lengths 0 to 34 at two neighbouring offsets, so that a copy working in larger
    // units meets different tails and alignments. The spare character behind the terminator must
    // stay '.', though destMax would allow writing it.
    for (char c = 'A'; text.size() < 35; text += c++) {
        for (size_t offset : {0U, 1U}) {
            std::vector<char> dest(offset + text.size() + 2, '.');
            ASSERT_EQ(strcpy_s(&dest[offset], text.size() + 2, text.c_str()), 0);
            ASSERT_EQ(std::string(dest.begin(), dest.end()), std::string(offset, '.') + text + '\0' + '.');
        }
    }
}

TEST(BoundedString, ErrorFormsClassifyWithoutCopying) {
    // A successful check leaves the block as it was, with count 0 as the exception: it returns 0
    // and still empties the destination. A failure with 162 empties it as well.
    ExpectCases(strcpy_error, strncpy_error,
                {
                    {"....abc_", 0, 4, 4, {}, 0, "....abc_"},
                    {"._", 0, 1, 1, {}, 0, "._"},
                    {".abc_", 0, 4, 1, {}, 0, ".abc_"},
                    {"...abc", 0, 3, 3, {}, 162, "_..abc"},
                    {"...abc", 0, 3, 3, 2, 0, "...abc"},
                    {"...abc", 0, 3, 3, 3, 162, "_..abc"},
                    {"...abc", 0, 3, 3, 0, 0, "_..abc"},
                });
}

TEST(BoundedString, AppendTellsOverflowFromOverlapAndAMissingTerminator) {
    // Room is counted from the start of the destination: "xy" plus "ab" needs 5, plus "abc" needs
    // 6. A destination without a terminator inside destMax gives 150, even for count 0, but 182 if
    // the source lies within the part searched, as in the row "xyz" with source 1.
    ExpectAppends({
        {"xy_..ab_", 0, 5, 5, {}, 0, "xyab_ab_"},
        {"ab_xy_..", 3, 5, 0, {}, 0, "ab_xyab_"},
        {"xy_..ab", 0, 4, 5, {}, 162, "_y_..ab"},
        {"xy_...", 0, 6, 0, {}, 162, "_y_..."},
        {"ab_xyz", 3, 3, 0, {}, 150, "ab__yz"},
        {"xyzab_", 0, 3, 3, {}, 150, "_yzab_"},
        {"xyz", 0, 3, 1, {}, 182, "_yz"},
        {"xy_.ab_", 0, 7, 4, {}, 182, "_y_.ab_"},
        {"ab_....", 2, 5, 0, {}, 182, "ab_...."},
        {"xy_..ab", 0, 5, 5, 2, 0, "xyab_ab"},
        {"xy_..a_", 0, 5, 5, 9, 0, "xya_.a_"},
        {"xy_ab", 0, 3, 3, 0, 0, "xy_ab"},
        {"xy_...abc", 0, 5, 6, 3, 162, "_y_...abc"},
        {"xyz.a", 0, 3, 4, 0, 150, "_yz.a"},
    });
}

TEST(BoundedString, TokensSkipRunsOfDelimiters) {
    char text[] = ",;a,;bc";
    char* context = nullptr;
    EXPECT_EQ(strtok_s(nullptr, ",", &context), nullptr);
    EXPECT_EQ(strtok_s(text, nullptr, &context), nullptr);
    EXPECT_EQ(strtok_s(text, ",", nullptr), nullptr);
    EXPECT_STREQ(strtok_s(text, ",;", &context), "a");
    // The delimiter at offset 3 became the terminator of "a", so the context points behind it, at
    // the ';' that the next call has to skip.
    EXPECT_EQ(context, text + 4);
    EXPECT_STREQ(strtok_s(nullptr, ",;", &context), "bc");
    EXPECT_EQ(strtok_s(nullptr, ",;", &context), nullptr);
    EXPECT_EQ(context, text + 7);

    // The low byte of U+012C is 0x2C, the code of the comma, so a comparison of single bytes would
    // cut the token too early.
    wchar_t wide[] = L"a\u012C,,,";
    wchar_t* wideContext = nullptr;
    EXPECT_STREQ(wcstok_s(wide, L",", &wideContext), L"a\u012C");
    EXPECT_EQ(wcstok_s(nullptr, L",", &wideContext), nullptr);
    EXPECT_EQ(wideContext, wide + 5);
}

}  // namespace
}  // namespace tarv::test
