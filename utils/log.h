// The log macros. Conversions are %d, %u, %x (with l or z for 64 bits) and %s, which also takes a std::string; an
// argument that does not suit its conversion fails the build. Not for use in inline functions, and so not in headers:
// the compiler refuses to put their formats in one section with those of other functions ("section type conflict").
#pragma once

#include <atomic>

#include "hilog/hilog.h"
#include "utils/log_format.h"

namespace tarv {

// The switch of the detail log. Any thread.
class TarvLog {
public:
    static constexpr const char* DEBUG_PROPERTY = "vendor.tarv.audio.debug";

    static bool GetDebug() { return debug.load(std::memory_order_relaxed); }

    // Follows DEBUG_PROPERTY.
    static void RefDebug();

    // Counts its own calls, so that a reader of the log can tell when lines were dropped.
    static long GetCnt();

private:
    static std::atomic<bool> debug;
};

namespace logging {

constexpr unsigned DOMAIN_ID = 0xD002562;
constexpr const char* TAG = "TarvAudio";

template <typename... Args>
[[gnu::cold]] void Print(LogLevel level, const char* format, const Args&... args) {
    HiLogPrintDictNew(LOG_CORE, level, DOMAIN_ID, TAG, format, Plain(args)...);
}

}  // namespace logging
}  // namespace tarv

#define TARV_LOG(level, format, ...)                                                                         \
    do {                                                                                                     \
        static_assert(decltype(::tarv::logging::ArgumentsOf(__VA_ARGS__))::Suit(format),                     \
                      "the arguments do not suit the log format");                                           \
        [[gnu::section("_hilog_")]] static const char LOG_FORMAT[] = "%{public}s:%{public}d: " format;       \
        constexpr std::string_view LOG_NAME = ::tarv::logging::CutFunctionName(__PRETTY_FUNCTION__);         \
        static constexpr auto LOG_FUNCTION = ::tarv::logging::Terminated<LOG_NAME.size()>(LOG_NAME);         \
        ::tarv::logging::Print(level, LOG_FORMAT, LOG_FUNCTION.data(), __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)

#define TARV_LOGI(...) TARV_LOG(LOG_INFO, __VA_ARGS__)
#define TARV_LOGW(...) TARV_LOG(LOG_WARN, __VA_ARGS__)
#define TARV_LOGE(...) TARV_LOG(LOG_ERROR, __VA_ARGS__)

// An info line of the detail log. While that is off, the arguments are not evaluated.
#define TARV_LOGD(...)                                  \
    do {                                                \
        if (::tarv::TarvLog::GetDebug()) [[unlikely]] { \
            TARV_LOG(LOG_INFO, __VA_ARGS__);            \
        }                                               \
    } while (false)
