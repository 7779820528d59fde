/*
 * Checks the bounded copy, move and fill functions for their result codes and for the exact
 * contents they leave behind. ExpectCopies runs a table of calls, each on a fresh eight-character
 * text, so one table can serve the byte and the wide functions. The fills and the sweep over small
 * counts compare whole buffers instead. Some calls state a size far above the real buffer; they
 * stay inside it because the count is small or the call is refused without a reset.
 */
#include "tarv/bounds.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarv::test {
namespace {

using Bytes = std::vector<unsigned char>;

// One above the largest size that memcpy_s accepts.
constexpr size_t TOO_LARGE = 0x80000000;
constexpr int NONE = -1;  // as an offset: the null pointer
constexpr auto COPIES = {memcpy_s, memcpy_sOptAsm, memcpy_sOptTc};
constexpr auto FILLS = {memset_s, memset_sOptAsm, memset_sOptTc};

// Source and destination are offsets into the text "abcdefgh"; '_' stands for a zeroed character.
struct CopyCase {
    int dest;
    size_t destMax;
    int src;
    size_t count;
    // In these tables 150, 162 and 182 come with a reset of destMax characters, while 34 and 22
    // leave the text alone.
    int result;
    std::string after;
};

template <typename Char, typename Function>
void ExpectCopies(Function copy, const std::vector<CopyCase>& cases) {
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest << " " << c.destMax << " " << c.src << " " << c.count);
        std::vector<Char> text(8);
        std::iota(text.begin(), text.end(), Char{'a'});
        const auto at = [&](int offset) { return offset == NONE ? nullptr : text.data() + offset; };
        EXPECT_EQ(copy(at(c.dest), c.destMax, at(c.src), c.count), c.result);
        std::string after;
        for (Char character : text) {
            after += character == 0 ? '_' : static_cast<char>(character);
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST(BoundedMemory, CopiesAndMovesCheckTheirArgumentsInOrder) {
    // The cases fix the order of the checks: size 0 is reported before a null destination, an
    // oversized destination before a null source, and a null source before the success of a zero
    // count.
    const std::vector<CopyCase> cases = {
        {0, 0, 4, 0, 34, "abcdefgh"},    {NONE, 0, 4, 4, 34, "abcdefgh"},  {0, TOO_LARGE, NONE, 1, 34, "abcdefgh"},
        {NONE, 4, 4, 4, 22, "abcdefgh"}, {0, 3, NONE, 0, 150, "___defgh"}, {0, TOO_LARGE, 4, 0, 34, "abcdefgh"},
        {5, 3, 0, 4, 162, "abcde___"},   {0, 3, 1, 4, 162, "___defgh"},    {0, 3, 4, SIZE_MAX, 162, "___defgh"},
        {0, 8, 0, 4, 0, "abcdefgh"},     {0, 4, 1, 0, 0, "abcdefgh"},      {0, 4, 4, 4, 0, "efghefgh"},
        {4, 4, 0, 4, 0, "abcdabcd"},     {0, 8, 5, 2, 0, "fgcdefgh"},
    };
    for (auto copy : {memcpy_s, memcpy_sOptAsm, memcpy_sOptTc, memmove_s}) {
        ExpectCopies<char>(copy, cases);
        // The byte forms look at the pointers before the count; the wide forms, in the second
        // loop, find the count too large first.
        ExpectCopies<char>(copy, {{NONE, 4, 0, 5, 22, "abcdefgh"}, {0, 3, NONE, 4, 150, "___defgh"}});
    }
    for (auto copy : {wmemcpy_s, wmemmove_s}) {
        ExpectCopies<wchar_t>(copy, cases);
        // SIZE_MAX / 4 + 2 characters wrap to 4 bytes when multiplied by 4, which would fit, so
        // the count has to be checked in characters.
        ExpectCopies<wchar_t>(copy, {{NONE, 4, 0, 5, 34, "abcdefgh"},
                                     {0, 3, NONE, 4, 162, "___defgh"},
                                     {0, 0x20000000, 4, 1, 34, "abcdefgh"},
                                     {0, 0x1FFFFFFF, 4, 1, 0, "ebcdefgh"},
                                     {0, 3, 4, SIZE_MAX / 4 + 2, 162, "___defgh"}});
    }
}

TEST(BoundedMemory, OverlapResetsACopyButNotAMove) {
    // In the first case source 3..6 and destination 0..3 share only offset 3, which is enough to
    // count as overlap.
    const std::vector<CopyCase> copied = {{0, 5, 3, 4, 182, "_____fgh"}, {3, 5, 0, 4, 182, "abc_____"}};
    const std::vector<CopyCase> moved = {{0, 5, 3, 4, 0, "defgefgh"}, {3, 5, 0, 4, 0, "abcabcdh"}};
    for (auto copy : COPIES) {
        ExpectCopies<char>(copy, copied);
    }
    ExpectCopies<wchar_t>(wmemcpy_s, copied);
    ExpectCopies<char>(memmove_s, moved);
    ExpectCopies<wchar_t>(wmemmove_s, moved);
}

TEST(BoundedMemory, FillResetsWithItsOwnValue) {
    for (auto fill : FILLS) {
        Bytes dest(3, 1);
        EXPECT_EQ(fill(dest.data(), 0, 7, 0), 0);
        EXPECT_EQ(fill(dest.data(), 0, 7, 1), 34);
        EXPECT_EQ(fill(dest.data(), TOO_LARGE, 7, TOO_LARGE + 1), 34);
        EXPECT_EQ(fill(nullptr, 0, 7, 0), 34);
        EXPECT_EQ(fill(nullptr, 3, 7, 0), 22);
        EXPECT_EQ(dest, Bytes(3, 1));
        // The count is over the size, so all 3 bytes get the low byte of the value, 0x5A, and not
        // zeros.
        EXPECT_EQ(fill(dest.data(), 3, 0x15A, 4), 162);
        EXPECT_EQ(dest, Bytes(3, 0x5A));
    }
}

TEST(BoundedMemory, OnlyTheTcFormsAcceptASizeAboveTheLimit) {
    for (auto copy : {memcpy_s, memcpy_sOptAsm, memmove_s}) {
        ExpectCopies<char>(copy, {{0, TOO_LARGE, 4, 2, 34, "abcdefgh"}, {0, TOO_LARGE - 1, 4, 2, 0, "efcdefgh"}});
    }
    // The larger size is accepted, but an overlap under it returns 34 and writes nothing; a reset
    // of that length would run past the text.
    ExpectCopies<char>(memcpy_sOptTc, {{0, TOO_LARGE, 4, 2, 0, "efcdefgh"}, {0, TOO_LARGE, 1, 2, 34, "abcdefgh"}});

    Bytes dest(2, 1);
    EXPECT_EQ(memset_s(dest.data(), TOO_LARGE, 7, 2), 34);
    EXPECT_EQ(memset_sOptAsm(dest.data(), TOO_LARGE, 7, 2), 34);
    EXPECT_EQ(memset_sOptTc(dest.data(), TOO_LARGE, 7, 1), 0);
    EXPECT_EQ(dest, (Bytes{7, 1}));
}

TEST(BoundedMemory, EverySmallCountAndAlignmentWritesExactlyItsBytes) {
    for (size_t count = 1; count <= 66; ++count) {
        for (size_t offset : {0U, 1U, 8U}) {
            SCOPED_TRACE(testing::Message() << count << " bytes at " << offset);
            Bytes src(count);
            std::iota(src.begin(), src.end(), uint8_t{1});
            // One byte after the field and up to eight before it hold 0xEE and must survive,
            // though the stated size covers the one after.
            const Bytes before(offset + count + 1, 0xEE);
            Bytes expected = before;
            std::copy(src.begin(), src.end(), &expected[offset]);
            for (auto copy : COPIES) {
                Bytes dest = before;
                ASSERT_EQ(copy(&dest[offset], count + 1, src.data(), count), 0);
                ASSERT_EQ(dest, expected);
            }
            for (int value : {0, -1, 0x15A}) {
                std::fill_n(&expected[offset], count, static_cast<uint8_t>(value));
                for (auto fill : FILLS) {
                    Bytes dest = before;
                    ASSERT_EQ(fill(&dest[offset], count + 1, value, count), 0);
                    ASSERT_EQ(dest, expected);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarv::test
