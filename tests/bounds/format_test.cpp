/*
 * Checks the bounded print functions, narrow and wide, against the C library where the two should
 * agree and against fixed texts where they differ. Print turns a call into its text or a word for
 * failure. ExpectStandard compares a call with snprintf and swprintf, then repeats it in a buffer
 * one character too small, and Openings supplies flags, widths and precisions for the broad
 * sweeps. Running out of memory is tried in a child process, since the limit set there is not
 * lifted again.
 */
#include "tarv/bounds.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utf8_locale.h"

#ifndef __has_feature
// Compilers without this extension could not parse the condition in FloatWithoutMemoryFails, so
// each feature counts as absent for them.
#define __has_feature(feature) 0
#endif

namespace tarv::test {
namespace {

// Has to exceed the longest text compared below, 6003 characters from two fields of 3000.
constexpr size_t ROOMY = 8192;

// The text of a call, or "failed" after -1 and a reset.
template <typename... Arguments>
std::string Print(const char* format, Arguments... arguments) {
    std::vector<char> dest(ROOMY, '?');
    const int length = sprintf_s(dest.data(), dest.size(), format, arguments...);
    if (length < 0) {
        return length == -1 && dest[0] == 0 ? "failed" : "not reset";
    }
    // Taken by length, so a zero character inside the text survives for the comparison.
    return {dest.data(), static_cast<size_t>(length)};
}

template <typename... Arguments>
std::wstring Print(const wchar_t* format, Arguments... arguments) {
    std::vector<wchar_t> dest(ROOMY, L'?');
    const int length = swprintf_s(dest.data(), dest.size(), format, arguments...);
    if (length < 0) {
        return length == -1 && dest[0] == 0 ? L"failed" : L"not reset";
    }
    return {dest.data(), static_cast<size_t>(length)};
}

// Both engines must print what the C library prints into a buffer of exactly that size, and fail in a smaller one.
template <typename... Arguments>
void ExpectStandard(const std::string& format, Arguments... arguments) {
    SCOPED_TRACE(format);
    std::array<char, ROOMY> expected;
    const int length = std::snprintf(expected.data(), ROOMY, format.c_str(), arguments...);
    const size_t size = static_cast<size_t>(length) + 1;
    // Exactly length + 1 characters, so that an overrun leaves the allocation. The failing call
    // below starts one later and is one shorter, which keeps its end on the end of the buffer; for
    // an empty text that makes it a call with size 0.
    std::vector<char> dest(size, '?');
    ASSERT_EQ(sprintf_s(dest.data(), size, format.c_str(), arguments...), length);
    ASSERT_STREQ(dest.data(), expected.data());
    ASSERT_EQ(sprintf_s(dest.data() + 1, size - 1, format.c_str(), arguments...), -1);

    const std::wstring wideFormat(format.begin(), format.end());
    std::vector<wchar_t> wideExpected(size);
    std::vector<wchar_t> wideDest(size, L'?');
    ASSERT_EQ(std::swprintf(wideExpected.data(), size, wideFormat.c_str(), arguments...), length);
    ASSERT_EQ(swprintf_s(wideDest.data(), size, wideFormat.c_str(), arguments...), length);
    ASSERT_EQ(wideDest, wideExpected);
    ASSERT_EQ(swprintf_s(wideDest.data() + 1, size - 1, wideFormat.c_str(), arguments...), -1);
}

// A '%' and each subset of the flags, with a choice of widths and precisions.
std::vector<std::string> Openings(const std::string& flags) {
    std::vector<std::string> subsets = {"%"};
    for (char flag : flags) {
        // Walks a copy because push_back can move the vector being read. Five flags give 32
        // subsets, and with ten endings 320 openings.
        for (const std::string& subset : std::vector(subsets)) {
            subsets.push_back(subset + flag);
        }
    }
    std::vector<std::string> openings;
    for (const std::string& subset : subsets) {
        for (const char* numbers : {"", "1", "7", "30", ".", ".0", ".3", "7.0", "7.2", "12.25"}) {
            openings.push_back(subset + numbers);
        }
    }
    return openings;
}

TEST(BoundedFormat, IntegersAgreeWithTheCLibrary) {
    std::mt19937_64 random(1);
    for (const std::string& opening : Openings("-+ #0")) {
        for (char type : std::string("diuoxX")) {
            // The random shift of 0 to 63 bits spreads the values over small and large magnitudes.
            for (uint64_t value : {uint64_t{0}, random(), random() >> (random() % 64)}) {
                for (const char* size : {"", "h", "hh"}) {
                    // Arguments for h and hh still arrive as int after promotion, while the sizes
                    // drawn below read 64 bits.
                    ASSERT_NO_FATAL_FAILURE(ExpectStandard(opening + size + type, static_cast<int>(value)));
                }
                const char* size = std::array{"l", "ll", "j", "z", "t"}[random() % 5];
                ASSERT_NO_FATAL_FAILURE(ExpectStandard(opening + size + type, value));
            }
        }
    }
    ExpectStandard("%d %hd %hhd %lld %#llo", INT_MIN, SHRT_MIN, 128, LLONG_MIN, ULLONG_MAX);
}

TEST(BoundedFormat, FloatsAgreeWithTheCLibrary) {
    std::mt19937 random(2);
    std::uniform_real_distribution<double> exponent(-30, 30);
    for (const std::string& opening : Openings("-+ #0")) {
        for (char type : std::string("eEfFgG")) {
            const double value = std::pow(10, exponent(random));
            ASSERT_NO_FATAL_FAILURE(ExpectStandard(opening + type, value));
            ASSERT_NO_FATAL_FAILURE(ExpectStandard(opening + 'L' + type, -static_cast<long double>(value) / 3));
        }
    }
    ExpectStandard("%f %8F %lg %g", INFINITY, NAN, -0.0, std::numeric_limits<double>::denorm_min());
    ExpectStandard("%Lf", std::numeric_limits<long double>::max());
    for (int length : {510, 511, 512, 513, 3000}) {
        ExpectStandard("%*f|%.*f", length, 1.5, length, 1.0 / 3);
    }
}

TEST(BoundedFormat, TextsAndStarsAgreeWithTheCLibrary) {
    for (const std::string& opening : Openings("-")) {
        ExpectStandard("<" + opening + "s" + opening + "ls>", "a narrow text of some length", L"wide");
    }
    ExpectStandard("%c|%3c|%-3lc|100%%|%s|%p", 'a', 'b', L'c', "", static_cast<const void*>("somewhere"));
    // A negative star width means left-justify and a negative star precision means none: -5 with 2
    // gives the digit and four spaces, and 6, -1, 3 give 000003.
    ExpectStandard("%*d|%*d|%0*.*d|%*.*f|%.*s", 5, 1, -5, 2, 6, -1, 3, -9, -4, 0.25, -2, "whole");
    ExpectStandard("", 0);
}

TEST(BoundedFormat, EachFormHasItsOwnAnswerToATextThatDoesNotFit) {
    std::vector<char> buffer(4);
    char* dest = buffer.data();
    const auto outcome = [dest](int result) { return std::to_string(result) + " " + dest; };
    EXPECT_EQ(outcome(sprintf_s(dest, 4, "%s", "abcd")), "-1 ");
    // A cut text is kept only when the count is below the size: 3 leaves abc but still returns -1,
    // while 4 leaves no room for the terminator and empties dest.
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 3, "%s", "abcd")), "-1 abc");
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 4, "%s", "abcd")), "-1 ");
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 2, "%d", 12)), "2 12");
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 0, "a")), "-1 ");
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 0x7FFFFFFE, "abc")), "3 abc");
    EXPECT_EQ(outcome(snprintf_s(dest, 4, 3, "a%y")), "-1 ");
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%s", "abcd")), "3 abc");
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "a%y")), "-1 ");
    // The buffer is full before %y is reached, so the bad conversion goes unnoticed; in the call
    // above it is reached and fails.
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "abcd%y")), "3 abc");
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%.600f", 0.5)), "3 0.5");
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%-214748369d", 7)), "3 7  ");
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%-214748370d", 7)), "-1 ");
    // A width from a star has a lower limit than one written in the format: 214748360 passes and
    // 214748361 fails, but 214748369 passes as digits.
    EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%0*d", 214748360, 7)), "3 000");
    for (int star : {214748361, -214748361, INT_MIN}) {
        EXPECT_EQ(outcome(snprintf_truncated_s(dest, 4, "%*d", star, 7)), "-1 ");
    }
}

TEST(BoundedFormat, BadArgumentsResetOnlyAUsableDestination) {
    using Form = int (*)(char*, size_t, const char*);
    const Form forms[] = {
        [](char* dest, size_t size, const char* format) { return sprintf_s(dest, size, format); },
        [](char* dest, size_t size, const char* format) { return snprintf_s(dest, size, 1, format); },
        [](char* dest, size_t size, const char* format) { return snprintf_truncated_s(dest, size, format); },
    };
    for (Form form : forms) {
        char dest[] = "x";
        // The first three calls name no destination that may be written, so dest keeps its x. The
        // null format comes with a usable one and empties it.
        EXPECT_EQ(form(nullptr, 2, "a"), -1);
        EXPECT_EQ(form(dest, 0, "a"), -1);
        EXPECT_EQ(form(dest, 0x80000000, "a"), -1);
        EXPECT_STREQ(dest, "x");
        EXPECT_EQ(form(dest, 2, nullptr), -1);
        EXPECT_STREQ(dest, "");
    }
    char dest[] = "x";
    EXPECT_EQ(snprintf_s(dest, 2, 0x7FFFFFFF, "a"), -1);
    EXPECT_STREQ(dest, "");
    wchar_t wide[] = L"x";
    // The wide limit counts characters: 0x20000000 of four bytes each make 0x80000000 bytes.
    EXPECT_EQ(swprintf_s(wide, 0x20000000, L"a"), -1);
    EXPECT_STREQ(wide, L"x");
}

TEST(BoundedFormat, InvalidSpecificationsFail) {
    for (const std::string format : {"a%", "%5", "%l", "%n", "%a", "%A", "%1$d", "%5%", "%5*d", "%..d", "%.2*d",
                                     "%.-2d", "%l5d", "%l.d", "%\xE4"}) {
        EXPECT_EQ(Print(format.c_str(), 1, 1), "failed") << format;
        EXPECT_EQ(Print(std::wstring(format.begin(), format.end()).c_str(), 1, 1), L"failed") << format;
    }
    EXPECT_EQ(Print(L"%\u0164", 1), L"failed");  // its low byte is a 'd'
    EXPECT_EQ(Print(L"\u0125d"), L"\u0125d");    // its low byte is a '%'
    EXPECT_EQ(Print("%.*s", 214748361, "a"), "failed");
}

TEST(BoundedFormat, KnowsMoreSizesAndOrdersThanStandardC) {
    // One above 2^32, so a size that read only 32 bits would print 1.
    constexpr int64_t LARGE = 0x100000001;
    EXPECT_EQ(Print("%I64x %Ix %qx %Lx %Zx", LARGE, LARGE, LARGE, LARGE, LARGE),
              "100000001 100000001 100000001 100000001 100000001");
    EXPECT_EQ(Print("%I32d %Nd %Iq %I6d", -1, -2), "-1 -2 Iq I6d");
    EXPECT_EQ(Print("%4-d|%05s|%03c", 1, "ab", 'c'), "1   |000ab|00c");
    // Integer precision is capped at 512 digits.
    EXPECT_EQ(Print("%.600d", 1), std::string(511, '0') + "1");
    EXPECT_EQ(Print("%5-.1f|%.1llf|%.1I64f|%.1qf|%d", 1.5, 2.5, 3.5, 4.5L, 5), "1.5  |2.5|3.5|4.5|5");
    EXPECT_EQ(Print("%p|%7p|%s|%ls", nullptr, nullptr, nullptr, nullptr), "(nil)|  (nil)|(null)|(null)");
    // Precision is ignored for pointers, and zero padding goes between 0x and the digits.
    EXPECT_EQ(Print("%.8p|%06p", reinterpret_cast<void*>(0xAB), reinterpret_cast<void*>(0xAB)), "0xab|0x00ab");
    EXPECT_EQ(Print("a%cb", 0), std::string("a\0b", 3));
}

TEST(BoundedFormat, SizeAndCaseChooseBetweenNarrowAndWideArguments) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.IsActive());
    EXPECT_EQ(Print("%lc%wc%C%hC", L'é', L'é', L'é', 0xE9), "ééé\xE9");
    EXPECT_EQ(Print("%ls %ws %S %hS", L"aé", L"bé", L"cé", "dé"), "aé bé cé dé");
    // In a wide format %C and %hc take a narrow character, so only the low byte of 0x100 + 'a'
    // counts. In a narrow format %C is the wide one.
    EXPECT_EQ(Print(L"%c%lC%wC%C%hc", L'€', L'€', L'€', 0x100 + 'a', 0x100 + 'b'), L"€€€ab");
    EXPECT_EQ(Print(L"%s %S %ws %ls %lS", "aé", "bé", "cé", L"dé", L"eé"), L"aé bé cé dé eé");

    // A precision counts the characters passed, a width those written.
    EXPECT_EQ(Print("%6.2ls|", L"ééé"), "  éé|");
    // Four bytes are two characters, padded to three. Three bytes end inside the second character,
    // which is then left out without a failure.
    EXPECT_EQ(Print(L"%-3.4s|%.3s|", "ééé", "ééé"), L"éé |é|");
    const std::vector<char> unterminated = {'a', 'b'};
    EXPECT_EQ(Print("%.2s", unterminated.data()), "ab");

    const wchar_t surrogate[] = {0xD800, 0};
    EXPECT_EQ(Print("a%lc", surrogate[0]), "failed");
    EXPECT_EQ(Print("a%ls", surrogate), "failed");
    EXPECT_EQ(Print(L"a%s", "\xFF"), L"failed");
    // A sequence cut short by the end of the text fails, unlike one cut by the precision above.
    EXPECT_EQ(Print(L"a%s", "\xC3"), L"failed");
}

// The truncating form tells a failure from a text that is only too long.
TEST(BoundedFormat, FloatWithAPrecisionBeyondTheLimitFails) {
    char dest[] = "xxxx";
    EXPECT_EQ(snprintf_truncated_s(dest, sizeof(dest), "a%.214748012f", 1.0), -1);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(snprintf_truncated_s(dest, sizeof(dest), "a%.*Lg", 214743389, 1.0L), -1);
    EXPECT_STREQ(dest, "");
}

// Lets the process have no more address space than it has. False where that does not stop an allocation.
bool ExhaustMemory(size_t probeBytes) {
    const rlimit none = {0, 0};
    // The hard limit drops too, so an ordinary process cannot raise it again; call this only in a
    // child.
    setrlimit(RLIMIT_AS, &none);
    // The volatile pointer keeps the compiler from removing an allocation that is otherwise
    // unused.
    void* volatile probe = std::malloc(probeBytes);
    return probe == nullptr;
}

TEST(BoundedFormat, FloatWithoutMemoryFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || __has_feature(address_sanitizer) || \
    __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer ends the process when memory runs out";
#endif
    constexpr int NOT_LIMITED = 2;
    constexpr size_t WIDTH = 128 << 20;
    // Allocated before the fork, as the child could not obtain 256 MiB once its limit is set.
    const std::unique_ptr<char[]> dest(new char[2 * WIDTH]);
    const pid_t child = fork();
    if (child == 0) {
        if (!ExhaustMemory(WIDTH)) {
            // _exit skips the exit handlers and stream buffers inherited from the parent.
            _exit(NOT_LIMITED);
        }
        // A field of 128 MiB fits the destination, so its size is no reason for the -1 expected
        // here.
        const int result = sprintf_s(dest.get(), 2 * WIDTH, "a%*f", static_cast<int>(WIDTH), 1.0);
        _exit(result == -1 && dest[0] == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NOT_LIMITED) {
        GTEST_SKIP() << "the address space cannot be limited here";
    }
    EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
}

TEST(BoundedFormat, VersionComesAsTextAndNumber) {
    unsigned short number = 0;
    EXPECT_STREQ(GetQzSentraVersion(nullptr), "1.1.16");
    EXPECT_STREQ(GetQzSentraVersion(&number), "1.1.16");
    EXPECT_EQ(number, 0x0510);
}

}  // namespace
}  // namespace tarv::test
