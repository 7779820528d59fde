/*
 * Holds the properties in one map, filled from a file of key=value lines at the first read or
 * write and changed only in memory after that. Readers share the lock, while a writer holds it
 * alone and raises the serial before letting go.
 */
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "portbase/osal.h"

namespace osal {
namespace {

std::once_flag loaded;
std::shared_mutex lock;  // guards properties
std::map<std::string, std::string, std::less<>> properties;
std::atomic<uint64_t> serial = 1;

void Load() {
    std::ifstream file(ResolvePath("/etc/properties"));
    for (std::string line; std::getline(file, line);) {
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        const size_t equals = line.find('=');
        // The first equals sign splits the line, so "a=b=c" gives "a" the value "b=c". A later
        // line of the same key wins.
        if (equals != std::string::npos && !line.starts_with('#')) {
            properties[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
}

}  // namespace

bool GetProperty(std::string_view key, std::string& value) {
    std::call_once(loaded, Load);
    const std::shared_lock guard(lock);
    const auto found = properties.find(key);
    if (found == properties.end()) {
        return false;
    }
    value = found->second;
    return true;
}

void SetProperty(std::string_view key, std::string_view value) {
    std::call_once(loaded, Load);
    const std::lock_guard guard(lock);
    properties[std::string(key)] = value;
    ++serial;
}

uint64_t GetPropertySerial() {
    return serial;
}

}  // namespace osal
