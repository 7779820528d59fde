#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarv::example {

extern const char* const USAGE;

// The command line. A path that was not given is empty.
struct Options {
    std::filesystem::path phone = TARV_EXAMPLE_PHONE;
    std::filesystem::path farEnd;
    std::filesystem::path microphone;
    std::filesystem::path out;
    std::vector<std::string> settings;
    std::vector<std::string> questions;  // a key each
    bool dump = false;
    bool help = false;
};

// Throws std::runtime_error with a message for the user.
Options ParseOptions(std::span<char*> arguments);

}  // namespace tarv::example
