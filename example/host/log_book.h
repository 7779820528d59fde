#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hilog/workstation.h"

namespace tarv::example {

// Takes the system log for as long as it lives: writes it to a file, and keeps it for the account. One at a time; any
// thread.
class LogBook {
public:
    struct Line {
        LogLevel level;
        std::string tag;
        std::string text;  // without the library's function name and line
        std::thread::id thread;
    };

    explicit LogBook(const std::filesystem::path& path);
    ~LogBook();

    // The lines since the last call.
    std::vector<Line> Take();

private:
    static void Add(const HiLogLine& line);

    std::mutex lock;  // guards the rest
    std::ofstream file;
    std::vector<Line> lines;
};

}  // namespace tarv::example
