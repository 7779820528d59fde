/*
 * Sends each system log line to a file and to a list in memory: the sink is a plain static
 * function, so it finds the open book through `current`, and Take empties the list.
 */
#include "host/log_book.h"

#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace tarv::example {
namespace {

LogBook* current;

}  // namespace

LogBook::LogBook(const std::filesystem::path& path) : file(path) {
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    // Set before the sink is installed, because Add uses it without a null check.
    current = this;
    HiLogSetSink(Add);
}

LogBook::~LogBook() {
    HiLogSetSink(nullptr);
}

std::vector<LogBook::Line> LogBook::Take() {
    const std::lock_guard guard(lock);
    return std::exchange(lines, {});
}

// Every line is flushed, so that the log survives a plug-in's crash.
void LogBook::Add(const HiLogLine& line) {
    const char level = line.level == LOG_ERROR ? 'E' : (line.level == LOG_WARN ? 'W' : 'I');
    const std::string_view text = line.text;
    // Only the library's own lines lose their prefix, up to the first ": ", and only in memory;
    // the file keeps the full text.
    const size_t prefix = std::string_view(line.tag) == "TarvAudio" ? text.find(": ") : std::string_view::npos;
    const std::lock_guard guard(current->lock);
    current->file << level << ' ' << line.tag << ": " << text << '\n' << std::flush;
    current->lines.push_back({line.level, line.tag,
                              std::string(prefix != std::string_view::npos ? text.substr(prefix + 2) : text),
                              std::this_thread::get_id()});
}

}  // namespace tarv::example
