#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/log_book.h"

namespace tarv::example {

// Prints what happened, as the log, the HAL's hooks and the DSP's file tell it. One thread.
class Account {
public:
    Account(LogBook& log, const std::filesystem::path& root);

    static void Heading(const std::string& text);
    static void Row(const std::string& label, const std::string& text);
    static void ShowRoute(const Route& route);
    static void ShowTimes(const std::string& label, std::vector<double> microseconds);

    // Shows each error once, leaving out those that are no mistake of the user's.
    void ShowErrors(const std::vector<LogBook::Line>& lines);

    // The new chains, the amplifier's calls, the DSP's messages and the errors since the last time. Throws
    // std::runtime_error for a chain that could not be built.
    void ShowEvents();

    // The call's streams that had no chain at the last ShowEvents.
    void ShowMissingChains() const;

    // The first of the errors with which this thread's part of the log ends, and the element that it is about.
    std::string LastFailure();

private:
    struct Stream {
        int handle;
        const char* label;
        bool hasChain = false;
    };

    void ShowChains(const std::vector<LogBook::Line>& lines);
    void NoteChains(const std::vector<LogBook::Line>& lines);
    void ShowDsp();

    LogBook& log;
    std::ifstream dsp;
    std::set<std::string> shownChains;
    std::set<std::string> shownErrors;
    Stream streams[2] = {{Call::PLAYBACK_HANDLE, "playback"}, {Call::CAPTURE_HANDLE, "capture"}};
};

std::string Fixed(double value);

}  // namespace tarv::example
