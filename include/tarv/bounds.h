// Bounded memory, string, formatting and scanning functions. Each takes the size of its destination, in characters
// of the destination's type, and never writes past it. Failures are results: nothing is logged and no handler runs.
// Any thread. Valid as C and as C++.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of the memory and string functions. The arguments are checked in the order of the failures below.
enum {
    TARV_BOUNDS_OK = 0,
    TARV_BOUNDS_RANGE = 34,           // destMax is out of range; the destination is untouched
    TARV_BOUNDS_INVALID = 22,         // dest is null
    TARV_BOUNDS_INVALID_RESET = 150,  // src is null, or the string to append to has no terminator
    TARV_BOUNDS_RANGE_RESET = 162,    // the data does not fit
    TARV_BOUNDS_OVERLAP_RESET = 182,  // source and destination overlap

    TARV_BOUNDS_RESET_BIT = 128  // set in every result after which the destination was reset
};

// A destination size is valid from 1 up to these.
enum { TARV_BOUNDS_MAX_BYTES = 0x7FFFFFFF, TARV_BOUNDS_MAX_WIDE_CHARS = 0x1FFFFFFF };

// Memory. A reset zeroes all of the destination. A copy onto itself succeeds; only the moves allow other overlaps.
int memcpy_s(void* dest, size_t destMax, const void* src, size_t count);
int memmove_s(void* dest, size_t destMax, const void* src, size_t count);

// These check the count before the pointers: too large a count with a null dest is TARV_BOUNDS_RANGE.
int wmemcpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);
int wmemmove_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);

// A count that does not fit fills all of the destination with c, not with zero.
// Accepts a destMax of 0 when count is 0 too.
int memset_s(void* dest, size_t destMax, int c, size_t count);

// As memcpy_s and memset_s, without a call of the C library for copies up to 64 bytes and fills up to 32. The Tc forms
// accept a destMax above the limit when nothing else is wrong and, for the copy, count is not 0.
int memcpy_sOptAsm(void* dest, size_t destMax, const void* src, size_t count);
int memcpy_sOptTc(void* dest, size_t destMax, const void* src, size_t count);
int memset_sOptAsm(void* dest, size_t destMax, int c, size_t count);
int memset_sOptTc(void* dest, size_t destMax, int c, size_t count);

// Strings. A reset leaves the empty string and clears nothing after it. The n forms take at most count characters of
// src and terminate the result; a count above the size limit is TARV_BOUNDS_RANGE_RESET.
int strcpy_s(char* dest, size_t destMax, const char* src);
int strncpy_s(char* dest, size_t destMax, const char* src, size_t count);
int wcscpy_s(wchar_t* dest, size_t destMax, const wchar_t* src);

// Unlike strncpy_s, does not cut the string at count when dest equals src.
int wcsncpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);

// These test for overlap before they test the length. Appending a string to itself is TARV_BOUNDS_RANGE_RESET.
int strcat_s(char* dest, size_t destMax, const char* src);
int strncat_s(char* dest, size_t destMax, const char* src, size_t count);
int wcscat_s(wchar_t* dest, size_t destMax, const wchar_t* src);
int wcsncat_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);

// The checks and resets of strcpy_s and strncpy_s, without the overlap test and without the copy.
int strcpy_error(char* dest, size_t destMax, const char* src);
int strncpy_error(char* dest, size_t destMax, const char* src, size_t count);

// Return the next token, terminated in place, or null. A null token continues from *context.
char* strtok_s(char* token, const char* delimiters, char** context);
wchar_t* wcstok_s(wchar_t* token, const wchar_t* delimiters, wchar_t** context);

// Formatting. Formats are those of printf without %n, %a and numbered arguments, and with the further sizes I, I32,
// I64, q, Z and w. The result is the length of the text, or -1 and an empty destination after an error or when the
// text does not fit.
int sprintf_s(char* dest, size_t destMax, const char* format, ...);
int vsprintf_s(char* dest, size_t destMax, const char* format, va_list arguments);

// In a wide format %c and %ls take wide arguments, %hc and %s narrow ones.
int swprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, ...);
int vswprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, va_list arguments);

// With a count below destMax, a longer text is cut at count characters and kept, and the result is -1.
int snprintf_s(char* dest, size_t destMax, size_t count, const char* format, ...);
int vsnprintf_s(char* dest, size_t destMax, size_t count, const char* format, va_list arguments);

// A text that does not fit is cut and kept, and the result is destMax - 1.
int snprintf_truncated_s(char* dest, size_t destMax, const char* format, ...);
int vsnprintf_truncated_s(char* dest, size_t destMax, const char* format, va_list arguments);

// Scanning. Formats are those of scanf, with decimal floats only. The destination of each %c, %s and %[ is followed by
// its size, an int; a field that does not fit empties the destination and ends the scan. The result is the number of
// fields assigned, or -1 for a null argument, a bad format or an input that ends before the first conversion.
int sscanf_s(const char* buffer, const char* format, ...);
int vsscanf_s(const char* buffer, const char* format, va_list arguments);
int swscanf_s(const wchar_t* buffer, const wchar_t* format, ...);
int vswscanf_s(const wchar_t* buffer, const wchar_t* format, va_list arguments);

// A byte-order mark at the start of a file that can seek is skipped. The wide forms read such a file as raw wchar_t
// values; they read pipes and the standard input with fgetwc. Test the result, not feof: on a file that can seek,
// each call ends with a seek, which clears the end-of-file flag.
int fscanf_s(FILE* stream, const char* format, ...);
int vfscanf_s(FILE* stream, const char* format, va_list arguments);
int fwscanf_s(FILE* stream, const wchar_t* format, ...);
int vfwscanf_s(FILE* stream, const wchar_t* format, va_list arguments);
int scanf_s(const char* format, ...);
int vscanf_s(const char* format, va_list arguments);
int wscanf_s(const wchar_t* format, ...);
int vwscanf_s(const wchar_t* format, va_list arguments);

// Reads a line of the standard input, without its line end. The rest of a line that does not fit stays in the input.
// Returns buffer, or null for a bad argument and at the end of the input.
char* gets_s(char* buffer, size_t size);

// Returns the version of these functions as a text, and stores it as a number unless verNumber is null.
const char* GetQzSentraVersion(unsigned short* verNumber);

#ifdef __cplusplus
}
#endif
