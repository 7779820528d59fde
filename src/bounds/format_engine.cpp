#include "bounds/format_engine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

#include "bounds/arguments.h"
#include "bounds/characters.h"
#include "bounds/extent.h"
#include "bounds/format_directive.h"

namespace tarv::bounds {
namespace {

constexpr size_t SHORTEST_MEMCPY = 12;  // characters
constexpr int MAX_INTEGER_PRECISION = 512;

// A float's whole text must fit the widest field. Beside its precision it needs room for the digits before the point,
// of which a double has about 309 and a long double about 4932, and a margin for sign, point and exponent.
constexpr int FLOAT_MARGIN = 40;
constexpr int MAX_DOUBLE_PRECISION = MAX_STAR_VALUE - (309 + FLOAT_MARGIN);
constexpr int MAX_LONG_DOUBLE_PRECISION = MAX_STAR_VALUE - (4932 + FLOAT_MARGIN);

constexpr size_t FLOAT_STACK_BYTES = 512;
constexpr size_t ABSURD_STRING_LENGTH = size_t{1} << 31;

// The destination. It takes what fits before the place of the terminator and notes whether more was offered.
template <typename Char>
class Output {
public:
    Output(Char* dest, size_t size) : begin(dest), next(dest), last(dest + size - 1) {}

    // From is Char, or char for an ASCII text.
    template <typename From>
    void Write(std::basic_string_view<From> text) {
        const size_t count = Admit(text.size());
        Char* const to = next;
        next += count;
        if (std::is_same_v<From, Char> && count >= SHORTEST_MEMCPY) {
            std::memcpy(to, text.data(), count * sizeof(From));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            to[i] = static_cast<Char>(text[i]);
        }
    }

    void Repeat(char character, size_t count) {
        if (count > 0) {
            next = std::fill_n(next, Admit(count), static_cast<Char>(character));
        }
    }

    size_t Room() const { return static_cast<size_t>(last - next); }
    bool IsCut() const { return cut; }

    // A cut outranks a failure, which can only have come after it.
    int Finish(bool succeeded) {
        if (!succeeded && !cut) {
            *begin = 0;
            return FORMAT_FAILED;
        }
        *next = 0;
        return cut ? FORMAT_CUT : static_cast<int>(next - begin);
    }

private:
    size_t Admit(size_t count) {
        cut |= count > Room();
        return std::min(count, Room());
    }

    Char* begin;
    Char* next;
    Char* last;
    bool cut = false;
};

// Stands in for an Output to measure a text.
struct Counter {
    size_t length = 0;

    template <typename Char>
    void Write(std::basic_string_view<Char> text) {
        length += text.size();
    }
};

// A text argument, in the characters that the caller passed.
template <typename From>
struct Text {
    std::basic_string_view<From> characters;
    bool endsAtPrecision = false;
};

// The two conversions between the kinds of character. False when a character has no counterpart.
template <typename Sink>
bool Convert(Text<wchar_t> text, Sink& sink) {
    for (wchar_t character : text.characters) {
        const std::optional<Multibyte> converted = ToMultibyte(character);
        if (!converted) {
            return false;
        }
        sink.Write(converted->View());
    }
    return true;
}

template <typename Sink>
bool Convert(Text<char> text, Sink& sink) {
    for (std::string_view rest = text.characters; !rest.empty();) {
        wchar_t character = 0;
        const size_t length = FromMultibyte(rest, character);
        if (length == INVALID_SEQUENCE || length == INCOMPLETE_SEQUENCE) {
            // A character that the precision cuts in two is dropped.
            return length == INCOMPLETE_SEQUENCE && text.endsAtPrecision;
        }
        sink.Write(std::wstring_view(&character, 1));
        rest.remove_prefix(length);
    }
    return true;
}

// The digits of a number; none for 0.
class Digits {
public:
    Digits(uint64_t value, char type) {
        switch (type) {
            case 'o':
                Produce<8>(value, LOWER_CASE);
                break;
            case 'x':
            case 'p':
                Produce<16>(value, LOWER_CASE);
                break;
            case 'X':
                Produce<16>(value, UPPER_CASE);
                break;
            default:
                Produce<10>(value, LOWER_CASE);
        }
    }

    std::string_view View() const { return {buffer.data() + first, buffer.size() - first}; }

private:
    static constexpr std::string_view LOWER_CASE = "0123456789abcdef";
    static constexpr std::string_view UPPER_CASE = "0123456789ABCDEF";
    static constexpr size_t MOST_DIGITS = 22;  // 64 bits in octal

    // With a constant base the divisions become shifts, or a multiplication by the reciprocal.
    template <unsigned Base>
    void Produce(uint64_t value, std::string_view alphabet) {
        size_t index = MOST_DIGITS;
        for (; value != 0; value /= Base) {
            buffer[--index] = alphabet[value % Base];
        }
        first = index;
    }

    std::array<char, MOST_DIGITS> buffer;
    size_t first = MOST_DIGITS;
};

std::string_view SignOf(int64_t value, const FormatSpec& spec) {
    if (value < 0) {
        return "-";
    }
    if (spec.showPlus) {
        return "+";
    }
    return spec.spaceForPlus ? " " : "";
}

// Takes an integer argument of the specified size. Int32 is int or unsigned, and decides how it is extended.
template <typename Int32>
auto NextInteger(Arguments& arguments, const FormatSpec& spec) {
    using Int64 = std::conditional_t<std::is_signed_v<Int32>, int64_t, uint64_t>;
    if (spec.is64Bits) {
        return arguments.Next<Int64>();
    }
    const int unusedBits = spec.isChar ? 24 : spec.isShort ? 16 : 0;
    return Int64{static_cast<Int32>(arguments.Next<Int32>() << unusedBits) >> unusedBits};
}

// Lets the C library print a float. Its format is made anew from the parsed specification, because the caller's may
// hold sizes and orders that the C library rejects, or reads as another type of argument.
class FloatPrinter {
public:
    explicit FloatPrinter(const FormatSpec& spec) : width(spec.width), precision(spec.precision) {
        size_t length = 0;
        const auto add = [&](std::string_view part, bool wanted = true) {
            length += wanted ? part.copy(&format[length], part.size()) : 0;
        };
        add("%");
        add("-", spec.leftJustify);
        add("0", spec.padWithZeros);
        add("+", spec.showPlus);
        add(" ", spec.spaceForPlus);
        add("#", spec.alternate);
        add("*.*");
        add("L", spec.isLongDouble);
        add({&spec.type, 1});
    }

    // Returns the length of the whole text, also when it is cut, or a negative number.
    template <typename Float>
    int Print(char* buffer, size_t size, Float value) const {
        return PrintArguments(buffer, size, width, precision, value);
    }

private:
    int PrintArguments(char* buffer, size_t size, ...) const {
        va_list arguments;
        va_start(arguments, size);
        const int length = std::vsnprintf(buffer, size, format.data(), arguments);
        va_end(arguments);
        return length;
    }

    std::array<char, sizeof("%-0+ #*.*Lf")> format{};
    int width;
    int precision;
};

// One call of the engine. The members that return bool answer false for a failure.
template <typename Char>
class Formatter {
public:
    Formatter(Char* dest, size_t size, va_list list) : output(dest, size), arguments(list) {}

    int Run(const Char* format) {
        bool succeeded = true;
        while (succeeded && !output.IsCut() && *format != 0) {
            if (*format != '%') {
                WriteLiteral(format);
                continue;
            }
            spec = {};
            succeeded = FormatSpecParser<Char>(++format, arguments, spec).Parse() && WriteConversion();
        }
        return output.Finish(succeeded);
    }

private:
    static constexpr bool WIDE_ENGINE = std::is_same_v<Char, wchar_t>;

    void WriteLiteral(const Char*& format) {
        const Char* end = format;
        while (*end != 0 && *end != '%') {
            ++end;
        }
        output.Write(std::basic_string_view<Char>(format, end));
        format = end;
    }

    bool WriteConversion() {
        switch (spec.type) {
            case 'd':
            case 'i':
                WriteSigned();
                return true;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                WriteUnsigned();
                return true;
            case 'p':
                WritePointer();
                return true;
            case 'c':
            case 'C':
                return TakesWideCharacter() ? WriteCharacter<wchar_t>() : WriteCharacter<char>();
            case 's':
            case 'S':
                return TakesWideString() ? WriteString(L"(null)") : WriteString("(null)");
            case '%':
            case 'I':
                output.Repeat(spec.type, 1);
                return true;
            default:
                return spec.isLongDouble ? WriteFloat<long double>(MAX_LONG_DOUBLE_PRECISION)
                                         : WriteFloat<double>(MAX_DOUBLE_PRECISION);
        }
    }

    bool TakesWideCharacter() const {
        const bool askedWide = spec.isLong || spec.isWide;
        if constexpr (WIDE_ENGINE) {
            return !spec.isShort && (spec.type == 'c' || askedWide);
        }
        return askedWide || (spec.type == 'C' && !spec.isShort);
    }

    bool TakesWideString() const {
        if constexpr (WIDE_ENGINE) {
            return spec.isLong;
        }
        return spec.isLong || spec.isWide || (spec.type == 'S' && !spec.isShort);
    }

    // Writes what goes before a text of this length. Returns the number of spaces that go after it.
    size_t OpenField(std::string_view prefix, size_t textLength) {
        const size_t length = prefix.size() + textLength;
        const size_t padding = std::max(static_cast<size_t>(spec.width), length) - length;
        const size_t before = spec.leftJustify ? 0 : padding;
        output.Repeat(' ', spec.padWithZeros ? 0 : before);
        output.Write(prefix);
        output.Repeat('0', spec.padWithZeros ? before : 0);
        return padding - before;
    }

    template <typename From>
    void WriteField(std::string_view prefix, size_t zeros, std::basic_string_view<From> text) {
        const size_t spacesAfter = OpenField(prefix, zeros + text.size());
        output.Repeat('0', zeros);
        output.Write(text);
        output.Repeat(' ', spacesAfter);
    }

    void WriteInteger(std::string_view prefix, uint64_t magnitude) {
        const Digits digits(magnitude, spec.type);
        const size_t length = digits.View().size();
        size_t least = 1;
        if (spec.precision != NO_PRECISION) {
            least = static_cast<size_t>(std::min(spec.precision, MAX_INTEGER_PRECISION));
            spec.padWithZeros = false;
        }
        if (spec.alternate && spec.type == 'o') {
            least = std::max(least, length + 1);
        }
        WriteField(prefix, std::max(least, length) - length, digits.View());
    }

    void WriteSigned() {
        const int64_t value = NextInteger<int>(arguments, spec);
        const auto bits = static_cast<uint64_t>(value);
        WriteInteger(SignOf(value, spec), value < 0 ? 0 - bits : bits);
    }

    void WriteUnsigned() {
        const uint64_t value = NextInteger<unsigned>(arguments, spec);
        const bool marksBase = spec.alternate && value != 0 && (spec.type == 'x' || spec.type == 'X');
        const std::string_view mark = spec.type == 'X' ? "0X" : "0x";
        WriteInteger(marksBase ? mark : "", value);
    }

    void WritePointer() {
        const uintptr_t address = Address(arguments.Next<const void*>());
        spec.padWithZeros &= spec.precision == NO_PRECISION;
        if (address == 0) {
            WriteField("", 0, std::string_view("(nil)"));
        } else {
            WriteField("0x", 0, Digits(address, spec.type).View());
        }
    }

    template <typename From>
    bool WriteText(Text<From> text) {
        if constexpr (std::is_same_v<From, Char>) {
            WriteField("", 0, text.characters);
            return true;
        } else {
            Counter converted;
            if (spec.width > 0 && !Convert(text, converted)) {
                return false;
            }
            const size_t spacesAfter = OpenField("", converted.length);
            const bool succeeded = Convert(text, output);
            output.Repeat(' ', spacesAfter);
            return succeeded;
        }
    }

    template <typename From>
    bool WriteCharacter() {
        const auto character = static_cast<From>(arguments.Next<int>());
        return WriteText(Text<From>{{&character, 1}});
    }

    template <typename From>
    bool WriteString(const From* textForNull) {
        const From* argument = arguments.Next<const From*>();
        const From* string = argument != nullptr ? argument : textForNull;
        const size_t limit =
            spec.precision == NO_PRECISION ? ABSURD_STRING_LENGTH : static_cast<size_t>(spec.precision);
        const size_t length = LengthUpTo(string, limit);
        return WriteText(Text<From>{{string, length == ABSURD_STRING_LENGTH ? 0 : length}, length == limit});
    }

    template <typename Float>
    bool WriteFloat(int maxPrecision) {
        if (spec.precision > maxPrecision) {
            return false;
        }
        const Float value = arguments.Next<Float>();
        const FloatPrinter printer(spec);
        std::array<char, FLOAT_STACK_BYTES> stack;
        const int length = printer.Print(stack.data(), stack.size(), value);
        if (length < 0) {
            return false;
        }
        // Bytes enough to overfill the destination will do, however long the text is.
        const size_t needed =
            std::min(static_cast<size_t>(length), (output.Room() + 1) * (WIDE_ENGINE ? MB_LEN_MAX : 1));
        if (needed < stack.size()) {
            return WriteFloatText({stack.data(), needed});
        }
        const std::unique_ptr<char[]> heap(new (std::nothrow) char[needed + 1]);
        return heap && printer.Print(heap.get(), needed + 1, value) == length && WriteFloatText({heap.get(), needed});
    }

    // The C library has applied the width already.
    bool WriteFloatText(std::string_view text) {
        spec.width = 0;
        return WriteText(Text<char>{text});
    }

    Output<Char> output;
    Arguments arguments;
    FormatSpec spec;  // of the conversion under way
};

}  // namespace

int SecVsnprintfImpl(char* dest, size_t size, const char* format, va_list arguments) {
    return Formatter<char>(dest, size, arguments).Run(format);
}

int SecVswprintfImpl(wchar_t* dest, size_t size, const wchar_t* format, va_list arguments) {
    return Formatter<wchar_t>(dest, size, arguments).Run(format);
}

}  // namespace tarv::bounds
