#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace tarv {

// A buffer of the host's.
struct RawBuf {
    void* data;
    size_t size;  // bytes
};

// One period. The first buffer is processed in place; a capture period may add the echo reference, which is only read.
using RawBufs = std::span<const RawBuf>;

inline bool HasAudio(RawBufs period) {
    return !period.empty() &&
           std::ranges::all_of(period, [](const RawBuf& raw) { return raw.data != nullptr && raw.size != 0; });
}

}  // namespace tarv
