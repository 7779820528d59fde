/*
 * Connects the scanf_s family to the scan engine by choosing where the characters come from. A
 * string is measured first and then read through a StringInput; a file is locked and read through
 * a BlockInput or a StreamInput, depending on whether it has a position. The variadic functions
 * forward to their va_list forms, and the stdin forms to the file forms. gets_s stands apart and
 * reads its line with fgets.
 */
#include "tarv/bounds.h"

#include <cstdio>
#include <cstring>

#include "bounds/extent.h"
#include "bounds/scan_engine.h"
#include "bounds/scan_input.h"

namespace tarv::bounds {
namespace {

template <auto Engine, auto ClearFirstDestination, typename Char>
int ScanString(const Char* buffer, const Char* format, va_list arguments) {
    if (buffer == nullptr || format == nullptr) {
        return SCAN_FAILED;
    }
    // Measuring stops one past the limit, so a huge buffer is not read to its end and still shows
    // as too long.
    const size_t length = LengthUpTo(buffer, MaxSize<Char>() + 1);
    if (!IsValidSize<Char>(length)) {
        ClearFirstDestination(buffer, format, arguments);
        return SCAN_FAILED;
    }
    StringInput<Char> input({buffer, length});
    return Engine(input, format, arguments);
}

template <auto Engine, typename Char>
int ScanLockedFile(FILE* file, const Char* format, va_list arguments) {
    // ftell gives -1 for a stream without a position, such as a pipe. stdin is treated the same
    // way without being asked.
    const long position = file == stdin ? -1 : std::ftell(file);
    if (position < 0) {
        StreamInput<Char> input(file);
        return Engine(input, format, arguments);
    }
    BlockInput<Char> input(file, position);
    return Engine(input, format, arguments);
}

template <auto Engine, typename Char>
int ScanFile(FILE* file, const Char* format, va_list arguments) {
    if (file == nullptr || format == nullptr) {
        return SCAN_FAILED;
    }
    // No other thread may read between a look ahead and the step back.
    flockfile(file);
    // The input object is local to ScanLockedFile, so it is gone before the lock is released. The
    // lock can be taken again by the same thread, so stdio calls inside do not block.
    const int result = ScanLockedFile<Engine>(file, format, arguments);
    funlockfile(file);
    return result;
}

}  // namespace

extern "C" {

int vsscanf_s(const char* buffer, const char* format, va_list arguments) {
    return ScanString<SecInputS, SecClearDestBuf>(buffer, format, arguments);
}

int vswscanf_s(const wchar_t* buffer, const wchar_t* format, va_list arguments) {
    return ScanString<SecInputSW, SecClearDestBufW>(buffer, format, arguments);
}

int vfscanf_s(FILE* stream, const char* format, va_list arguments) {
    return ScanFile<SecInputS>(stream, format, arguments);
}

int vfwscanf_s(FILE* stream, const wchar_t* format, va_list arguments) {
    return ScanFile<SecInputSW>(stream, format, arguments);
}

int vscanf_s(const char* format, va_list arguments) {
    return vfscanf_s(stdin, format, arguments);
}

int vwscanf_s(const wchar_t* format, va_list arguments) {
    return vfwscanf_s(stdin, format, arguments);
}

// A %c, %s or %[ takes two arguments, the pointer and then an unsigned size in characters: "ab"
// read by %s needs a size of 3.
int sscanf_s(const char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vsscanf_s(buffer, format, arguments);
    va_end(arguments);
    return result;
}

int swscanf_s(const wchar_t* buffer, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vswscanf_s(buffer, format, arguments);
    va_end(arguments);
    return result;
}

int fscanf_s(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vfscanf_s(stream, format, arguments);
    va_end(arguments);
    return result;
}

int fwscanf_s(FILE* stream, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vfwscanf_s(stream, format, arguments);
    va_end(arguments);
    return result;
}

int scanf_s(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vscanf_s(format, arguments);
    va_end(arguments);
    return result;
}

int wscanf_s(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vwscanf_s(format, arguments);
    va_end(arguments);
    return result;
}

char* gets_s(char* buffer, size_t size) {
    // The size must be checked before the cast to int. fgets stores at most size - 1 characters
    // and leaves the rest of a longer line on stdin.
    if (buffer == nullptr || !IsValidSize<char>(size) || std::fgets(buffer, static_cast<int>(size), stdin) == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(buffer);
    // Strips the whole run of line ends: "ab\r\n" becomes "ab", and a blank line becomes an empty
    // string.
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) {
        buffer[--length] = 0;
    }
    return buffer;
}

}  // extern "C"

}  // namespace tarv::bounds
