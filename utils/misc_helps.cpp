#include "utils/misc_helps.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "portbase/osal.h"
#include "utils/text.h"

namespace tarv {
namespace {

namespace fs = std::filesystem;

std::atomic<int64_t> lastStrTimeUs;

bool ConsistsOf(std::string_view text, std::string_view characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
    return path.substr(0, path.find_last_not_of('/') + 1);
}

}  // namespace

std::vector<std::string> MiscHelps::SplitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    for (size_t at = 0; !separator.empty() && (at = text.find(separator)) != std::string_view::npos;) {
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    parts.emplace_back(text);
    return parts;
}

bool MiscHelps::IsHexNumerString(std::string_view text) {
    return HasHexPrefix(text) && ConsistsOf(text.substr(2), "0123456789abcdefABCDEF");
}

bool MiscHelps::IsDecNumerString(std::string_view text) {
    return ConsistsOf(text.substr(text.starts_with('-') ? 1 : 0), "0123456789");
}

bool MiscHelps::PropertyGetValue(std::string_view key, std::string& out, std::string_view def) {
    if (osal::GetProperty(key, out)) {
        return true;
    }
    out = def;
    return false;
}

void MiscHelps::PropertySetValue(std::string_view key, std::string_view value) {
    osal::SetProperty(key, value);
}

int64_t MiscHelps::GetCurrentTimeUs() {
    return GetSystemTimeNs(CLOCK_REALTIME) / NS_PER_US;
}

int64_t MiscHelps::GetSystemTimeNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * US_PER_SECOND * NS_PER_US + now.tv_nsec;
}

std::string MiscHelps::GetStrTime() {
    int64_t last = lastStrTimeUs;
    int64_t now = 0;
    do {
        now = std::max(GetCurrentTimeUs(), last + 1);
    } while (!lastStrTimeUs.compare_exchange_weak(last, now));

    const time_t seconds = now / US_PER_SECOND;
    tm utc{};
    char date[sizeof "20260131-235959."] = {};
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S.", gmtime_r(&seconds, &utc));
    const std::string paddedMicroseconds = std::to_string(US_PER_SECOND + now % US_PER_SECOND).substr(1);
    return date + paddedMicroseconds;
}

bool MiscHelps::CreateDir(std::string_view path) {
    const fs::path resolved = osal::ResolvePath(WithoutTrailingSlashes(path));
    std::error_code error;
    fs::create_directories(resolved, error);
    return fs::is_directory(resolved, error);
}

bool MiscHelps::DeleteDir(std::string_view path) {
    // A trailing slash would make the kernel follow a link of that name.
    const std::string_view name = WithoutTrailingSlashes(path);
    if (name.empty()) {
        return false;
    }
    std::error_code error;
    fs::remove_all(osal::ResolvePath(name), error);
    return !error;
}

bool MiscHelps::IsFileExist(std::string_view path) {
    return access(osal::ResolvePath(path).c_str(), F_OK) == 0;
}

std::vector<std::string> MiscHelps::GetSubDir(std::string_view path, std::string_view prefix) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    for (fs::directory_iterator entry(osal::ResolvePath(path), error), end; entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename();
        if (name.starts_with(prefix) && fs::is_directory(entry->symlink_status(error))) {
            found.emplace_back(entry->last_write_time(error), name);
        }
    }
    std::ranges::sort(found);
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (const auto& [time, name] : found) {
        paths.push_back(std::string(WithoutTrailingSlashes(path)) + '/' + name + '/');
    }
    return paths;
}

}  // namespace tarv
