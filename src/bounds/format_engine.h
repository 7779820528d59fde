// The engine behind the sprintf_s family. Any thread.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace tarv::bounds {

constexpr int FORMAT_FAILED = -1;  // a bad format or argument; the destination is empty
constexpr int FORMAT_CUT = -2;     // the destination holds the first size - 1 characters

// Return the length of the text or one of the results above, and always terminate dest. The pointers are not null and
// size is a valid destination size.
int SecVsnprintfImpl(char* dest, size_t size, const char* format, va_list arguments);
int SecVswprintfImpl(wchar_t* dest, size_t size, const wchar_t* format, va_list arguments);

}  // namespace tarv::bounds
