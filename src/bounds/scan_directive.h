// The grammar of one conversion specification of a scanf format.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include "bounds/characters.h"

namespace tarv::bounds {

enum class ScanKind : uint8_t { LITERAL, INTEGER, FLOAT, CHARACTERS, WORD, SET, POSITION };
enum class IntegerSize : uint8_t { CHAR, SHORT, INT, BITS_64 };
enum class FloatSize : uint8_t { FLOAT, DOUBLE, LONG_DOUBLE };

constexpr unsigned BASE_BY_PREFIX = 0;

// What a conversion character asks for.
struct ScanConversion {
    ScanKind kind = ScanKind::LITERAL;
    uint8_t base = 0;
    bool isSigned = false;
};

constexpr Code ToLowerCase(Code code) {
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

// Indexed by the character in lower case.
constexpr auto SCAN_CONVERSIONS = [] {
    std::array<ScanConversion, ASCII_SIZE> table{};
    table['d'] = {ScanKind::INTEGER, 10, true};
    table['i'] = {ScanKind::INTEGER, BASE_BY_PREFIX, true};
    table['u'] = {ScanKind::INTEGER, 10};
    table['o'] = {ScanKind::INTEGER, 8};
    table['x'] = table['p'] = {ScanKind::INTEGER, 16};
    table['e'] = table['f'] = table['g'] = {ScanKind::FLOAT};
    table['c'] = {ScanKind::CHARACTERS};
    table['s'] = {ScanKind::WORD};
    table['['] = {ScanKind::SET};
    table['n'] = {ScanKind::POSITION};
    return table;
}();

struct ScanSpec {
    Code character = 0;  // the conversion character as written
    ScanConversion conversion;
    int width = 0;  // 0 for none
    bool suppressed = false;
    IntegerSize integerSize = IntegerSize::INT;
    FloatSize floatSize = FloatSize::FLOAT;
    std::optional<bool> askedWide;

    bool IsString() const {
        return conversion.kind == ScanKind::CHARACTERS || conversion.kind == ScanKind::WORD ||
               conversion.kind == ScanKind::SET;
    }

    bool HasWideDestination() const { return askedWide.value_or(character == 'C' || character == 'S'); }
};

// Applies a size letter, and steps over the rest of its size. False when it is no size letter.
template <typename Char>
bool ApplyScanSize(Code letter, const Char*& format, ScanSpec& spec) {
    switch (letter) {
        case 'F':
        case 'N':
            return true;
        case 'h':
            spec.integerSize = spec.integerSize <= IntegerSize::SHORT ? IntegerSize::CHAR : IntegerSize::SHORT;
            spec.askedWide = false;
            break;
        case 'w':
            spec.askedWide = true;
            break;
        case 'I':
            spec.integerSize = Skip(format, "64") || !Skip(format, "32") ? IntegerSize::BITS_64 : IntegerSize::INT;
            break;
        case 'l':
            if (!Skip(format, "l")) {
                spec.askedWide = true;
            }
            [[fallthrough]];
        case 'L':
        case 'j':
        case 'q':
        case 't':
        case 'z':
            spec.integerSize = IntegerSize::BITS_64;
            break;
        default:
            return false;
    }
    spec.floatSize = letter == 'L' ? FloatSize::LONG_DOUBLE : std::max(spec.floatSize, FloatSize::DOUBLE);
    return true;
}

// Fills a fresh spec. The cursor stands after the '%' and is moved past the conversion character. False when the
// specification is invalid; the cursor may then stand past the terminator.
template <typename Char>
bool ParseScanSpec(const Char*& format, ScanSpec& spec) {
    while (spec.character == 0) {
        const Code code = CodeOf(*format++);
        if (code == 0 || (IsDigit(code) && !AppendDigit(spec.width, code))) {
            return false;
        }
        if (code == '*') {
            spec.suppressed = true;
        } else if (!IsDigit(code) && !ApplyScanSize(code, format, spec)) {
            spec.character = code;
        }
    }
    const Code lowerCase = ToLowerCase(spec.character);
    if (lowerCase < ASCII_SIZE) {
        spec.conversion = SCAN_CONVERSIONS[static_cast<size_t>(lowerCase)];
    }
    if (lowerCase == 'p') {
        spec.integerSize = IntegerSize::BITS_64;
    }
    return true;
}

// The characters that a %[ accepts. A table answers for the first 256; the others are looked up in the format, which
// must outlive the set. So no wide character can lie outside the table, and nothing is allocated. Immutable.
template <typename Char>
class ScanSet {
public:
    // The cursor stands after the '[' and is moved past the ']'. Nothing when the format ends before it.
    static std::optional<ScanSet> Parse(const Char*& format) {
        const bool inverted = Skip(format, "^");
        const Char* first = format;
        Skip(format, "]");
        while (!Skip(format, "]")) {
            if (*format == 0) {
                return std::nullopt;
            }
            ++format;
        }
        return ScanSet({first, format - 1}, inverted);
    }

    bool Contains(Code code) const {
        if (code < TABLE_SIZE) {
            return table[static_cast<size_t>(code)] != inverted;
        }
        bool listed = false;
        ForEachRange([&](Code low, Code high) { listed |= code >= low && code <= high; });
        return listed != inverted;
    }

private:
    static constexpr Code TABLE_SIZE = 256;

    ScanSet(std::basic_string_view<Char> list, bool invert) : members(list), inverted(invert) {
        ForEachRange([this](Code low, Code high) {
            for (Code code = low; code <= high && code < TABLE_SIZE; ++code) {
                table[static_cast<size_t>(code)] = true;
            }
        });
    }

    template <typename Visitor>
    void ForEachRange(Visitor visit) const {
        for (size_t i = 0; i < members.size(); ++i) {
            const Code low = CodeOf(members[i]);
            if (i + 2 >= members.size() || members[i + 1] != '-') {
                visit(low, low);
                continue;
            }
            i += 2;
            const Code high = CodeOf(members[i]);
            if (low <= high) {
                visit(low, high);
                continue;
            }
            for (Code single : {low, Code{'-'}, high}) {
                visit(single, single);
            }
        }
    }

    std::basic_string_view<Char> members;
    bool inverted;
    std::bitset<TABLE_SIZE> table;
};

}  // namespace tarv::bounds
