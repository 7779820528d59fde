/*
 * Builds a directory tree that stands for the phone's file system and points the library at it
 * through TARV_ROOT. Tests name files by their paths on the phone, and PathOf maps these below the
 * temporary root. DSP messages collect in a node file until TakeDsp empties it, and log lines
 * collect in memory through a sink. The log and the DSP's answer are shared by the whole process
 * under one mutex, since any thread may log or send.
 */
#include "support/temp_phone.h"

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "coproc_bridge/workstation.h"
#include "hilog/workstation.h"
#include "portbase/workstation.h"

namespace tarv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* DSP_NODE = "/dev/coproc";
constexpr std::chrono::seconds PATIENCE(30);

// Never destroyed: the library's threads may log and send until its unload, which can come after this file's.
auto& lock = *new std::mutex;  // guards logLines and dspAnswer
auto& logged = *new std::condition_variable;
auto& logLines = *new Lines;
auto& dspAnswer = *new TempPhone::DspAnswer;

// Cuts the library's own lines after the first ": " only, so later colons in the message survive:
// an error "Open:12: no node: x" becomes "E no node: x". Lines with another tag stay whole.
void Capture(const HiLogLine& line) {
    std::string_view text = line.text;
    if (const size_t prefix = text.find(": ");
        prefix != std::string_view::npos && line.tag == std::string("TarvAudio")) {
        text.remove_prefix(prefix + 2);
    }
    const char* level = line.level == LOG_ERROR ? "E " : (line.level == LOG_WARN ? "W " : "I ");
    const std::lock_guard guard(lock);
    logLines.push_back(level + std::string(text));
    logged.notify_all();
}

// The caller holds the lock.
int Count(std::string_view text) {
    const auto contains = [text](const std::string& line) { return line.find(text) != std::string::npos; };
    return static_cast<int>(std::ranges::count_if(logLines, contains));
}

int Answer(const void* request, uint32_t size, void* reply, uint32_t replySize) {
    std::unique_lock guard(lock);
    // Runs on a copy without the lock, because the answer may log, and Capture takes the same
    // mutex.
    const TempPhone::DspAnswer answer = dspAnswer;
    guard.unlock();
    return answer({static_cast<const uint8_t*>(request), size}, {static_cast<uint8_t*>(reply), replySize});
}

constexpr DspItef ANSWERING_DSP = {
    [](uint32_t command, const void* request, uint32_t size, void* reply, uint32_t replySize) {
        // Recorded in the node first, so that TakeDsp sees the message whatever the answer is. The
        // test's answer then decides the result.
        GetFileDspItef()->sendSync(command, request, size, reply, replySize);
        return Answer(request, size, reply, replySize);
    },
    [](uint32_t command, const void* request, uint32_t size) {
        GetFileDspItef()->sendAsync(command, request, size);
        return Answer(request, size, nullptr, 0);
    },
};

fs::path Built(const std::string& library) {
    // "fake_ampkit" is found as tests/fakes/libfake_ampkit.so, "gain" as lib/soundfx/libgain.so.
    const bool fake = library.starts_with("fake_") || library.starts_with("incomplete_");
    return fs::path(TARV_BINARY_DIR) / (fake ? "tests/fakes" : "lib/soundfx") / ("lib" + library + ".so");
}

}  // namespace

TempPhone::TempPhone() {
    // The exchange gives false the first time and true from then on, even after the first phone is
    // gone.
    if (static bool made = false; std::exchange(made, true)) {
        throw std::logic_error("one phone to a process: run the tests through ctest, or one with --gtest_filter");
    }
    // mkdtemp needs the six X at the end and overwrites them in place with the name it chose.
    std::string pattern = fs::temp_directory_path() / "tarv-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make " + pattern);
    }
    root = pattern;
    setenv("TARV_ROOT", root.c_str(), 1);
    WriteFile(DSP_NODE, "");
    CaptureLog();
}

// TARV_ROOT stays set, so that the library's unload cannot reach the machine's own files either.
TempPhone::~TempPhone() {
    // The sink and the DSP's table are replaced before the files go. Errors of the removal are
    // ignored, as a destructor must not throw.
    DiscardLog();
    SetDspItef(nullptr);
    ForgetActions();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

fs::path TempPhone::PathOf(std::string_view path) const {
    // relative_path drops the leading slash. Without that, appending "/sys/node" would replace the
    // root and reach the machine's own file.
    return root / fs::path(path).relative_path();
}

void TempPhone::WriteFile(std::string_view path, std::string_view content) const {
    fs::create_directories(PathOf(path).parent_path());
    std::ofstream(PathOf(path), std::ios::binary) << content;
}

std::string TempPhone::ReadFile(std::string_view path) const {
    // A missing file reads like an empty one: no characters arrive, and the string stays "".
    std::ostringstream content;
    content << std::ifstream(PathOf(path), std::ios::binary).rdbuf();
    return content.str();
}

bool TempPhone::Exists(std::string_view path) const {
    return fs::exists(PathOf(path));
}

void TempPhone::Remove(std::string_view path) const {
    fs::remove_all(PathOf(path));
}

Lines TempPhone::List(std::string_view path) const {
    Lines names;
    std::error_code missing;
    // With an error code, a missing directory gives an empty list and not an exception. The
    // iteration order is unspecified, hence the sort.
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(path), missing)) {
        names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
}

std::string TempPhone::TakeFile(std::string_view path) const {
    std::string content = ReadFile(path);
    std::error_code missing;
    // Emptied, not removed, so that the node is still there for the next message. A missing file
    // is no error.
    fs::resize_file(PathOf(path), 0, missing);
    return content;
}

void TempPhone::WriteConfig(const std::string& sections) const {
    WriteFile(MAIN_XML, "<TarvAudio>" + sections + "</TarvAudio>");
}

void TempPhone::InstallAlgo(const std::string& library, const std::string& as) const {
    // ("gain", "aec") makes libaec.so a link to the built libgain.so. Installing the same name
    // twice throws.
    const fs::path installed = PathOf("/vendor/lib64/soundfx/lib" + (as.empty() ? library : as) + ".so");
    fs::create_directories(installed.parent_path());
    fs::create_symlink(Built(library), installed);
}

void TempPhone::InstallPlugin(const std::string& fake) {
    // The handle is never closed, so the plug-in stays loaded for the rest of the process.
    if (dlopen(Built(fake).c_str(), RTLD_NOW) == nullptr) {
        throw std::runtime_error(dlerror());
    }
}

Lines TempPhone::TakeDsp() const {
    Lines messages;
    std::istringstream content(TakeFile(DSP_NODE));
    for (std::string line; std::getline(content, line);) {
        messages.push_back(line);
    }
    return messages;
}

void TempPhone::AnswerDsp(DspAnswer answer) {
    const std::lock_guard guard(lock);
    // Stored before the table is switched, since calling an empty function would throw.
    dspAnswer = std::move(answer);
    SetDspItef(&ANSWERING_DSP);
}

Lines TempPhone::TakeLog() {
    const std::lock_guard guard(lock);
    return std::exchange(logLines, {});
}

int TempPhone::CountLogged(std::string_view text) {
    const std::lock_guard guard(lock);
    return Count(text);
}

bool TempPhone::AwaitLogged(std::string_view text, int count) {
    std::unique_lock guard(lock);
    // Lines captured before the call count too, so it may return at once. False means that the
    // time ran out.
    return logged.wait_for(guard, PATIENCE, [&] { return Count(text) >= count; });
}

void TempPhone::CaptureLog() {
    HiLogSetSink(Capture);
}

void TempPhone::DiscardLog() {
    HiLogSetSink([](const HiLogLine&) {});
}

std::string Hex(std::string_view bytes) {
    // The bytes follow the first space of the line, two digits for each, so 4 bytes give 8
    // characters.
    const std::string line = osal::RequestLine(0, bytes.data(), bytes.size());
    return line.substr(line.find(' ') + 1, 2 * bytes.size());
}

}  // namespace tarv::test
