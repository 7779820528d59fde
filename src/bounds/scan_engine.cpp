/*
 * Runs a scanf format against an input and stores the converted fields through the caller's
 * arguments. Scanner walks the format, and the Step that a directive returns decides whether it
 * goes on and what the call returns. Numbers are read through a Field, which makes the width look
 * like the end of the input, and are stored by size alone. Strings go through a StringDestination,
 * which refuses what does not fit and is emptied when its conversion fails. ClearFirstDestination
 * serves callers that reject the input before scanning it.
 */
#include "bounds/scan_engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bounds/arguments.h"
#include "bounds/characters.h"
#include "bounds/extent.h"
#include "bounds/scan_directive.h"
#include "tarv/bounds.h"

namespace tarv::bounds {
namespace {

// How one directive of the format went.
enum class Step {
    DONE,
    STOPPED,      // the scan ends with the fields assigned so far
    INPUT_ENDED,  // the same, but a failure before the first conversion
    // The call returns SCAN_FAILED, even if fields were assigned before.
    FAILED,
};

// Narrow input uses a fixed set, the blank and the codes from tab to carriage return; wide input
// follows the locale.
template <typename Char>
bool IsSpace(Code code) {
    if constexpr (std::is_same_v<Char, wchar_t>) {
        return std::iswspace(static_cast<wint_t>(code)) != 0;
    }
    return code == ' ' || (code >= '\t' && code <= '\r');
}

// Above every base for a character that is no digit.
unsigned DigitValue(Code code) {
    // Ends the loop in ReadInteger even in base 16, as 16 < 16 is false. A real digit can end it
    // too: '9' gives 9, which is no digit in base 8.
    constexpr unsigned NO_DIGIT = 16;
    if (IsDigit(code)) {
        return static_cast<unsigned>(code - '0');
    }
    const Code letter = ToLowerCase(code);
    return letter >= 'a' && letter <= 'f' ? static_cast<unsigned>(letter - 'a' + 10) : NO_DIGIT;
}

// The input as one conversion sees it: it ends at the width, and nothing beyond is even looked at.
template <typename Char>
class Field {
public:
    Field(ScanInput<Char>& source, int width)
        : input(source), left(width > 0 ? static_cast<size_t>(width) : SIZE_MAX) {}

    // A full field answers without touching the input, so the reading loops need no width test of
    // their own and a stream is not asked for a character that the conversion may not use.
    Code Peek() { return IsFull() ? END_OF_INPUT : input.Peek(); }
    bool IsFull() const { return left == 0; }

    // Call it only after Peek has returned a character: on a full field, left would wrap around to
    // SIZE_MAX and lift the width.
    void Advance() {
        input.Advance();
        --left;
    }

    // Consumes the next character if it is this one, given in lower case, in either case.
    bool Accept(char expected) {
        const bool matches = ToLowerCase(Peek()) == expected;
        if (matches) {
            Advance();
        }
        return matches;
    }

    // Consumes a sign if there is one. True for a minus.
    bool AcceptMinus() { return !Accept('+') && Accept('-'); }

private:
    // A reference, so a Field passed by value has its own count but still consumes from the one
    // input.
    ScanInput<Char>& input;
    size_t left;
};

// The sign is kept apart so that the magnitude of the smallest 64-bit number, 2^63, fits. After an
// overflow the magnitude holds wrapped bits and means nothing.
struct ScannedInteger {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflowed = false;
};

template <typename Char>
std::optional<ScannedInteger> ReadInteger(Field<Char> field, unsigned base) {
    ScannedInteger number{.negative = field.AcceptMinus()};
    bool hasDigit = false;
    // A leading 0 is itself a digit unless an x follows. With the base taken from the prefix,
    // "017" gives 15 and "0x1F" gives 31, while "0x" with no digit after it is no number, though
    // both characters are consumed. With a width of 1, "0x5" gives 0 and leaves "x5".
    if ((base == 16 || base == BASE_BY_PREFIX) && field.Accept('0')) {
        hasDigit = !field.Accept('x');
        base = hasDigit && base == BASE_BY_PREFIX ? 8 : 16;
    } else if (base == BASE_BY_PREFIX) {
        base = 10;
    }
    for (unsigned digit = DigitValue(field.Peek()); digit < base; digit = DigitValue(field.Peek())) {
        // The flag stays set and the loop goes on after an overflow, so the rest of the digits are
        // consumed and do not become the next field.
        number.overflowed |= __builtin_mul_overflow(number.magnitude, base, &number.magnitude);
        number.overflowed |= __builtin_add_overflow(number.magnitude, digit, &number.magnitude);
        hasDigit = true;
        field.Advance();
    }
    return hasDigit ? std::optional(number) : std::nullopt;
}

// The bits to store, before they are cut to the destination. Callers rely on these values for an overflow, and on a
// number that merely exceeds the destination wrapping around.
uint64_t FitInteger(ScannedInteger number, bool isSigned, IntegerSize size) {
    constexpr uint64_t ALL_BITS = UINT64_MAX;
    constexpr uint64_t LARGEST = INT64_MAX;
    constexpr uint64_t SMALLEST = LARGEST + 1;
    constexpr uint64_t INT_RANGE = uint64_t{1} << 32;
    if (!isSigned) {
        // A %u that reads -4294967298 therefore stores 4294967295, where plain wrapping would give
        // 4294967294.
        const bool belowInt = size == IntegerSize::INT && number.negative && number.magnitude > INT_RANGE;
        if (number.overflowed || belowInt) {
            return ALL_BITS;
        }
    } else if (number.negative && number.overflowed) {
        // With %d, a number too large for 64 bits stores 0 when negative, and -1 when positive,
        // from ALL_BITS cut to 32 bits. In contrast, 4294967297 still fits in 64 bits and is
        // merely cut to 1.
        return size == IntegerSize::BITS_64 ? SMALLEST : 0;
    } else if (!number.negative && (number.overflowed || number.magnitude > LARGEST)) {
        return size == IntegerSize::BITS_64 ? LARGEST : ALL_BITS;
    }
    // Unsigned arithmetic makes the two's complement: -5 becomes 2^64 - 5, whose low byte is 0xFB,
    // which is -5 again in a signed char.
    return number.negative ? 0 - number.magnitude : number.magnitude;
}

// The destination's own type is unknown, only its size.
template <typename Stored, typename Value>
void Store(void* dest, Value value) {
    const auto stored = static_cast<Stored>(value);
    // Copying bytes asks nothing of the destination's type or alignment.
    std::memcpy(dest, &stored, sizeof(stored));
}

// Unsigned types serve signed destinations too, since the low bits are the same. A value of 300
// stored as CHAR leaves 44.
void StoreInteger(void* dest, IntegerSize size, uint64_t value) {
    switch (size) {
        case IntegerSize::CHAR:
            return Store<uint8_t>(dest, value);
        case IntegerSize::SHORT:
            return Store<uint16_t>(dest, value);
        case IntegerSize::INT:
            return Store<uint32_t>(dest, value);
        case IntegerSize::BITS_64:
            return Store<uint64_t>(dest, value);
    }
}

// A long double gets no more than the precision of a double, because the value comes from strtod.
void StoreFloat(void* dest, FloatSize size, double value) {
    switch (size) {
        case FloatSize::FLOAT:
            return Store<float>(dest, value);
        case FloatSize::DOUBLE:
            return Store<double>(dest, value);
        case FloatSize::LONG_DOUBLE:
            return Store<long double>(dest, value);
    }
}

// The text of a float, on the stack until it outgrows it.
class FloatText {
public:
    FloatText() = default;
    ~FloatText() { WipeHeap(); }
    // A copy's buffer would still point into the stack array or heap block of the original.
    FloatText(const FloatText&) = delete;
    FloatText& operator=(const FloatText&) = delete;

    void Append(Code asciiCode) {
        // One byte is kept free for the terminator that Value writes. Once a character is lost,
        // later ones are dropped too, so the text cannot continue with a gap.
        lost = lost || (length + 1 == buffer.size() && !Grow());
        if (!lost) {
            buffer[length++] = static_cast<char>(asciiCode);
        }
    }

    bool IsLost() const { return lost; }

    // Gives nothing for a lost text, and for one in which strtod finds no number, such as "", "-"
    // or ".".
    std::optional<double> Value() {
        buffer[length] = 0;
        char* end = nullptr;
        const double value = std::strtod(buffer.data(), &end);
        return !lost && end != buffer.data() ? std::optional(value) : std::nullopt;
    }

private:
    static constexpr size_t STACK_BYTES = 350;
    static constexpr size_t SIZE_LIMIT = 214748360;

    bool Grow() {
        // The sizes run 350, 701, 1403 and so on. Above SIZE_LIMIT no allocation is tried, and the
        // text counts as lost just as when memory runs out.
        const size_t size = 2 * buffer.size() + 1;
        std::unique_ptr<char[]> larger(size <= SIZE_LIMIT ? new (std::nothrow) char[size] : nullptr);
        if (!larger) {
            return false;
        }
        std::memcpy(larger.get(), buffer.data(), length);
        // The order is fixed: the digits are copied out before the wipe, and the wipe comes before
        // the move that frees the old block. WipeHeap works on buffer, so that is redirected last.
        WipeHeap();
        heap = std::move(larger);
        buffer = {heap.get(), size};
        return true;
    }

    // The caller's input is not left behind in freed memory.
    void WipeHeap() {
        if (heap) {
            memset_s(buffer.data(), buffer.size(), 0, buffer.size());
        }
    }

    std::array<char, STACK_BYTES> stack;
    std::unique_ptr<char[]> heap;
    std::span<char> buffer{stack};
    size_t length = 0;
    bool lost = false;  // a character found no room
};

// False when there was no digit.
template <typename Char>
bool GatherDigits(Field<Char>& field, FloatText& text) {
    // Noted before the loop, which moves past the digits.
    const bool found = IsDigit(field.Peek());
    for (; IsDigit(field.Peek()) && !text.IsLost(); field.Advance()) {
        text.Append(field.Peek());
    }
    return found;
}

// A plus is consumed but not passed on, as strtod does not need it.
template <typename Char>
bool GatherSignedDigits(Field<Char>& field, FloatText& text) {
    if (field.AcceptMinus()) {
        text.Append('-');
    }
    return GatherDigits(field, text);
}

// Takes decimal notation alone: "0x10" gives 0 and leaves "x10", and "inf" gives nothing.
template <typename Char>
std::optional<double> ReadFloat(Field<Char> field) {
    FloatText text;
    bool hasDigit = GatherSignedDigits(field, text);
    if (field.Accept('.')) {
        text.Append('.');
        hasDigit |= GatherDigits(field, text);
    }
    // An exponent needs a digit before it. Its own digits may be missing: "1e" is consumed whole,
    // and strtod makes 1 of it.
    if (hasDigit && field.Accept('e')) {
        text.Append('e');
        GatherSignedDigits(field, text);
    }
    return text.Value();
}

// The buffer of a %c, %s or %[. Without one, for a suppressed conversion, it accepts and drops everything.
template <typename To>
class StringDestination {
public:
    StringDestination() = default;
    // The capacity excludes the terminator, so the caller subtracts one where Terminate will
    // follow.
    StringDestination(To* dest, size_t capacity) : begin(dest), next(dest), room(capacity) {}

    // False when the character does not fit or has no counterpart.
    template <typename From>
    bool Append(From character) {
        if (begin == nullptr) {
            return true;
        }
        if constexpr (std::is_same_v<From, To>) {
            return AppendAll({&character, 1});
        } else {
            // A wide character may become several bytes, or none if the encoding lacks it.
            const std::optional<Multibyte> converted = ToMultibyte(character);
            return converted && AppendAll(converted->View());
        }
    }

    // The capacity must have left room for it.
    void Terminate() {
        if (begin != nullptr) {
            *next = 0;
        }
    }

    // The room is not given back, so this is for a conversion that is over.
    void Clear() {
        next = begin;
        Terminate();
    }

private:
    bool AppendAll(std::basic_string_view<To> characters) {
        // Tested before copying, so a multi-byte character is stored whole or not at all: with a
        // room of 2, one of three bytes is refused.
        if (characters.size() > room) {
            return false;
        }
        next = std::copy(characters.begin(), characters.end(), next);
        room -= characters.size();
        return true;
    }

    To* begin = nullptr;
    To* next = nullptr;
    size_t room = 0;
};

// Reads the rest of the multi-byte character whose first byte was just consumed.
wchar_t FinishWideCharacter(ScanInput<char>& input, char first) {
    Multibyte sequence{.bytes = {first}, .length = 1};
    wchar_t character = 0;
    // A result above the length means that the bytes so far make no character yet. More are taken
    // straight from the input, past the Field, so a width counts whole characters and not bytes.
    while (FromMultibyte(sequence.View(), character) > sequence.length) {
        // The bytes taken up to here stay consumed and count as one question mark.
        if (sequence.length >= MB_CUR_MAX || input.Peek() == END_OF_INPUT) {
            return L'?';
        }
        sequence.bytes[sequence.length++] = static_cast<char>(input.Peek());
        input.Advance();
    }
    return character;
}

// One call of the engine.
template <typename Char>
class Scanner {
public:
    Scanner(ScanInput<Char>& source, const Char* directives, va_list list)
        : input(source), format(directives), arguments(list) {}

    int Run() {
        Step step = Step::DONE;
        while (step == Step::DONE && *format != 0) {
            step = ScanDirective();
        }
        // The end of the input is a failure only if nothing was converted before. "%*d %d" on "5"
        // returns 0, because the suppressed number counts as converted.
        return step == Step::FAILED || (step == Step::INPUT_ENDED && !convertedAny) ? SCAN_FAILED : assigned;
    }

private:
    Step ScanDirective() {
        const Code code = CodeOf(*format++);
        if (code == '%') {
            // ParseScanSpec loops until the character is set, so one left from the last directive
            // would end it at once.
            spec = {};
            // After a failed parse the cursor may be past the terminator. FAILED ends the loop in
            // Run before the format is read again.
            return ParseScanSpec(format, spec) ? ScanSpecified() : Step::FAILED;
        }
        // White space in the format matches any amount in the input, including none.
        if (IsSpace<Char>(code)) {
            SkipSpace();
            return Step::DONE;
        }
        return Match(code, Step::STOPPED);
    }

    void SkipSpace() {
        while (IsSpace<Char>(input.Peek())) {
            input.Advance();
        }
    }

    // A character that does not match stays in the input. Plain text passes STOPPED as the
    // mismatch and keeps the count, while a literal after '%' passes FAILED.
    Step Match(Code expected, Step mismatch) {
        const Code code = input.Peek();
        if (code != expected) {
            return code == END_OF_INPUT ? Step::INPUT_ENDED : mismatch;
        }
        input.Advance();
        return Step::DONE;
    }

    Step ScanSpecified() {
        const ScanKind kind = spec.conversion.kind;
        // Handled before the input is looked at, so %n works at the end of the input. It changes
        // neither assigned nor convertedAny.
        if (kind == ScanKind::POSITION) {
            return StorePosition();
        }
        // For %c and %[ white space is data like the rest.
        if (kind != ScanKind::CHARACTERS && kind != ScanKind::SET) {
            SkipSpace();
        }
        // "%%" comes here, and so does a conversion character that the table does not know.
        if (kind == ScanKind::LITERAL) {
            return Match(spec.character, Step::FAILED);
        }
        // Comes before TakeDestination, so at the end of the input no argument is taken and no
        // destination is changed.
        if (input.Peek() == END_OF_INPUT) {
            return Step::INPUT_ENDED;
        }
        const Step step = TakeDestination() ? ScanField() : Step::FAILED;
        if (step == Step::DONE) {
            convertedAny = true;
            assigned += spec.suppressed ? 0 : 1;
        }
        return step;
    }

    // False when the caller passed a null pointer.
    bool TakeDestination() {
        // A suppressed conversion has no argument, so taking one would shift those that follow.
        dest = spec.suppressed ? nullptr : arguments.Next<void*>();
        return spec.suppressed || dest != nullptr;
    }

    Step StorePosition() {
        if (!TakeDestination()) {
            return Step::FAILED;
        }
        if (dest != nullptr) {
            StoreInteger(dest, spec.integerSize, input.Consumed());
        }
        return Step::DONE;
    }

    Step ScanField() {
        if (spec.IsString()) {
            return spec.HasWideDestination() ? ScanString<wchar_t>() : ScanString<char>();
        }
        return spec.conversion.kind == ScanKind::INTEGER ? ScanInteger() : ScanFloat();
    }

    Step ScanInteger() {
        const std::optional<ScannedInteger> number = ReadInteger(Field(input, spec.width), spec.conversion.base);
        if (number && dest != nullptr) {
            StoreInteger(dest, spec.integerSize, FitInteger(*number, spec.conversion.isSigned, spec.integerSize));
        }
        // Without a number the destination keeps its old value, and the sign or prefix already
        // read stays consumed.
        return number ? Step::DONE : Step::STOPPED;
    }

    Step ScanFloat() {
        const std::optional<double> number = ReadFloat(Field(input, spec.width));
        if (number && dest != nullptr) {
            StoreFloat(dest, spec.floatSize, *number);
        }
        return number ? Step::DONE : Step::STOPPED;
    }

    template <typename To>
    Step ScanString() {
        // A %c stores no terminator, so a size of 4 is enough for "%4c" but only for "%3s".
        const bool terminated = spec.conversion.kind != ScanKind::CHARACTERS;
        StringDestination<To> string;
        if (dest != nullptr) {
            // The size follows the pointer in the argument list and must be read right after it.
            // Suppressed conversions have neither.
            const size_t size = arguments.Next<unsigned>();
            if (!IsValidSize<To>(size)) {
                return Step::STOPPED;
            }
            string = {static_cast<To*>(dest), terminated ? size - 1 : size};
        }
        const Step step = terminated ? ReadRun(string) : ReadCharacters(string);
        if (step != Step::DONE) {
            // What does not fit is not cut short: "hello" read by %s with a size of 3 stores "he",
            // is refused at the first 'l' and leaves an empty string.
            string.Clear();
        } else if (terminated) {
            string.Terminate();
        }
        return step;
    }

    template <typename To>
    Step ReadCharacters(StringDestination<To>& string) {
        // Without a width, %c reads one character.
        Field field(input, std::max(spec.width, 1));
        if (!ReadWhile(field, string, [](Code) { return true; })) {
            return Step::STOPPED;
        }
        // An input that ends early is no partial success: "%3c" on "ab" clears the destination.
        return field.IsFull() ? Step::DONE : Step::INPUT_ENDED;
    }

    // Reads a word, or a run of the members of a set.
    template <typename To>
    Step ReadRun(StringDestination<To>& string) {
        Field field(input, spec.width);
        bool read = false;
        if (spec.conversion.kind == ScanKind::WORD) {
            // Finds at least one character, since ScanSpecified has skipped the spaces and seen
            // that the input goes on.
            read = ReadWhile(field, string, [](Code code) { return !IsSpace<Char>(code); });
        } else if (const auto set = ScanSet<Char>::Parse(format)) {
            read =
                set->Contains(field.Peek()) && ReadWhile(field, string, [&](Code code) { return set->Contains(code); });
        }
        return read ? Step::DONE : Step::STOPPED;
    }

    // False when the destination refused a character.
    template <typename To, typename Predicate>
    bool ReadWhile(Field<Char>& field, StringDestination<To>& string, Predicate belongs) {
        // The end is tested first, because the predicate of %c or an inverted set would accept it
        // like a character.
        for (Code code = field.Peek(); code != END_OF_INPUT && belongs(code); code = field.Peek()) {
            // The first unit must be consumed before FinishCharacter reads the bytes after it. A
            // character that is then refused is gone from the input too.
            field.Advance();
            if (!string.Append(FinishCharacter<To>(static_cast<Char>(code)))) {
                return false;
            }
        }
        return true;
    }

    template <typename To>
    auto FinishCharacter(Char first) {
        // This direction alone needs more input. Wide input for a narrow destination is converted
        // in StringDestination::Append.
        if constexpr (std::is_same_v<Char, char> && std::is_same_v<To, wchar_t>) {
            return FinishWideCharacter(input, first);
        } else {
            return first;
        }
    }

    ScanInput<Char>& input;
    // Also moved by ParseScanSpec and ScanSet::Parse, so it stands after the part already handled.
    const Char* format;
    Arguments arguments;
    ScanSpec spec;         // of the conversion under way
    void* dest = nullptr;  // its destination; null when it is suppressed
    int assigned = 0;
    // Set by suppressed conversions too, unlike assigned.
    bool convertedAny = false;
};

// Writes one zero character so that a caller who ignores the failure does not read an old string.
// It looks no further than the first '%', and acts only if that is a string conversion that is not
// suppressed.
template <typename Char>
void ClearFirstDestination(const Char* buffer, const Char* format, va_list list) {
    while (*format != 0 && *format != '%') {
        ++format;
    }
    ScanSpec spec;
    if (!Skip(format, "%") || !ParseScanSpec(format, spec) || !spec.IsString() || spec.suppressed) {
        return;
    }
    // With a buffer that is not empty only %s is cleared; with an empty one %c and %[ are as well.
    if (buffer[0] != 0 && spec.conversion.kind != ScanKind::WORD) {
        return;
    }
    Arguments arguments(list);
    void* dest = arguments.Next<void*>();
    // A size of 0 leaves no room even for the terminator.
    if (dest != nullptr && arguments.Next<unsigned>() != 0) {
        std::memset(dest, 0, spec.HasWideDestination() ? sizeof(wchar_t) : sizeof(char));
    }
}

}  // namespace

// The state of a scan lives in this one Scanner, so nothing carries over between calls but the
// position of the input.
int SecInputS(ScanInput<char>& input, const char* format, va_list arguments) {
    return Scanner<char>(input, format, arguments).Run();
}

int SecInputSW(ScanInput<wchar_t>& input, const wchar_t* format, va_list arguments) {
    return Scanner<wchar_t>(input, format, arguments).Run();
}

void SecClearDestBuf(const char* buffer, const char* format, va_list arguments) {
    ClearFirstDestination(buffer, format, arguments);
}

void SecClearDestBufW(const wchar_t* buffer, const wchar_t* format, va_list arguments) {
    ClearFirstDestination(buffer, format, arguments);
}

}  // namespace tarv::bounds
