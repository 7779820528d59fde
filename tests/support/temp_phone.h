#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "support/journal.h"

namespace tarv::test {

constexpr const char* MAIN_XML = "/odm/etc/audio/tarv_audio.xml";
inline const std::string DTS = "/proc/device-tree/audio_qz_config/";

// An empty phone in a temporary directory, with a DSP, and its log. Paths are the phone's. One to a process, since the
// properties and much of the library outlive it.
class TempPhone {
public:
    TempPhone();
    TempPhone(const TempPhone&) = delete;
    TempPhone& operator=(const TempPhone&) = delete;
    ~TempPhone();

    std::filesystem::path PathOf(std::string_view path) const;

    // With its directories.
    void WriteFile(std::string_view path, std::string_view content) const;
    std::string ReadFile(std::string_view path) const;
    bool Exists(std::string_view path) const;
    void Remove(std::string_view path) const;

    // The names in a directory, sorted.
    Lines List(std::string_view path) const;

    // The content, which is then gone from the file.
    std::string TakeFile(std::string_view path) const;

    // The main XML, with these sections under its root.
    void WriteConfig(const std::string& sections) const;

    // Makes "gain", "aec" or "fake_algo" the phone's algorithm library of the name `as`, by default its own.
    void InstallAlgo(const std::string& library, const std::string& as = "") const;

    // Loads one of tests/fakes, such as "fake_ampkit" or "incomplete_ampkit". Without that, a plug-in is missing.
    static void InstallPlugin(const std::string& fake);

    // The DSP's messages since the last call, such as "async c00c4170 0edf0100".
    Lines TakeDsp() const;

    // Decides the result of every later message, which is still recorded, and may write its reply. An asynchronous
    // message has an empty reply.
    using DspAnswer = std::function<int(std::span<const uint8_t> request, std::span<uint8_t> reply)>;
    static void AnswerDsp(DspAnswer answer);

    // The log since it was last taken, as "E message", "W message" or "I message" without function name and line.
    static Lines TakeLog();

    // Of those lines, without taking them, how many contain the text.
    static int CountLogged(std::string_view text);
    static bool Logged(std::string_view text) { return CountLogged(text) != 0; }

    // For a line from another thread. Gives up after many seconds.
    static bool AwaitLogged(std::string_view text, int count = 1);

    // Drops the log from here on, so that capturing it neither allocates nor makes threads meet.
    static void DiscardLog();
    static void CaptureLog();

private:
    std::filesystem::path root;
};

// Lower-case hexadecimal.
std::string Hex(std::string_view bytes);

}  // namespace tarv::test
