// What the fuzzers of the formatting and scanning functions share. Their input is a format, a line feed and data.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tarv::test {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

inline std::pair<std::string_view, std::string_view> SplitFormatAndData(const uint8_t* bytes, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::string_view line = input.substr(0, input.find('\n'));
    input.remove_prefix(std::min(line.size() + 1, size));
    return {line.substr(0, line.find('\0')), input};
}

// A heap block of exactly the text's size. As wide characters, the bytes above 0x7F spread over all 32 bits.
template <typename Char>
std::vector<Char> ExactText(std::string_view text, bool terminated = true) {
    constexpr std::array<uint32_t, 8> PLANES = {0x80, 0x100, 0x2000, 0xD800, 0xFF80, 0x10000, 0x7FFFFF80, 0xFFFFFF80};
    std::vector<Char> result(text.size() + (terminated ? 1 : 0));
    std::transform(text.begin(), text.end(), result.begin(), [&](unsigned char byte) {
        const bool spread = std::is_same_v<Char, wchar_t> && byte > 0x7F;
        return static_cast<Char>(spread ? PLANES[byte % PLANES.size()] | (byte & 0x7FU) : byte);
    });
    return result;
}

// Removes the prefix if the text starts with it.
inline bool Take(std::string_view& text, std::string_view prefix) {
    const bool found = text.starts_with(prefix);
    text.remove_prefix(found ? prefix.size() : 0);
    return found;
}

inline bool IsOneOf(char character, std::string_view set) {
    return set.find(character) != set.npos;
}

// Calls a variadic function with up to Most further arguments whose types are only known at run time.
template <size_t Most, typename Function, typename Variant, typename... Passed>
int CallWith(Function function, std::span<const Variant> rest, Passed... passed) {
    if constexpr (Most > 0) {
        if (!rest.empty()) {
            return std::visit([&](auto next) { return CallWith<Most - 1>(function, rest.subspan(1), passed..., next); },
                              rest.front());
        }
    }
    Require(rest.empty());
    return function(passed...);
}

}  // namespace tarv::test
