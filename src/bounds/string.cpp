/*
 * Copies and appends check their arguments, measure the strings and look for overlap before they
 * write, so a failed call leaves the destination either untouched or holding an empty string. The
 * result codes ending in _RESET tell that it was emptied. The narrow and wide functions share
 * templates that count in characters and convert to bytes only for overlap tests and memory
 * copies. The tokenizer keeps its position in the caller's context, so nothing here holds state
 * between calls.
 */
#include "tarv/bounds.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "bounds/extent.h"
#include "bounds/small_blocks.h"

namespace tarv::bounds {
namespace {

// Terminator included.
constexpr size_t SMALL_STRING_MAX = 32;
// CopySmall indexes its table with the byte count unchecked, so the threshold must not exceed the
// last entry.
static_assert(SMALL_STRING_MAX <= SMALL_COPY_MAX);

// The forms without a count act as if given the largest: no destination has room for that many and a terminator.
template <typename Char>
constexpr size_t WHOLE_STRING = MaxSize<Char>();

template <typename Char>
int Reset(Char* dest, int result) {
    dest[0] = 0;
    return result;
}

// The order matters: Reset writes to dest[0], so the size and the pointer must both have passed
// before a later failure may empty the destination.
template <typename Char>
int CheckArguments(Char* dest, size_t destMax, const Char* src, size_t count) {
    if (!IsValidSize<Char>(destMax)) {
        return TARV_BOUNDS_RANGE;
    }
    if (dest == nullptr) {
        return TARV_BOUNDS_INVALID;
    }
    if (src == nullptr) {
        return Reset(dest, TARV_BOUNDS_INVALID_RESET);
    }
    if (count > MaxSize<Char>()) {
        return Reset(dest, TARV_BOUNDS_RANGE_RESET);
    }
    return TARV_BOUNDS_OK;
}

// The outcome of a copy's checks, overlap aside.
struct CopyPlan {
    int result;
    bool finished = true;  // nothing is left to write
    size_t length = 0;     // without the terminator
};

template <typename Char>
CopyPlan PlanCopy(Char* dest, size_t destMax, const Char* src, size_t count) {
    if (const int result = CheckArguments(dest, destMax, src, count); result != TARV_BOUNDS_OK) {
        return {result};
    }
    // Copying no characters succeeds and leaves an empty string, without reading src.
    if (count == 0) {
        return {Reset(dest, TARV_BOUNDS_OK)};
    }
    // The scan needs to go no further than destMax, since a length equal to it leaves no room for
    // the terminator. With a destMax of 4, "abcd" gives 4 and fails, while the same source with a
    // count of 3 gives 3 and fits.
    const size_t length = LengthUpTo(src, std::min(count, destMax));
    if (length == destMax) {
        return {Reset(dest, TARV_BOUNDS_RANGE_RESET)};
    }
    return {.result = TARV_BOUNDS_OK, .finished = false, .length = length};
}

template <typename Char>
void WriteTerminated(Char* dest, const Char* src, size_t length) {
    std::memcpy(dest, src, length * sizeof(Char));
    dest[length] = 0;
}

template <typename Char>
int CopyWhole(Char* dest, size_t destMax, const Char* src) {
    const CopyPlan plan = PlanCopy(dest, destMax, src, WHOLE_STRING<Char>);
    // A string copied onto itself is already in place, but one that is too long for destMax has
    // been emptied by PlanCopy before this point.
    if (plan.finished || dest == src) {
        return plan.result;
    }
    // The source's own terminator is copied too. It is known to be there, because the scan ended
    // before destMax.
    const size_t bytes = (plan.length + 1) * sizeof(Char);
    if (Overlap(dest, src, bytes)) {
        return Reset(dest, TARV_BOUNDS_OVERLAP_RESET);
    }
    // The overlap test above has established the disjoint ranges that CopySmall requires. A narrow
    // string of 31 characters makes 32 bytes and is the longest to go this way.
    if (std::is_same_v<Char, char> && bytes <= SMALL_STRING_MAX) {
        CopySmall(dest, src, bytes);
    } else {
        std::memcpy(dest, src, bytes);
    }
    return TARV_BOUNDS_OK;
}

template <typename Char>
int CopyCounted(Char* dest, size_t destMax, const Char* src, size_t count) {
    const CopyPlan plan = PlanCopy(dest, destMax, src, count);
    if (plan.finished) {
        return plan.result;
    }
    if (dest == src) {
        // Callers rely on the wide form leaving its string uncut.
        if constexpr (std::is_same_v<Char, char>) {
            dest[plan.length] = 0;
        }
        return TARV_BOUNDS_OK;
    }
    if (Overlap(dest, src, (plan.length + 1) * sizeof(Char))) {
        return Reset(dest, TARV_BOUNDS_OVERLAP_RESET);
    }
    // The count may have cut the source short, so the character after the copied ones need not be
    // a terminator and one is written separately.
    WriteTerminated(dest, src, plan.length);
    return TARV_BOUNDS_OK;
}

// Appends length characters of src to the used characters of dest.
template <typename Char>
int AppendMeasured(Char* dest, size_t destMax, size_t used, const Char* src, size_t length) {
    // No terminator was found within destMax. Such a destination can take nothing, and its error
    // differs from that of a full one.
    const bool unterminated = used == destMax;
    // Only the range that starts first can run into the other. If dest is first, that is its old
    // text plus the new; if src is first, it is just the characters read. With 3 used and 2 to
    // add, dest reaches over 6 characters, so a source starting at dest + 5 overlaps and one at
    // dest + 6 does not.
    const size_t leadingLength = Address(dest) < Address(src) ? used + length : length;
    if (Overlap(dest, src, (leadingLength + 1) * sizeof(Char))) {
        // The extra terminator makes a source right behind an unterminated buffer look like an
        // overlap. With a destMax of 8 and src at dest + 8 the two share nothing, so the missing
        // terminator is reported instead.
        const bool onlyUnterminated = unterminated && Address(dest + used) <= Address(src);
        return Reset(dest, onlyUnterminated ? TARV_BOUNDS_INVALID_RESET : TARV_BOUNDS_OVERLAP_RESET);
    }
    // The sum must stay below destMax to leave room for the terminator: with a destMax of 6, "abc"
    // takes "de" but not "def". An unterminated destination has used equal to destMax, so it ends
    // here even when nothing is to be added.
    if (dest == src || used + length >= destMax) {
        return Reset(dest, unterminated ? TARV_BOUNDS_INVALID_RESET : TARV_BOUNDS_RANGE_RESET);
    }
    WriteTerminated(dest + used, src, length);
    return TARV_BOUNDS_OK;
}

template <typename Char>
int AppendWhole(Char* dest, size_t destMax, const Char* src) {
    if (const int result = CheckArguments(dest, destMax, src, WHOLE_STRING<Char>); result != TARV_BOUNDS_OK) {
        return result;
    }
    const size_t used = LengthUpTo(dest, destMax);
    // The source is scanned only as far as the room left. A length equal to that room already
    // means that it does not fit.
    return AppendMeasured(dest, destMax, used, src, LengthUpTo(src, destMax - used));
}

template <typename Char>
int AppendCounted(Char* dest, size_t destMax, const Char* src, size_t count) {
    if (const int result = CheckArguments(dest, destMax, src, count); result != TARV_BOUNDS_OK) {
        return result;
    }
    // Here the scan is limited by count and not by the room left, so src must be readable up to
    // its terminator or for count characters.
    return AppendMeasured(dest, destMax, LengthUpTo(dest, destMax), src, LengthUpTo(src, count));
}

// Cuts the text in place, so it must be writable. For "a,b" with the delimiter "," the first call
// returns "a" and leaves the context at "b"; the second returns "b" and leaves it at the
// terminator; the third returns null.
template <typename Char>
Char* NextToken(Char* text, const Char* delimiters, Char** context) {
    if (delimiters == nullptr || context == nullptr) {
        return nullptr;
    }
    Char* token = text != nullptr ? text : *context;
    if (token == nullptr) {
        return nullptr;
    }
    const std::basic_string_view<Char> set = delimiters;
    const auto isDelimiter = [set](Char c) { return set.find(c) != set.npos; };
    // The terminator is not part of the set, so this loop cannot run past the end of the text.
    while (isDelimiter(*token)) {
        ++token;
    }
    Char* end = token;
    while (*end != 0 && !isDelimiter(*end)) {
        ++end;
    }
    // Steps past a delimiter but never past the terminator, so that a later call finds an empty
    // rest and not the memory behind it.
    if (*end != 0) {
        *end++ = 0;
    }
    *context = end;
    // The two are equal only when nothing but delimiters was left.
    return end != token ? token : nullptr;
}

}  // namespace

extern "C" {

int strcpy_s(char* dest, size_t destMax, const char* src) {
    return CopyWhole(dest, destMax, src);
}

int strncpy_s(char* dest, size_t destMax, const char* src, size_t count) {
    return CopyCounted(dest, destMax, src, count);
}

int strcat_s(char* dest, size_t destMax, const char* src) {
    return AppendWhole(dest, destMax, src);
}

int strncat_s(char* dest, size_t destMax, const char* src, size_t count) {
    return AppendCounted(dest, destMax, src, count);
}

char* strtok_s(char* token, const char* delimiters, char** context) {
    return NextToken(token, delimiters, context);
}

int wcscpy_s(wchar_t* dest, size_t destMax, const wchar_t* src) {
    return CopyWhole(dest, destMax, src);
}

int wcsncpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count) {
    return CopyCounted(dest, destMax, src, count);
}

int wcscat_s(wchar_t* dest, size_t destMax, const wchar_t* src) {
    return AppendWhole(dest, destMax, src);
}

int wcsncat_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count) {
    return AppendCounted(dest, destMax, src, count);
}

wchar_t* wcstok_s(wchar_t* token, const wchar_t* delimiters, wchar_t** context) {
    return NextToken(token, delimiters, context);
}

// Runs the checks of the copy without copying, but still empties dest on the failures that reset
// it. Overlap is not looked at.
int strcpy_error(char* dest, size_t destMax, const char* src) {
    return PlanCopy(dest, destMax, src, WHOLE_STRING<char>).result;
}

// A count of 0 also empties dest, although the result is TARV_BOUNDS_OK.
int strncpy_error(char* dest, size_t destMax, const char* src, size_t count) {
    return PlanCopy(dest, destMax, src, count).result;
}

}  // extern "C"

}  // namespace tarv::bounds
