// The engine behind the sscanf_s family. Any thread. No format may be null.
#pragma once

#include <cstdarg>

#include "bounds/scan_input.h"

namespace tarv::bounds {

constexpr int SCAN_FAILED = -1;

// Return the number of fields assigned, or SCAN_FAILED.
int SecInputS(ScanInput<char>& input, const char* format, va_list arguments);
int SecInputSW(ScanInput<wchar_t>& input, const wchar_t* format, va_list arguments);

// For a buffer that will not be scanned: empty the first destination if it is that of a %s or, when the buffer is
// empty, of a %c or %[.
void SecClearDestBuf(const char* buffer, const char* format, va_list arguments);
void SecClearDestBufW(const wchar_t* buffer, const wchar_t* format, va_list arguments);

}  // namespace tarv::bounds
