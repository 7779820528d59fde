/*
 * Copies, moves and fills memory once the size, the pointers and the count have passed their
 * checks. Copy and Fill test these in one condition and leave finding the exact result to the cold
 * DeclineCopy and DeclineFill, which also overwrite the destination where its size and pointer
 * allow it. A Form, fixed at compile time, selects the size limit and the small block path. The
 * wide entry points check in characters, then pass sizes in bytes to memcpy_s or memmove_s.
 */
#include "tarv/bounds.h"

#include <cstring>

#include "bounds/extent.h"
#include "bounds/small_blocks.h"

namespace tarv::bounds {
namespace {

[[gnu::cold]] int Reset(void* dest, size_t bytes, int result) {
    std::memset(dest, 0, bytes);
    return result;
}

int CheckMove(void* dest, size_t destMax, const void* src, size_t count) {
    // The order matters: a reset writes destMax bytes to dest, so the size and then dest must pass
    // before src or count may cause one.
    if (!IsValidSize<char>(destMax)) {
        return TARV_BOUNDS_RANGE;
    }
    if (dest == nullptr) {
        return TARV_BOUNDS_INVALID;
    }
    if (src == nullptr) {
        return Reset(dest, destMax, TARV_BOUNDS_INVALID_RESET);
    }
    if (count > destMax) {
        return Reset(dest, destMax, TARV_BOUNDS_RANGE_RESET);
    }
    return TARV_BOUNDS_OK;
}

// Finds the result of a copy that CanCopy or the size limit turned away. An empty copy ends here too, as a success.
[[gnu::cold]] int DeclineCopy(void* dest, size_t destMax, const void* src, size_t count) {
    if (const int result = CheckMove(dest, destMax, src, count); result != TARV_BOUNDS_OK) {
        return result;
    }
    // With the size, the pointers and the count in order, what is left is an overlap or an empty
    // copy.
    return Overlap(dest, src, count) ? Reset(dest, destMax, TARV_BOUNDS_OVERLAP_RESET) : TARV_BOUNDS_OK;
}

bool CanCopy(const void* dest, size_t destMax, const void* src, size_t count) {
    return count != 0 && count <= destMax && dest != nullptr && src != nullptr && !Overlap(dest, src, count);
}

[[gnu::cold]] int DeclineFill(void* dest, size_t destMax, int c) {
    if (!IsValidSize<char>(destMax)) {
        return TARV_BOUNDS_RANGE;
    }
    if (dest == nullptr) {
        return TARV_BOUNDS_INVALID;
    }
    // Callers rely on this reset using the fill value.
    std::memset(dest, c, destMax);
    // A valid size and a dest that is not null leave a count above destMax as the reason to be
    // here.
    return TARV_BOUNDS_RANGE_RESET;
}

// What sets the plain, Asm and Tc forms apart.
struct Form {
    // When false, a large destMax passes the fast test, but a call declined for another reason
    // still meets IsValidSize.
    bool limitsSize;
    bool usesSmallBlocks;
};
constexpr Form PLAIN_FORM = {.limitsSize = true, .usesSmallBlocks = false};
constexpr Form ASM_FORM = {.limitsSize = true, .usesSmallBlocks = true};
constexpr Form TC_FORM = {.limitsSize = false, .usesSmallBlocks = true};

template <Form F>
int Copy(void* dest, size_t destMax, const void* src, size_t count) {
    if ((F.limitsSize && destMax > MaxSize<char>()) || !CanCopy(dest, destMax, src, count)) {
        return DeclineCopy(dest, destMax, src, count);
    }
    // memcpy must not get overlapping regions, so a copy onto itself ends here, with nothing to
    // do.
    if (dest == src) {
        return TARV_BOUNDS_OK;
    }
    if (F.usesSmallBlocks && count <= SMALL_COPY_MAX) {
        CopySmall(dest, src, count);
    } else {
        std::memcpy(dest, src, count);
    }
    return TARV_BOUNDS_OK;
}

template <Form F>
int Fill(void* dest, size_t destMax, int c, size_t count) {
    if ((F.limitsSize && destMax > MaxSize<char>()) || dest == nullptr || count > destMax) {
        return DeclineFill(dest, destMax, c);
    }
    if (F.usesSmallBlocks && count <= SMALL_FILL_MAX) {
        // The cast matches what memset does with c: 0x141 fills with 0x41 on both paths.
        FillSmall(dest, static_cast<unsigned char>(c), count);
    } else {
        std::memset(dest, c, count);
    }
    return TARV_BOUNDS_OK;
}

// Checks in wide characters first, so that the sizes in bytes cannot wrap around.
template <auto ByteForm>
int InWideChars(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count) {
    // With a 64-bit size_t and a 4-byte wchar_t, a count of 2^62 + 1 would otherwise turn into 4
    // bytes.
    if (!IsValidSize<wchar_t>(destMax)) {
        return TARV_BOUNDS_RANGE;
    }
    if (count > destMax) {
        // A count that is too large wins over a null pointer here, while CheckMove reports the
        // null pointer first.
        return dest == nullptr ? TARV_BOUNDS_RANGE : Reset(dest, destMax * sizeof(wchar_t), TARV_BOUNDS_RANGE_RESET);
    }
    return ByteForm(dest, destMax * sizeof(wchar_t), src, count * sizeof(wchar_t));
}

}  // namespace

extern "C" {

int memcpy_s(void* dest, size_t destMax, const void* src, size_t count) {
    return Copy<PLAIN_FORM>(dest, destMax, src, count);
}

int memcpy_sOptAsm(void* dest, size_t destMax, const void* src, size_t count) {
    return Copy<ASM_FORM>(dest, destMax, src, count);
}

int memcpy_sOptTc(void* dest, size_t destMax, const void* src, size_t count) {
    return Copy<TC_FORM>(dest, destMax, src, count);
}

int memmove_s(void* dest, size_t destMax, const void* src, size_t count) {
    // An overlap is allowed, so CheckMove alone decides, and has already reset dest where its
    // result says so.
    const int result = CheckMove(dest, destMax, src, count);
    if (result == TARV_BOUNDS_OK && dest != src) {
        std::memmove(dest, src, count);
    }
    return result;
}

int memset_s(void* dest, size_t destMax, int c, size_t count) {
    return Fill<PLAIN_FORM>(dest, destMax, c, count);
}

int memset_sOptAsm(void* dest, size_t destMax, int c, size_t count) {
    return Fill<ASM_FORM>(dest, destMax, c, count);
}

int memset_sOptTc(void* dest, size_t destMax, int c, size_t count) {
    return Fill<TC_FORM>(dest, destMax, c, count);
}

int wmemcpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count) {
    return InWideChars<memcpy_s>(dest, destMax, src, count);
}

int wmemmove_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count) {
    return InWideChars<memmove_s>(dest, destMax, src, count);
}

}  // extern "C"

}  // namespace tarv::bounds
