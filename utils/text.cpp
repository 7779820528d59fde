#include "utils/text.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarv {

std::optional<int64_t> ParseHex(std::string_view text) {
    const auto value = HasHexPrefix(text) ? ParseNumber<uint64_t>(text.substr(2), HEXADECIMAL) : std::nullopt;
    return value && std::in_range<int64_t>(*value) ? std::optional<int64_t>(*value) : std::nullopt;
}

std::errc ParseLeadingNumber(std::string_view text, int& value, int base) {
    text.remove_prefix(std::min(text.find_first_not_of(WHITE_SPACE), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (base == HEXADECIMAL && HasHexPrefix(text)) {
        text.remove_prefix(2);
    }
    uint32_t magnitude = 0;
    if (const std::errc error = std::from_chars(text.data(), text.data() + text.size(), magnitude, base).ec;
        error != std::errc()) {
        return error;
    }
    const int64_t number = negative ? -int64_t{magnitude} : int64_t{magnitude};
    if (!std::in_range<int>(number)) {
        return std::errc::result_out_of_range;
    }
    value = static_cast<int>(number);
    return {};
}

std::string ToHex(uint32_t value) {
    char digits[2 * sizeof value];
    return {digits, std::to_chars(digits, std::end(digits), value, HEXADECIMAL).ptr};
}

std::string TakeMallocText(char* text) {
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

}  // namespace tarv
