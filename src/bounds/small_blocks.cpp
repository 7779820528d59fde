/*
 * Each copy or fill is done by a routine compiled for exactly one byte count, found by using the
 * count as an index into a constexpr table of function pointers. A copy takes the aligned table
 * only when both pointers allow it; a fill looks at its one pointer and then at the value. The
 * count is not checked here, so the caller has to keep to the maximum in the header, or the index
 * runs off the table. No state is kept between calls.
 */
#include "bounds/small_blocks.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "bounds/extent.h"

namespace tarv::bounds {
namespace {

using Byte = unsigned char;

constexpr size_t BLOCK_ALIGNMENT = 8;

bool IsAligned(const void* pointer) {
    return Address(pointer) % BLOCK_ALIGNMENT == 0;
}

// The compiler turns a memcpy or memset of a constant size into a few loads and stores.
struct BlockCopy {
    template <size_t Count>
    static void Run(Byte* dest, const Byte* src) {
        // The alignment is a promise to the compiler, not a test, so this may run only after
        // CopySmall has found both pointers aligned.
        std::memcpy(std::assume_aligned<BLOCK_ALIGNMENT>(dest), std::assume_aligned<BLOCK_ALIGNMENT>(src), Count);
    }
};

struct BlockFill {
    template <size_t Count>
    static void Run(Byte* dest, Byte value) {
        if constexpr (Count > 0) {
            std::memset(std::assume_aligned<BLOCK_ALIGNMENT>(dest), value, Count);
        }
    }
};

// Saves spreading the value over a register.
template <Byte Value>
struct ConstantBlockFill {
    template <size_t Count>
    static void Run(Byte* dest) {
        BlockFill::Run<Count>(dest, Value);
    }
};

struct ByteCopy {
    template <size_t Count>
    static void Run([[maybe_unused]] Byte* __restrict dest, [[maybe_unused]] const Byte* __restrict src) {
        // The fold expands to one assignment per index: for a Count of 3 it writes dest[0],
        // dest[1] and dest[2]. For 0 it expands to nothing, which leaves the parameters unused.
        [&]<size_t... Index>(std::index_sequence<Index...>) {
            ((dest[Index] = src[Index]), ...);
        }
        (std::make_index_sequence<Count>());
    }
};

struct ByteFill {
    template <size_t Count>
    static void Run([[maybe_unused]] Byte* dest, [[maybe_unused]] Byte value) {
        [&]<size_t... Index>(std::index_sequence<Index...>) {
            ((dest[Index] = value), ...);
        }
        (std::make_index_sequence<Count>());
    }
};

// Entry n runs the operation on n bytes.
template <typename Operation, size_t... Count>
constexpr auto JumpTable(std::index_sequence<Count...>) {
    return std::array{&Operation::template Run<Count>...};
}

// One more than the maximum, because 0 and 64 are both valid counts: 65 entries.
constexpr auto COPY_COUNTS = std::make_index_sequence<SMALL_COPY_MAX + 1>();
constexpr auto BLOCK_COPIES = JumpTable<BlockCopy>(COPY_COUNTS);
constexpr auto BYTE_COPIES = JumpTable<ByteCopy>(COPY_COUNTS);

constexpr Byte ALL_ONES = 0xFF;
constexpr auto FILL_COUNTS = std::make_index_sequence<SMALL_FILL_MAX + 1>();
constexpr auto ZERO_FILLS = JumpTable<ConstantBlockFill<0>>(FILL_COUNTS);
constexpr auto ALL_ONES_FILLS = JumpTable<ConstantBlockFill<ALL_ONES>>(FILL_COUNTS);
constexpr auto PATTERN_FILLS = JumpTable<BlockFill>(FILL_COUNTS);
constexpr auto BYTE_FILLS = JumpTable<ByteFill>(FILL_COUNTS);

}  // namespace

void CopySmall(void* dest, const void* src, size_t count) {
    // One misaligned pointer is enough for the byte table: with dest at 0x1000 and src at 0x1004,
    // the source leaves a remainder of 4.
    const auto& copies = IsAligned(dest) && IsAligned(src) ? BLOCK_COPIES : BYTE_COPIES;
    copies[count](static_cast<Byte*>(dest), static_cast<const Byte*>(src));
}

void FillSmall(void* dest, unsigned char value, size_t count) {
    Byte* bytes = static_cast<Byte*>(dest);
    // This test comes first because the three tables below all assume an aligned destination.
    if (!IsAligned(dest)) {
        BYTE_FILLS[count](bytes, value);
    } else if (value == 0) {
        ZERO_FILLS[count](bytes);
    } else if (value == ALL_ONES) {
        ALL_ONES_FILLS[count](bytes);
    } else {
        PATTERN_FILLS[count](bytes, value);
    }
}

}  // namespace tarv::bounds
