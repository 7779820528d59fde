// Copies and fills of a few bytes, through a table that has a routine for each count.
#pragma once

#include <cstddef>

namespace tarv::bounds {

constexpr size_t SMALL_COPY_MAX = 64;
constexpr size_t SMALL_FILL_MAX = 32;

// The count is at most SMALL_COPY_MAX and the ranges are disjoint.
void CopySmall(void* dest, const void* src, size_t count);

// The count is at most SMALL_FILL_MAX.
void FillSmall(void* dest, unsigned char value, size_t count);

}  // namespace tarv::bounds
