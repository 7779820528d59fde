// The grammar of one conversion specification of a printf format.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bounds/arguments.h"
#include "bounds/characters.h"

namespace tarv::bounds {

constexpr int NO_PRECISION = -1;
constexpr int MAX_STAR_VALUE = 214748360;

struct FormatSpec {
    int width = 0;
    int precision = NO_PRECISION;
    char type = 0;  // a conversion letter, or '%' or 'I' to be printed as they are

    bool leftJustify = false;
    bool padWithZeros = false;
    bool showPlus = false;
    bool spaceForPlus = false;
    bool alternate = false;

    // Size letters may repeat and add up.
    bool isChar = false;        // hh
    bool isShort = false;       // h, also within hh
    bool isLong = false;        // a single l
    bool isWide = false;        // w
    bool isLongDouble = false;  // L, q
    bool is64Bits = false;
};

enum class FormatClass : uint8_t { OTHER, PERCENT, DOT, STAR, ZERO, DIGIT, FLAG, SIZE, TYPE };

constexpr auto FORMAT_CLASSES = [] {
    std::array<FormatClass, ASCII_SIZE> classes{};
    const auto assign = [&classes](std::string_view members, FormatClass kind) {
        for (char member : members) {
            classes[CodeOf(member)] = kind;
        }
    };
    assign("%", FormatClass::PERCENT);
    assign(".", FormatClass::DOT);
    assign("*", FormatClass::STAR);
    assign("0", FormatClass::ZERO);
    assign("123456789", FormatClass::DIGIT);
    assign(" #+-", FormatClass::FLAG);
    assign("ILNZhjlqtwz", FormatClass::SIZE);
    assign("CEFGSXcdefgiopsux", FormatClass::TYPE);
    return classes;
}();

// The states before TYPE are inside a specification; the others end it.
enum class FormatState : uint8_t { PERCENT, FLAG, WIDTH, DOT, PRECISION, SIZE, TYPE, NORMAL, INVALID };

// A row for each class of the next character, a column for each state inside a specification.
constexpr auto FORMAT_TRANSITIONS = [] {
    using enum FormatState;
    using Row = std::array<FormatState, static_cast<size_t>(TYPE)>;
    // clang-format off
    return std::array{
        //  PERCENT  FLAG     WIDTH    DOT        PRECISION  SIZE
        Row{INVALID, INVALID, INVALID, INVALID,   INVALID,   INVALID},  // other, the terminator too
        Row{NORMAL,  INVALID, INVALID, INVALID,   INVALID,   INVALID},  // percent
        Row{DOT,     DOT,     DOT,     INVALID,   INVALID,   INVALID},  // dot
        Row{WIDTH,   WIDTH,   INVALID, PRECISION, INVALID,   INVALID},  // star
        Row{FLAG,    FLAG,    WIDTH,   PRECISION, PRECISION, INVALID},  // zero
        Row{WIDTH,   WIDTH,   WIDTH,   PRECISION, PRECISION, INVALID},  // digit
        Row{FLAG,    FLAG,    FLAG,    INVALID,   INVALID,   INVALID},  // flag
        Row{SIZE,    SIZE,    SIZE,    SIZE,      SIZE,      SIZE},     // size
        Row{TYPE,    TYPE,    TYPE,    TYPE,      TYPE,      TYPE},     // type
    };
    // clang-format on
}();

// Reads one specification, taking the arguments of its stars. One use, one thread.
template <typename Char>
class FormatSpecParser {
public:
    // The cursor stands after the '%' and is moved past the directive.
    FormatSpecParser(const Char*& cursor, Arguments& starValues, FormatSpec& result)
        : format(cursor), arguments(starValues), spec(result) {}

    // False when the directive is invalid; the cursor may then stand past the terminator.
    bool Parse() {
        FormatState state = FormatState::PERCENT;
        while (spec.type == 0) {
            const Code code = CodeOf(*format++);
            const FormatClass kind = code < ASCII_SIZE ? FORMAT_CLASSES[static_cast<size_t>(code)] : FormatClass::OTHER;
            state = FORMAT_TRANSITIONS[static_cast<size_t>(kind)][static_cast<size_t>(state)];
            if (!Enter(state, static_cast<char>(code))) {
                return false;
            }
        }
        return true;
    }

private:
    bool Enter(FormatState state, char character) {
        switch (state) {
            case FormatState::FLAG:
                SetFlag(character);
                return true;
            case FormatState::WIDTH:
                return character == '*' ? TakeWidth() : AppendDigit(spec.width, character);
            case FormatState::DOT:
                spec.precision = 0;
                return true;
            case FormatState::PRECISION:
                spec.precision = std::max(spec.precision, 0);
                return character == '*' ? TakePrecision() : AppendDigit(spec.precision, character);
            case FormatState::SIZE:
                SetSize(character);
                return true;
            case FormatState::TYPE:
            case FormatState::NORMAL:
                spec.type = character;
                return true;
            default:
                return false;
        }
    }

    void SetFlag(char flag) {
        spec.leftJustify |= flag == '-';
        spec.padWithZeros |= flag == '0';
        spec.showPlus |= flag == '+';
        spec.spaceForPlus |= flag == ' ';
        spec.alternate |= flag == '#';
    }

    bool TakeWidth() {
        const int value = arguments.Next<int>();
        if (value < -MAX_STAR_VALUE || value > MAX_STAR_VALUE) {
            return false;
        }
        spec.leftJustify |= value < 0;
        spec.width = std::abs(value);
        return true;
    }

    bool TakePrecision() {
        spec.precision = std::max(arguments.Next<int>(), NO_PRECISION);
        return spec.precision <= MAX_STAR_VALUE;
    }

    void SetSize(char size) {
        switch (size) {
            case 'h':
                spec.isChar |= spec.isShort;
                spec.isShort = true;
                break;
            case 'l':
                spec.isLong = !Skip(format, "l");
                spec.is64Bits = true;
                break;
            case 'L':
            case 'q':
                spec.isLongDouble = true;
                spec.is64Bits = true;
                break;
            case 'w':
                spec.isWide = true;
                break;
            case 'I':
                SetSizeInBits();
                break;
            case 'N':
                break;
            default:
                spec.is64Bits = true;
        }
    }

    void SetSizeInBits() {
        constexpr std::string_view INTEGER_TYPES = "diouxX";
        const auto isNext = [this](char type) { return CodeOf(*format) == type; };
        if (Skip(format, "32")) {
            spec.is64Bits = false;
        } else if (Skip(format, "64") || std::any_of(INTEGER_TYPES.begin(), INTEGER_TYPES.end(), isNext)) {
            spec.is64Bits = true;
        } else {
            spec.type = 'I';
        }
    }

    const Char*& format;
    Arguments& arguments;
    FormatSpec& spec;
};

}  // namespace tarv::bounds
