/*
 * Checks the bounded scan functions and gets_s on strings, temporary files, pipes and standard
 * input. ExpectStandard demands the C library's outcome for single numeric conversions, while
 * tables of fixed cases cover string sizes, overflow, and the line between a count and -1.
 * ExpectStrings runs each string case through the four pairings of narrow and wide input and
 * destination. FileWith gives a stream that can seek and PipeWith one that cannot, so the place
 * where a scan leaves its stream is checked on both kinds.
 */
#include "tarv/bounds.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "utf8_locale.h"

namespace tarv::test {
namespace {

using namespace std::string_literals;
using File = std::unique_ptr<FILE, int (*)(FILE*)>;

std::wstring Widen(std::string_view text) {
    return {text.begin(), text.end()};
}

File FileWith(std::string_view bytes) {
    File file(std::tmpfile(), std::fclose);
    // Written by length, so zero bytes are kept; the rewind makes reading start at the first byte.
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

File PipeWith(std::string_view bytes) {
    std::array<int, 2> ends{};
    EXPECT_EQ(pipe(ends.data()), 0);
    // Nobody reads yet, so the bytes have to fit the pipe's own buffer. Closing the write end lets
    // the reader see the end of input instead of waiting for more.
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), std::ssize(bytes));
    close(ends[1]);
    return {fdopen(ends[0], "r"), std::fclose};
}

void SetStandardInput(std::string_view bytes) {
    const File source = PipeWith(bytes);
    // Opens the pipe a second time under stdin, so source may close on return. freopen also clears
    // the stream's narrow or wide orientation, which lets one test use both.
    ASSERT_NE(std::freopen(("/dev/fd/" + std::to_string(fileno(source.get()))).c_str(), "r", stdin), nullptr);
}

// Both engines must give the C library's result, stored bytes and position for one numeric conversion.
void ExpectStandard(const std::string& input, const std::string& conversion) {
    SCOPED_TRACE(input + " by " + conversion);
    struct Outcome {
        int result = 0;
        // Bytes that a conversion should leave alone have to keep this pattern, and a position of
        // -1 shows that %n was not reached.
        std::array<uint64_t, 2> stored = {0x5555555555555555, 0x5555555555555555};
        int position = -1;
        auto Tied() const { return std::tie(result, stored, position); }
    } expected, narrow, wide;
    const std::string format = conversion + "%n";
    expected.result = std::sscanf(input.c_str(), format.c_str(), expected.stored.data(), &expected.position);
    narrow.result = sscanf_s(input.c_str(), format.c_str(), narrow.stored.data(), &narrow.position);
    wide.result = swscanf_s(Widen(input).c_str(), Widen(format).c_str(), wide.stored.data(), &wide.position);
    ASSERT_EQ(narrow.Tied(), expected.Tied());
    ASSERT_EQ(wide.Tied(), expected.Tied());
}

template <typename Value>
std::string Printed(const char* format, Value value) {
    std::array<char, 512> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

TEST(BoundedScan, IntegersAgreeWithTheCLibrary) {
    std::mt19937_64 random(3);
    for (const char* opening : {"%", "%4", "%11"}) {
        for (const char* size : {"", "hh", "h", "l", "ll", "j", "z", "t"}) {
            for (char type : "diuoxX"s) {
                for (const char* style : {"%lu", " +%lu,", "\n\t-%lu", "0%lo", "%#lx ", "-%#lX", "%lxg", "z%lu"}) {
                    // At most 24 bits are left, so decimal or octal digits read as hexadecimal
                    // still fit 32 bits: 16777215 becomes 0x16777215. Overflow has a test of its
                    // own.
                    const uint64_t value = random() >> (40 + random() % 24);
                    ASSERT_NO_FATAL_FAILURE(
                        ExpectStandard(Printed(style, value), opening + (size + std::string{type})));
                }
            }
        }
    }
    ExpectStandard("9223372036854775807", "%lld");
    ExpectStandard("-9223372036854775808", "%lld");
    ExpectStandard("18446744073709551614", "%llu");
    ExpectStandard("0x12345678abcd", "%p");
    ExpectStandard("0x1", "%1x");
    // The leading 0 means octal, so reading stops at the 8 with 0 stored.
    ExpectStandard("089", "%i");
}

TEST(BoundedScan, FloatsAgreeWithTheCLibrary) {
    std::mt19937 random(4);
    std::uniform_real_distribution<double> values(-1e6, 1e6);
    for (const char* format : {"%f", "%le", "%lG", "%5lf"}) {
        for (const char* style : {"%f", " %+.17e,", "%.6E", "%g.5", "%#.0f", "%.400f"}) {
            for (int i = 0; i < 10; ++i) {
                ASSERT_NO_FATAL_FAILURE(ExpectStandard(Printed(style, values(random)), format));
            }
        }
        for (const char* input : {".5", "-0", "1e-3", "1e999", ".", "-x", "e5", " "}) {
            ExpectStandard(input, format);
        }
    }
    // Leading zeros must not use up any precision: each input is 25.
    for (size_t zeros : {347U, 348U, 349U, 350U, 3000U}) {
        ExpectStandard(std::string(zeros, '0') + "25", "%lf");
    }
}

TEST(BoundedScan, AnySizeButLMakesAFloatADouble) {
    float single = 0;
    double shortened = 0;
    double doubled = 0;
    long double extended = 0;
    EXPECT_EQ(sscanf_s("1.5 2.5 3.5 4.5", "%Ff %hf %llf %Lf", &single, &shortened, &doubled, &extended), 4);
    EXPECT_EQ(std::tie(single, shortened, doubled, extended), std::tuple(1.5F, 2.5, 3.5, 4.5L));
}

TEST(BoundedScan, IntegerOverflowFollowsItsOwnTable) {
    struct Case {
        const char* input;
        const char* format;
        uint64_t stored;  // over zeros
    };
    // Overflow is settled at 64 bits, then the result is cut to the size stored. For %I32d
    // 9223372036854775808 becomes INT64_MAX, whose low half is 0xFFFFFFFF; for %d the clamp to
    // INT64_MIN leaves 0. Below -2^32 %u differs: -4294967298 gives 0xFFFFFFFF, whereas %hu keeps
    // the low bits, 0xFFFE.
    const Case cases[] = {
        {"99999999999999999999", "%lld", INT64_MAX},
        {"9223372036854775808", "%I64i", INT64_MAX},
        {"-99999999999999999999", "%qd", 0x8000000000000000},
        {"-18446744073709551615", "%Ld", 1},
        {"18446744073709551616", "%Iu", UINT64_MAX},
        {"-10000000000000000", "%hp", UINT64_MAX},
        {"9223372036854775808", "%I32d", 0xFFFFFFFF},
        {"99999999999999999999", "%hhd", 0xFF},
        {"-99999999999999999999", "%d", 0},
        {"2000000000000000000000", "%ho", 0xFFFF},
        {"4294967298", "%D", 2},
        {"4294967298", "%NU", 2},
        {"-4294967296", "%u", 0},
        {"-4294967298", "%u", 0xFFFFFFFF},
        {"-4294967298", "%hu", 0xFFFE},
    };
    for (const Case& c : cases) {
        uint64_t stored = 0;
        EXPECT_EQ(sscanf_s(c.input, c.format, &stored), 1) << c.input << " " << c.format;
        EXPECT_EQ(stored, c.stored) << c.input << " " << c.format;
    }
}

TEST(BoundedScan, ResultTellsFailureFromAnEarlyStop) {
    struct Case {
        const char* input;
        const char* format;
        int result;
    };
    // Input that ends before any conversion has taken some gives -1. An unknown conversion or a %%
    // that does not match gives -1 even after a stored number, while a plain letter that does not
    // match gives the count so far. %n adds nothing to the count, and an unknown %y matches the
    // letter y.
    const Case cases[] = {
        {"12 34", "%d %d", 2}, {"12x", "%d%d", 1},        {"12", "%d%d", 1},       {"  ", "%d", -1},
        {"a", "ab%d", -1},     {"ax", "ab%d", 0},         {"a1", "a \n%d", 1},     {" a1", "a%d", 0},
        {"1", "%*d%d", 0},     {"a b 1", "%*s %*c%d", 1}, {"-", "%d", 0},          {"0xg", "%x", 0},
        {"1 %2", "%d%%%d", 2}, {"1 2", "%d%%%d", -1},     {"1y2", "%d%y%d", 2},    {"1 2", "%d%y", -1},
        {"1", "%d%%", 1},      {"1 2", "%d%", -1},        {"1", "%214748369d", 1}, {"1", "%214748370d", -1},
        {"1", "%d%n", 1},      {" ", "%n%d", -1},         {"", "%n", -1},          {"12", "%1*d%d", 1},
    };
    for (const Case& c : cases) {
        int first = 0;
        int second = 0;
        EXPECT_EQ(sscanf_s(c.input, c.format, &first, &second), c.result) << c.input << " " << c.format;
        EXPECT_EQ(swscanf_s(Widen(c.input).c_str(), Widen(c.format).c_str(), &first, &second), c.result) << c.format;
    }
    int first = 0;
    for (const char* format : {"%d %d", "%d %f", "%d %s", "%d %n"}) {
        // A null second destination turns the whole result into -1, although the first number
        // matched.
        EXPECT_EQ(sscanf_s("1 2", format, &first, nullptr, 4), -1) << format;
    }
    EXPECT_EQ(sscanf_s(nullptr, "%d", &first), -1);
    EXPECT_EQ(sscanf_s("1", nullptr), -1);
    EXPECT_EQ(fscanf_s(nullptr, "%d", &first), -1);
    EXPECT_EQ(scanf_s(nullptr), -1);
}

// The destination has exactly the size of after, and starts as dots; '_' stands for a terminator.
struct StringCase {
    std::string input;
    std::string conversion;  // without the '%'
    int result;
    std::string after;
};

template <typename To, typename Char>
void ExpectString(int (*scan)(const Char*, const Char*, ...), const StringCase& c) {
    const std::string format = (sizeof(To) == 1 ? "%" : "%l") + c.conversion;
    SCOPED_TRACE(c.input + " by " + format + (sizeof(Char) == 1 ? "" : ", wide"));
    using String = std::basic_string<Char>;
    // The length of after is also the size passed to the scan, so the expected text sets how much
    // room a case has.
    std::vector<To> dest(c.after.size(), '.');
    EXPECT_EQ(scan(String(c.input.begin(), c.input.end()).c_str(), String(format.begin(), format.end()).c_str(),
                   dest.data(), static_cast<int>(dest.size())),
              c.result);
    std::replace(dest.begin(), dest.end(), To{0}, To{'_'});
    EXPECT_EQ(dest, std::vector<To>(c.after.begin(), c.after.end()));
}

void ExpectStrings(const std::vector<StringCase>& cases) {
    for (const StringCase& c : cases) {
        ExpectString<char>(sscanf_s, c);
        ExpectString<wchar_t>(sscanf_s, c);
        ExpectString<char>(swscanf_s, c);
        ExpectString<wchar_t>(swscanf_s, c);
    }
}

TEST(BoundedScan, StringFieldFitsOrEmptiesItsDestination) {
    // Three characters of room for abc take a and b, have none left for the terminator, and get
    // their first one zeroed: '_b.' with a result of 0. %c writes no terminator, and input that
    // ends early gives -1 but empties the destination as well. %d without input writes nothing.
    ExpectStrings({
        {" abc d", "s", 1, "abc_"},
        {"abc", "s", 0, "_b."},
        {"abc", "2s", 1, "ab_"},
        {"a", "s", 0, "_"},
        {" a", "c", 1, " "},
        {"a bc", "3c", 1, "a b."},
        {"abc", "3c", 0, "_b"},
        {"ab", "3c", -1, "_b."},
        {"abc", "[a-z]", 0, "_b."},
        {"", "s", -1, "_."},
        {"", "c", -1, "_."},
        {"", "[a]", -1, "_."},
        {"", "d", -1, "...."},
        {"", "*s%s", -1, ".."},
    });
}

TEST(BoundedScan, SizeOutOfRangeStopsTheScanUntouched) {
    int number = 0;
    char narrow[] = "x";
    wchar_t wide[] = L"x";
    // The number is stored and counted, then the bad size ends the scan before the string is
    // touched. The wide limit is a quarter of the narrow one, as it counts characters of four
    // bytes.
    EXPECT_EQ(sscanf_s("1 a", "%d %s", &number, narrow, 0), 1);
    EXPECT_EQ(sscanf_s("1 a", "%d %c", &number, narrow, 0x80000000), 1);
    EXPECT_EQ(sscanf_s("1 a", "%d %S", &number, wide, 0x20000000), 1);
    EXPECT_EQ(sscanf_s("", "%s", narrow, 0), -1);
    EXPECT_EQ(sscanf_s("", "%s", nullptr, 2), -1);
    EXPECT_STREQ(narrow, "x");
    EXPECT_STREQ(wide, L"x");
}

TEST(BoundedScan, ScanSetsKnowRangesAndTheirSpecialCharacters) {
    // A ] directly after [ or [^ and a - at either end are plain members. The range c-a runs
    // backwards and counts as its three characters. Blanks are not skipped before a set, and an
    // unclosed set fails and empties the destination.
    ExpectStrings({
        {"abcd", "[a-c]", 1, "abc_"},
        {" a,b", "[^,]", 1, " a_"},
        {"]a]b", "[]a]", 1, "]a]_"},
        {"ab]", "[^]]", 1, "ab_"},
        {"a-b", "[a-]", 1, "a-_"},
        {"-a.", "[-a]", 1, "-a_"},
        {"c-ab", "[c-a]", 1, "c-a_"},
        {"aaa", "2[a]", 1, "aa_"},
        {" a", "[a]", 0, "_."},
        {"a", "[a", 0, "_."},
        {"]", "[]", 0, "_."},
    });
    std::array<char, 4> high{};
    std::array<char, 4> rest{};
    // The range works only if bytes compare as unsigned, since a signed 0xFF would lie below 0x7F.
    // The literal is split because a and b would otherwise be read as more hex digits.
    EXPECT_EQ(sscanf_s("\x7F\xFF"
                       "ab\x80",
                       "%[\x7F-\xFF]%[a-z]", high.data(), 4, rest.data(), 4),
              2);
    EXPECT_STREQ(high.data(), "\x7F\xFF");
    EXPECT_STREQ(rest.data(), "ab");
}

TEST(BoundedScan, WideScanSetsHoldCharactersOfAnyValue) {
    const auto run = [](const wchar_t* input, const wchar_t* format) {
        std::array<wchar_t, 8> dest{};
        swscanf_s(input, format, dest.data(), 8);
        return std::wstring(dest.data());
    };
    // U+10061 has the same low 16 bits as a, so a set that kept only those would take one for the
    // other.
    EXPECT_EQ(run(L"a\U00010061", L"%l[a]"), L"a");
    EXPECT_EQ(run(L"\U00010061a", L"%l[\U00010061]"), L"\U00010061");
    EXPECT_EQ(run(L"z\u0100\uFFFF\U0001F600\U0001F601", L"%l[z-\U0001F600]"), L"z\u0100\uFFFF\U0001F600");
    EXPECT_EQ(run(L"\U0010FFFF\xFFFFFFFF,", L"%l[^,]"), L"\U0010FFFF\xFFFFFFFF");
    // The end of this range lies above a only in an unsigned comparison.
    EXPECT_EQ(run(L"b\x80000000 ", L"%l[a-\xFFFFFFFF]"), L"b\x80000000");
}

TEST(BoundedScan, ConvertsBetweenMultibyteAndWide) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.IsActive());
    std::vector<wchar_t> wide(4);
    std::vector<char> narrow(6);
    wchar_t character = 0;
    EXPECT_EQ(sscanf_s("€ aé€ é", "%C %S %hS", &character, 1, wide.data(), 4, narrow.data(), 6), 3);
    EXPECT_EQ(character, L'€');
    EXPECT_STREQ(wide.data(), L"aé€");
    EXPECT_STREQ(narrow.data(), "é");
    // A multibyte character cut off by the end of input becomes ? and the field still succeeds.
    EXPECT_EQ(sscanf_s("a\xE2\x82", "%ws", wide.data(), 4), 1);
    EXPECT_STREQ(wide.data(), L"a?");

    // The em space is skipped before the field and also ends it. With two bytes for é, three for €
    // and the terminator the six are used up; two € would need seven, so the next call empties the
    // destination.
    EXPECT_EQ(swscanf_s(L"\u2003é€\u2003a", L"%s", narrow.data(), 6), 1);
    EXPECT_STREQ(narrow.data(), "é€");
    EXPECT_EQ(swscanf_s(L"€€", L"%s", narrow.data(), 6), 0);
    EXPECT_STREQ(narrow.data(), "");
    EXPECT_EQ(swscanf_s(L"a\xD800", L"%s", narrow.data(), 6), 0);
    EXPECT_STREQ(narrow.data(), "");
}

TEST(BoundedScan, FileIsLeftJustAfterWhatWasConsumed) {
    // The number straddles the end of the first block.
    const File file = FileWith("\xEF\xBB\xBF" + std::string(1022, ' ') +
                               "12345\xEF\xBB\xBF"
                               "6");
    // Before the number stand 3 bytes of mark and 1022 spaces: %n reports 1022 + 5 = 1027 without
    // the mark, ftell 1030 with it. A mark in the middle is ordinary input, so %d fails there
    // until three characters are skipped.
    int number = 0;
    int position = 0;
    EXPECT_EQ(fscanf_s(file.get(), "%d%n", &number, &position), 1);
    EXPECT_EQ(number, 12345);
    EXPECT_EQ(position, 1027);
    EXPECT_EQ(std::ftell(file.get()), 1030);
    EXPECT_EQ(fscanf_s(file.get(), "%d", &number), 0);
    EXPECT_EQ(fscanf_s(file.get(), "%*3c%d", &number), 1);
    EXPECT_EQ(number, 6);
    EXPECT_EQ(fscanf_s(file.get(), "%d", &number), -1);

    EXPECT_EQ(fscanf_s(FileWith("7").get(), "%d", &number), 1);
    EXPECT_EQ(number, 7);
}

TEST(BoundedScan, WideFileHoldsRawCharactersAfterAnyMark) {
    // The characters stay in the machine's byte order whatever the mark, which is only skipped.
    // After 255 spaces and 12 the stream stands 257 characters of 4 bytes past it. The single byte
    // added at the end is too short for a character and must not spoil the 34.
    const std::wstring text = std::wstring(255, L' ') + L"12 34";
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    for (const std::string& mark : {""s, "\xFE\xFF"s, "\xFF\xFE"s, "\xFF\xFE\0\0"s}) {
        const File file = FileWith(mark + bytes + "5");
        int first = 0;
        int second = 0;
        EXPECT_EQ(fwscanf_s(file.get(), L"%d", &first), 1);
        EXPECT_EQ(std::ftell(file.get()), std::ssize(mark) + 257 * 4);
        EXPECT_EQ(fwscanf_s(file.get(), L"%d", &second), 1);
        EXPECT_EQ(std::pair(first, second), std::pair(12, 34));
    }
}

TEST(BoundedScan, StreamsGetBackTheCharacterThatEndedAField) {
    int number = 0;
    const File narrow = PipeWith(
        "12\xFF"
        "345");
    // A pipe cannot seek, so the character that ended the number has to be pushed back. As a
    // signed char 0xFF would equal EOF, yet it must come back as a character. In the second scan 5
    // does not match x and is returned too.
    EXPECT_EQ(fscanf_s(narrow.get(), "%d", &number), 1);
    EXPECT_EQ(std::fgetc(narrow.get()), 0xFF);
    EXPECT_EQ(fscanf_s(narrow.get(), "%2dx", &number), 1);
    EXPECT_EQ(number, 34);
    EXPECT_EQ(std::fgetc(narrow.get()), '5');

    const File wide = PipeWith("56x");
    EXPECT_EQ(fwscanf_s(wide.get(), L"%d", &number), 1);
    EXPECT_EQ(number, 56);
    EXPECT_EQ(std::fgetwc(wide.get()), wint_t{L'x'});

    SetStandardInput("7,8");
    EXPECT_EQ(wscanf_s(L"%d", &number), 1);
    EXPECT_EQ(fwscanf_s(stdin, L",%d", &number), 1);
    EXPECT_EQ(number, 8);
    SetStandardInput("9,");
    EXPECT_EQ(scanf_s("%d", &number), 1);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(std::getchar(), ',');
}

TEST(BoundedScan, LinesComeWithoutTheirEndsAndInPiecesThatFit) {
    // Both carriage returns go with the newline they precede. A line longer than four characters
    // comes in pieces, and the last line needs no newline.
    SetStandardInput("a\r\r\n\n1234567\nz");
    std::vector<char> line(5);
    EXPECT_EQ(gets_s(nullptr, 5), nullptr);
    EXPECT_EQ(gets_s(line.data(), 0), nullptr);
    // The low 32 bits are 5, so a size cut to 32 bits would pass. The refused calls read nothing,
    // as a is still the first line afterwards.
    EXPECT_EQ(gets_s(line.data(), 0x100000005), nullptr);
    for (const char* expected : {"a", "", "1234", "567", "z"}) {
        EXPECT_STREQ(gets_s(line.data(), line.size()), expected);
    }
    EXPECT_EQ(gets_s(line.data(), line.size()), nullptr);
}

}  // namespace
}  // namespace tarv::test
