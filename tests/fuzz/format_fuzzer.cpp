// Formats with arguments that suit the format, and checks that a smaller destination changes only where the text ends.
#include "tarv/bounds.h"

#include <climits>
#include <clocale>
#include <deque>

#include "bounds_fuzzing.h"

namespace tarv::test {
namespace {

using Argument = std::variant<int, int64_t, double, long double, const void*>;

// CallWith is instantiated for each mix of the five Argument types, which makes 1 + 5 + 25 + 125 =
// 156 calls for up to three arguments. One more would add 625.
constexpr size_t MOST_ARGUMENTS = 3;
constexpr size_t ROOMY = 2048;
constexpr int MOST_FLOAT_DIGITS = 6;  // of width and precision; the C library takes seconds over more

// What a specification says about its argument, read leniently: an invalid one may get arguments that it never takes.
struct Sizes {
    bool isShort = false;
    bool isLong = false;
    bool isWide = false;
    bool isLongDouble = false;
    bool is64Bits = false;
    // Counts the digits as written, not their value, with three for a star: "%12.34f" has 4 and
    // "%*.*f" has 6.
    int digits = 0;
};

// The arguments for a format, made from the fuzzer's data.
class ArgumentMaker {
public:
    ArgumentMaker(std::string_view values, bool forWideEngine) : data(values), wideEngine(forWideEngine) {}

    // False for a format that is too costly to run.
    bool MakeFor(std::string_view format) {
        // AddForSpecification consumes the format through its reference, so the next search starts
        // behind the specification. The second sign of "%%" is consumed there too and doesn't
        // start another.
        for (size_t percent = format.find('%'); percent != format.npos; percent = format.find('%')) {
            format.remove_prefix(percent + 1);
            if (!AddForSpecification(format)) {
                return false;
            }
        }
        return arguments.size() <= MOST_ARGUMENTS;
    }

    std::span<const Argument> Arguments() const { return arguments; }

private:
    template <typename T>
    T Next() {
        // Zeroed first, because copy takes only what is left: once the data runs out, further
        // values are 0.
        T value{};
        data.remove_prefix(data.copy(reinterpret_cast<char*>(&value), sizeof(value)));
        return value;
    }

    bool AddForSpecification(std::string_view& format) {
        Sizes sizes;
        while (!format.empty()) {
            const char character = format.front();
            format.remove_prefix(1);
            if (character == '*') {
                const int value = Next<int8_t>();
                // The two extremes of the byte become the extremes of int, where negating or
                // adding can overflow. The others give -635 to 630, which stay below ROOMY.
                arguments.emplace_back(value == INT8_MIN ? INT_MIN : value == INT8_MAX ? INT_MAX : value * 5);
                sizes.digits += 3;
            } else if (character == 'I') {
                // "I32" means 32 bits, "I64" means 64, and a bare "I" means 64 only before an
                // integer conversion. Before anything else the specification ends here without a
                // value.
                sizes.is64Bits = !Take(format, "32");
                const bool hasNumber = !sizes.is64Bits || Take(format, "64");
                if (!hasNumber && (format.empty() || !IsOneOf(format.front(), "diouxX"))) {
                    return true;
                }
            } else if (IsOneOf(character, "0123456789. #+-LNZhjlqtwz")) {
                Note(character, format, sizes);
            } else {
                AddValue(character, sizes);
                return !IsOneOf(character, "eEfFgG") || sizes.digits <= MOST_FLOAT_DIGITS;
            }
        }
        // The format ended inside the specification. Arguments for its stars stay in the list, but
        // no value follows.
        return true;
    }

    static void Note(char character, std::string_view& format, Sizes& sizes) {
        sizes.digits += IsOneOf(character, "0123456789") ? 1 : 0;
        sizes.isShort |= character == 'h';
        sizes.isWide |= character == 'w';
        sizes.isLongDouble |= IsOneOf(character, "Lq");
        sizes.is64Bits |= IsOneOf(character, "LZjlqtz");
        if (character == 'l') {
            // A second "l" is consumed here and clears isLong, so "%lls" gets a narrow string.
            // Integers are 64 bits with one or two.
            sizes.isLong = !Take(format, "l");
        }
    }

    // A type not listed here, such as the second sign of "%%", adds no argument. Integers
    // shortened by "h" are still passed as int, as variadic arguments are promoted.
    void AddValue(char type, const Sizes& sizes) {
        if (IsOneOf(type, "diouxX")) {
            arguments.push_back(sizes.is64Bits ? Argument(Next<int64_t>()) : Argument(Next<int>()));
        } else if (IsOneOf(type, "eEfFgG")) {
            const auto value = Next<double>();
            arguments.push_back(sizes.isLongDouble ? Argument(static_cast<long double>(value)) : Argument(value));
        } else if (IsOneOf(type, "cC")) {
            arguments.emplace_back(Next<int>());
        } else if (type == 'p') {
            arguments.emplace_back(Next<const void*>());
        } else if (IsOneOf(type, "sS")) {
            // An "l" makes the string wide in both engines. "%ws", and "%S" without "h", take a
            // wide string only in the narrow engine.
            AddString(sizes.isLong || (!wideEngine && (sizes.isWide || (type == 'S' && !sizes.isShort))));
        }
    }

    // The first byte is the length, and 255 stands for a null pointer, though the text behind it
    // is consumed all the same.
    void AddString(bool wide) {
        const size_t length = Next<uint8_t>();
        const std::string_view text = data.substr(0, length);
        data.remove_prefix(text.size());
        if (length == UINT8_MAX) {
            arguments.emplace_back(static_cast<const void*>(nullptr));
        } else if (wide) {
            arguments.emplace_back(wideStrings.emplace_back(ExactText<wchar_t>(text)).data());
        } else {
            arguments.emplace_back(strings.emplace_back(ExactText<char>(text)).data());
        }
    }

    std::string_view data;
    bool wideEngine;
    std::vector<Argument> arguments;
    // The arguments point into these blocks, so the maker must outlive every call that uses
    // Arguments().
    std::deque<std::vector<char>> strings;
    std::deque<std::vector<wchar_t>> wideStrings;
};

template <typename Char>
struct Printed {
    int result;
    std::vector<Char> dest;
};

template <typename Char>
using Form = int (*)(Char*, size_t, const Char*, ...);

template <typename Char>
Printed<Char> Print(Form<Char> form, size_t size, std::string_view format, const ArgumentMaker& maker) {
    Printed<Char> printed{0, std::vector<Char>(size, '?')};
    const std::vector<Char> exactFormat = ExactText<Char>(format);
    const Char* formatText = exactFormat.data();
    printed.result = CallWith<MOST_ARGUMENTS>(form, maker.Arguments(), printed.dest.data(), size, formatText);
    // The terminator must stand at the result, or at the start after a failure. A result beyond
    // the destination makes at() throw, which ends the run too.
    Require(printed.result >= -1 && printed.dest.at(static_cast<size_t>(std::max(printed.result, 0))) == 0);
    return printed;
}

template <typename Char>
void Fuzz(Form<Char> whole, std::string_view format, std::string_view data) {
    ArgumentMaker maker(data, std::is_same_v<Char, wchar_t>);
    if (!maker.MakeFor(format)) {
        return;
    }
    const Printed roomy = Print(whole, ROOMY, format, maker);
    // After a failure there is no length to go by, so the data's size stands in to size the
    // truncating call below.
    const size_t length = roomy.result < 0 ? data.size() : static_cast<size_t>(roomy.result);
    const auto isStartOfText = [&](const std::vector<Char>& dest) {
        return roomy.result < 0 || std::equal(dest.begin(), dest.end() - 1, roomy.dest.begin());
    };
    // An empty text is left out, since the second call would get a destination of no elements,
    // where Print finds no terminator. For a result of 5, a size of 6 must succeed and 5 must
    // fail.
    if (roomy.result > 0) {
        const Printed exact = Print(whole, length + 1, format, maker);
        Require(exact.result == roomy.result && isStartOfText(exact.dest));
        Require(Print(whole, length, format, maker).result == -1);
    }
    if constexpr (std::is_same_v<Char, char>) {
        // Lies between 0 and length. With 16 bytes of data and a length of 5 it is 16 % 6 = 4, so
        // the first four characters must remain.
        const size_t kept = data.size() % (length + 1);
        const Printed cut = Print<char>(snprintf_truncated_s, kept + 1, format, maker);
        Require((roomy.result < 0 || cut.result == static_cast<int>(kept)) && isStartOfText(cut.dest));
    }
}

}  // namespace
}  // namespace tarv::test

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Conversion between wide and multibyte characters follows LC_CTYPE, and a program starts in
    // the "C" locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const auto [format, data] = tarv::test::SplitFormatAndData(bytes, size);
    tarv::test::Fuzz<char>(sprintf_s, format, data);
    tarv::test::Fuzz<wchar_t>(swprintf_s, format, data);
    return 0;
}
