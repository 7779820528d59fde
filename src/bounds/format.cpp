#include "tarv/bounds.h"

#include "bounds/extent.h"
#include "bounds/format_engine.h"

namespace tarv::bounds {
namespace {

constexpr int FAILED = -1;
constexpr size_t MAX_COUNT = MaxSize<char>() - 1;
constexpr const char* VERSION_TEXT = "1.1.16";
constexpr unsigned short VERSION_NUMBER = 0x0510;

template <typename Char>
bool IsUsable(const Char* dest, size_t destMax) {
    return dest != nullptr && IsValidSize<Char>(destMax);
}

template <typename Char>
int Fail(Char* dest, size_t destMax) {
    if (IsUsable(dest, destMax)) {
        dest[0] = 0;
    }
    return FAILED;
}

template <auto Engine, typename Char>
int FormatWhole(Char* dest, size_t destMax, const Char* format, va_list arguments) {
    if (!IsUsable(dest, destMax) || format == nullptr) {
        return Fail(dest, destMax);
    }
    const int result = Engine(dest, destMax, format, arguments);
    return result < 0 ? Fail(dest, destMax) : result;
}

}  // namespace

extern "C" {

int vsprintf_s(char* dest, size_t destMax, const char* format, va_list arguments) {
    return FormatWhole<SecVsnprintfImpl>(dest, destMax, format, arguments);
}

int vswprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, va_list arguments) {
    return FormatWhole<SecVswprintfImpl>(dest, destMax, format, arguments);
}

int vsnprintf_s(char* dest, size_t destMax, size_t count, const char* format, va_list arguments) {
    if (!IsUsable(dest, destMax) || format == nullptr || count > MAX_COUNT) {
        return Fail(dest, destMax);
    }
    if (count >= destMax) {
        return vsprintf_s(dest, destMax, format, arguments);
    }
    const int result = SecVsnprintfImpl(dest, count + 1, format, arguments);
    return result < 0 ? FAILED : result;
}

int vsnprintf_truncated_s(char* dest, size_t destMax, const char* format, va_list arguments) {
    if (!IsUsable(dest, destMax) || format == nullptr) {
        return Fail(dest, destMax);
    }
    const int result = SecVsnprintfImpl(dest, destMax, format, arguments);
    return result == FORMAT_CUT ? static_cast<int>(destMax - 1) : result;
}

int sprintf_s(char* dest, size_t destMax, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vsprintf_s(dest, destMax, format, arguments);
    va_end(arguments);
    return result;
}

int swprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vswprintf_s(dest, destMax, format, arguments);
    va_end(arguments);
    return result;
}

int snprintf_s(char* dest, size_t destMax, size_t count, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vsnprintf_s(dest, destMax, count, format, arguments);
    va_end(arguments);
    return result;
}

int snprintf_truncated_s(char* dest, size_t destMax, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vsnprintf_truncated_s(dest, destMax, format, arguments);
    va_end(arguments);
    return result;
}

const char* GetQzSentraVersion(unsigned short* verNumber) {
    if (verNumber != nullptr) {
        *verNumber = VERSION_NUMBER;
    }
    return VERSION_TEXT;
}

}  // extern "C"

}  // namespace tarv::bounds
