#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tarv {

constexpr int64_t MS_PER_SECOND = 1000;
constexpr int64_t US_PER_MS = 1000;
constexpr int64_t NS_PER_US = 1000;
constexpr int64_t US_PER_SECOND = US_PER_MS * MS_PER_SECOND;

// Texts, properties, time and directories. Any thread.
class MiscHelps {
public:
    // Empty parts are kept, but an empty text has no part at all.
    static std::vector<std::string> SplitString(std::string_view text, std::string_view separator);

    // Whether the text is 0x and hexadecimal digits, or decimal digits after an optional minus.
    // Its size is not checked.
    static bool IsHexNumerString(std::string_view text);
    static bool IsDecNumerString(std::string_view text);

    // False, with `def` in `out`, when there is no such property. No system call, and no allocation for a short value.
    static bool PropertyGetValue(std::string_view key, std::string& out, std::string_view def);
    static void PropertySetValue(std::string_view key, std::string_view value);

    static int64_t GetCurrentTimeUs();  // the wall clock
    static int64_t GetSystemTimeNs(clockid_t clock);

    // UTC for file names, such as 20260131-235959.000123. Every call's text sorts after the one before.
    static std::string GetStrTime();

    // With its missing parents. True when the directory is there afterwards.
    static bool CreateDir(std::string_view path);

    // With its content. A link is removed, never followed.
    static bool DeleteDir(std::string_view path);

    static bool IsFileExist(std::string_view path);

    // The directories in `path` whose names begin with `prefix`, oldest first, as paths that end in a slash.
    static std::vector<std::string> GetSubDir(std::string_view path, std::string_view prefix);
};

}  // namespace tarv
