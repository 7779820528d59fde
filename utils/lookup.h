#pragma once

#include <optional>
#include <utility>

namespace tarv {

// The value of the first row with that key, in a small constexpr table of pairs.
template <typename Key, typename Mapped, size_t ROWS, typename Wanted>
constexpr std::optional<Mapped> Lookup(const std::pair<Key, Mapped> (&table)[ROWS], const Wanted& wanted) {
    for (const auto& [key, value] : table) {
        if (key == wanted) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace tarv
