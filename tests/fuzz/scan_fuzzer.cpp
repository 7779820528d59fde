// Scans into destinations of exactly the size that the format asks for, and checks that a file gives what a string
// gives.
#include "tarv/bounds.h"

#include <clocale>
#include <cstdio>
#include <optional>

#include "bounds_fuzzing.h"

namespace tarv::test {
namespace {

using Argument = std::variant<void*, int>;

// A string conversion takes two of these, its buffer and its size, so "%s%s%s" fills all six and a
// fourth "%s" makes Fuzz return before it scans.
constexpr size_t MOST_ARGUMENTS = 6;
constexpr size_t LARGEST_STRING = 12;

// What a specification says about its destination.
struct Sizes {
    bool suppressed = false;
    size_t integerBytes = sizeof(int);
    size_t floatBytes = sizeof(float);
    // Unset until h, w or a single l decides; without them Add goes by the conversion letter, wide
    // for C and S alone.
    std::optional<bool> wide;
};

// The destinations for a format, each a heap block of its own.
class Destinations {
public:
    // The same format and seed give blocks of the same sizes, which lets Fuzz compare two scans.
    // The second sign of "%%" is read as a conversion letter, so it adds nothing and starts no
    // specification of its own.
    Destinations(std::string_view format, size_t seed) : stringSize(seed) {
        for (size_t percent = format.find('%'); percent != format.npos; percent = format.find('%')) {
            format.remove_prefix(percent + 1);
            AddForSpecification(format);
        }
    }

    std::span<const Argument> Arguments() const { return arguments; }
    const std::vector<std::vector<uint8_t>>& Blocks() const { return blocks; }

    // A long double has padding, whose bytes may differ from call to call.
    bool IsComparable() const { return !hasLongDouble; }

private:
    // Eats what it reads from the caller's view, so that the constructor searches on behind the
    // specification. One that breaks off before its conversion letter adds nothing.
    void AddForSpecification(std::string_view& format) {
        Sizes sizes;
        while (!format.empty()) {
            const char character = format.front();
            format.remove_prefix(1);
            if (IsOneOf(character, "hwIlLjqtz")) {
                NoteSize(character, format, sizes);
            } else if (character == '*') {
                sizes.suppressed = true;
            } else if (!IsOneOf(character, "0123456789FN")) {
                if (character == '[') {
                    Take(format, "^");
                    // A ']' straight after "[" or "[^" belongs to the set, so the search starts at
                    // 1: of "]a]d" it leaves "]d". An unclosed set eats the whole rest.
                    format.remove_prefix(std::min(format.find(']', 1), format.size()));
                }
                if (!sizes.suppressed) {
                    Add(character, sizes);
                }
                return;
            }
        }
    }

    static void NoteSize(char letter, std::string_view& format, Sizes& sizes) {
        sizes.floatBytes = letter == 'L' ? sizeof(long double) : std::max(sizes.floatBytes, sizeof(double));
        if (letter == 'h') {
            // The first h gives a short and the second a char, so "%hhd" gets a block of one byte.
            sizes.integerBytes = sizes.integerBytes <= sizeof(short) ? sizeof(char) : sizeof(short);
        } else if (letter != 'w') {
            sizes.integerBytes = letter == 'I' && Take(format, "32") ? sizeof(int) : sizeof(int64_t);
        }
        // A second l is eaten here, so "ll" leaves the width of characters open, while "l" makes
        // them wide and "h" narrow.
        if (IsOneOf(letter, "hw") || (letter == 'l' && !Take(format, "l"))) {
            sizes.wide = letter != 'h';
        }
    }

    void Add(char type, const Sizes& sizes) {
        if (IsOneOf(type, "dDiuUoOxXn")) {
            AddBlock(sizes.integerBytes);
        } else if (IsOneOf(type, "pP")) {
            AddBlock(sizeof(void*));
        } else if (IsOneOf(type, "eEfgG")) {
            AddBlock(sizes.floatBytes);
            hasLongDouble |= sizes.floatBytes > sizeof(double);
        } else if (IsOneOf(type, "cCsS[")) {
            // Steps of 5 modulo 13 pass through every size from 0 to 12: a seed of 20 gives 12,
            // then 4, then 9. The size counts characters, the block bytes.
            stringSize = (stringSize + 5) % (LARGEST_STRING + 1);
            AddBlock(stringSize * (sizes.wide.value_or(IsOneOf(type, "CS")) ? sizeof(wchar_t) : sizeof(char)));
            arguments.emplace_back(static_cast<int>(stringSize));
        }
    }

    // Growing the outer vector leaves the heap data of earlier blocks in place, so pointers
    // already handed out stay valid. The '?' filling makes bytes that neither scan wrote compare
    // equal.
    void AddBlock(size_t bytes) { arguments.emplace_back(blocks.emplace_back(bytes, '?').data()); }

    size_t stringSize;
    bool hasLongDouble = false;
    std::vector<Argument> arguments;
    std::vector<std::vector<uint8_t>> blocks;
};

template <typename Char>
void Fuzz(int (*scanString)(const Char*, const Char*, ...), int (*scanFile)(FILE*, const Char*, ...),
          std::string_view format, std::string_view data) {
    const Destinations fromString(format, data.size());
    if (fromString.Arguments().size() > MOST_ARGUMENTS) {
        return;
    }
    const std::vector<Char> exactFormat = ExactText<Char>(format);
    const std::vector<Char> text = ExactText<Char>(data);
    const int result = CallWith<MOST_ARGUMENTS>(scanString, fromString.Arguments(), text.data(), exactFormat.data());
    // An upper bound and not an exact count, because %n has a block but is not counted in the
    // result.
    Require(result >= -1 && result <= std::ssize(fromString.Blocks()));
    if (data.empty()) {
        return;
    }

    std::vector<Char> content = ExactText<Char>(data, false);
    FILE* file = fmemopen(content.data(), content.size() * sizeof(Char), "r");
    const Destinations fromFile(format, data.size());
    const int fileResult = CallWith<MOST_ARGUMENTS>(scanFile, fromFile.Arguments(), file, exactFormat.data());
    std::fclose(file);

    // A file may hold zeros, and may start with a byte-order mark.
    if (data.find('\0') == data.npos && static_cast<unsigned char>(data.front()) <= 0x7F) {
        Require(fileResult == result && (!fromFile.IsComparable() || fromFile.Blocks() == fromString.Blocks()));
    }
}

}  // namespace
}  // namespace tarv::test

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A program starts in the "C" locale, and conversions between multibyte and wide text depend
    // on this category.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const auto [format, data] = tarv::test::SplitFormatAndData(bytes, size);
    tarv::test::Fuzz<char>(sscanf_s, fscanf_s, format, data);
    tarv::test::Fuzz<wchar_t>(swscanf_s, fwscanf_s, format, data);
    return 0;
}
