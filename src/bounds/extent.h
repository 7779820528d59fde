// Sizes, lengths and overlaps of byte and wide ranges.
#pragma once

#include <string.h>
#include <wchar.h>

#include <cstddef>
#include <cstdint>

#include "tarv/bounds.h"

namespace tarv::bounds {

// The largest size of a destination, in characters.
template <typename Char>
constexpr size_t MaxSize() {
    return size_t{TARV_BOUNDS_MAX_BYTES} / sizeof(Char);
}
static_assert(MaxSize<wchar_t>() == TARV_BOUNDS_MAX_WIDE_CHARS);

template <typename Char>
constexpr bool IsValidSize(size_t size) {
    return size >= 1 && size <= MaxSize<Char>();
}

// The characters before the terminator, looking at no more than limit.
inline size_t LengthUpTo(const char* text, size_t limit) {
    return strnlen(text, limit);
}

inline size_t LengthUpTo(const wchar_t* text, size_t limit) {
    return wcsnlen(text, limit);
}

// Pointers into different objects can only be compared as numbers.
inline uintptr_t Address(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

// Whether two ranges of the same size share a byte. A range does not count as overlapping itself.
inline bool Overlap(const void* first, const void* second, size_t bytes) {
    const uintptr_t a = Address(first);
    const uintptr_t b = Address(second);
    return a != b && (a < b ? b - a : a - b) < bytes;
}

}  // namespace tarv::bounds
