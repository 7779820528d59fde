// What the formatting and scanning engines both need to know about characters.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tarv::bounds {

// The value of a byte or wide character. It is never negative, whether or not the character type is signed.
using Code = int64_t;

template <typename Char>
constexpr Code CodeOf(Char character) {
    return static_cast<std::make_unsigned_t<Char>>(character);
}

constexpr Code ASCII_SIZE = 128;

constexpr bool IsDigit(Code code) {
    return code >= '0' && code <= '9';
}

// Extends a width or precision by one decimal digit. False when the number grows too large.
constexpr bool AppendDigit(int& number, Code digit) {
    constexpr int LARGEST_TO_EXTEND = 21474836;
    if (number > LARGEST_TO_EXTEND) {
        return false;
    }
    number = number * 10 + static_cast<int>(digit - '0');
    return true;
}

// Steps over the expected ASCII text if the format continues with it.
template <typename Char>
constexpr bool Skip(const Char*& format, std::string_view expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (CodeOf(format[i]) != CodeOf(expected[i])) {
            return false;
        }
    }
    format += expected.size();
    return true;
}

// One wide character in the locale's encoding.
struct Multibyte {
    std::array<char, MB_LEN_MAX> bytes;
    size_t length;

    std::string_view View() const { return {bytes.data(), length}; }
};

// What mbrtowc and wcrtomb answer in place of a length. They stand in for mbtowc and wctomb, whose hidden state all
// threads share.
constexpr size_t INVALID_SEQUENCE = static_cast<size_t>(-1);
constexpr size_t INCOMPLETE_SEQUENCE = static_cast<size_t>(-2);

inline std::optional<Multibyte> ToMultibyte(wchar_t character) {
    Multibyte result{};
    std::mbstate_t state{};
    result.length = std::wcrtomb(result.bytes.data(), character, &state);
    return result.length != INVALID_SEQUENCE ? std::optional(result) : std::nullopt;
}

// Decodes the first character of bytes. Returns how many bytes it took, or one of the two answers above.
inline size_t FromMultibyte(std::string_view bytes, wchar_t& character) {
    std::mbstate_t state{};
    const size_t length = std::mbrtowc(&character, bytes.data(), bytes.size(), &state);
    return length == 0 ? 1 : length;
}

}  // namespace tarv::bounds
