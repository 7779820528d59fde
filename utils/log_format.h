// The compile-time half of the log macros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarv::logging {

// "Class::Method" or "Function", from the compiler's signature of it or of a lambda inside it.
constexpr std::string_view CutFunctionName(std::string_view signature) {
    constexpr std::string_view NAMESPACES[] = {"tarv::", "{anonymous}::", "(anonymous namespace)::"};
    size_t begin = 0;
    int angleDepth = 0;
    for (size_t at = 0; at < signature.size(); ++at) {
        for (const std::string_view scope : NAMESPACES) {
            if (angleDepth == 0 && signature.substr(at).starts_with(scope)) {
                begin = at += scope.size();
            }
        }
        const char next = signature[at];
        angleDepth += static_cast<int>(next == '<') - static_cast<int>(next == '>');
        if (angleDepth == 0 && next == '(') {
            return signature.substr(begin, at - begin);
        }
        if (angleDepth == 0 && (next == ' ' || next == '*' || next == '&')) {
            begin = at + 1;
        }
    }
    return signature;
}

template <size_t LENGTH>
constexpr std::array<char, LENGTH + 1> Terminated(std::string_view text) {
    std::array<char, LENGTH + 1> result{};
    text.copy(result.data(), LENGTH);
    return result;
}

enum class Kind { NONE, INT, LONG, TEXT };

template <typename T>
constexpr Kind KindOf() {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return sizeof(T) <= sizeof(int) ? Kind::INT : Kind::LONG;
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*> || std::is_same_v<T, std::string>) {
        return Kind::TEXT;
    } else {
        return Kind::NONE;
    }
}

// Takes the conversion that follows a percent sign off the format. NONE for one that the log does not support.
constexpr Kind TakeConversion(std::string_view& format) {
    constexpr std::string_view MARK = "{public}";
    if (format.starts_with(MARK)) {
        format.remove_prefix(MARK.size());
    }
    const size_t size = format.find_first_not_of("#0123456789");
    const size_t type = format.find_first_not_of("lz", size);
    if (type == std::string_view::npos) {
        return Kind::NONE;
    }
    const char letter = format[type];
    format.remove_prefix(type + 1);
    if (letter == 'd' || letter == 'u' || letter == 'x') {
        return type == size ? Kind::INT : Kind::LONG;
    }
    return letter == 's' && type == size ? Kind::TEXT : Kind::NONE;
}

template <typename... Args>
struct Arguments {
    static constexpr bool Suit(std::string_view format) {
        for (const Kind kind : std::array<Kind, sizeof...(Args)>{KindOf<Args>()...}) {
            const size_t percent = format.find('%');
            if (percent == std::string_view::npos || kind == Kind::NONE) {
                return false;
            }
            format.remove_prefix(percent + 1);
            if (TakeConversion(format) != kind) {
                return false;
            }
        }
        return format.find('%') == std::string_view::npos;
    }
};

template <typename... Args>
Arguments<std::decay_t<const Args>...> ArgumentsOf(const Args&...);

// An argument as a C variadic function takes it.
template <typename T>
auto Plain(const T& argument) {
    if constexpr (std::is_same_v<T, std::string>) {
        return argument.c_str();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(argument);
    } else {
        return argument;
    }
}

}  // namespace tarv::logging
