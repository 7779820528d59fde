// Numbers to and from text. A number that does not fit its type is no number.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tarv {

constexpr int OCTAL = 8;
constexpr int DECIMAL = 10;
constexpr int HEXADECIMAL = 16;
constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";

constexpr bool HasHexPrefix(std::string_view text) {
    return text.starts_with("0x") || text.starts_with("0X");
}

// The whole text: digits, after a minus sign where T has one.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base = DECIMAL) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// The whole text: 0x and hexadecimal digits.
std::optional<int64_t> ParseHex(std::string_view text);

// The number that a text starts with, after any white space, a sign and, in base 16, a 0x. What follows is ignored.
// Answers invalid_argument or result_out_of_range, and leaves `value` alone, when there is none.
std::errc ParseLeadingNumber(std::string_view text, int& value, int base = DECIMAL);

// Lower case, without a prefix.
std::string ToHex(uint32_t value);

constexpr const char* BoolText(bool value) {
    return value ? "true" : "false";
}

// `toText` of every item, with `separator` between them.
template <typename Items, typename ToText>
std::string Join(const Items& items, std::string_view separator, ToText toText) {
    std::string joined;
    std::string_view before;
    for (const auto& item : items) {
        joined.append(before).append(toText(item));
        before = separator;
    }
    return joined;
}

template <typename Texts>
std::string Join(const Texts& texts, std::string_view separator) {
    return Join(texts, separator, [](std::string_view text) { return text; });
}

// Copies and frees a text that a plug-in made with malloc. Null gives an empty text.
std::string TakeMallocText(char* text);

}  // namespace tarv
