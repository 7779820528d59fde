/*
 * Formats one log line in buffers on the stack and hands it to the sink that is set, or to
 * standard error. The format is first rewritten for vsnprintf, and a line that cannot be formatted
 * is dropped with -1.
 */
#include "hilog/hilog.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "hilog/workstation.h"

namespace {

constexpr size_t MAX_FORMAT = 512;
constexpr size_t MAX_TEXT = 4096;
// Room for what surrounds the text: level, domain, tag and separators take at most 45 characters,
// and the newline one more.
constexpr size_t MAX_PREFIX = 64;

std::atomic<HiLogSink> currentSink;

// Answers false when the result does not fit: half a conversion must never reach vsnprintf.
bool ToPlainFormat(std::string_view format, char (&plain)[MAX_FORMAT]) {
    constexpr std::string_view MARK = "{public}";
    size_t length = 0;
    while (!format.empty() && length < MAX_FORMAT - 1) {
        const char next = format.front();
        plain[length++] = next;
        format.remove_prefix(1);
        // Turns "%{public}d" into "%d"; the mark is dropped only right after a percent sign.
        if (next == '%' && format.starts_with(MARK)) {
            format.remove_prefix(MARK.size());
        }
    }
    plain[length] = '\0';
    return format.empty();
}

// One write a line, so that the lines of two threads never mix.
void WriteToStandardError(const HiLogLine& line) {
    const char level = line.level == LOG_ERROR ? 'E' : (line.level == LOG_WARN ? 'W' : 'I');
    char out[MAX_PREFIX + MAX_TEXT];
    const int length = std::snprintf(out, sizeof out, "%c %X/%.32s: %s\n", level, line.domain, line.tag, line.text);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, out, std::max(length, 0));
}

}  // namespace

int HiLogPrintDictNew(LogType type, LogLevel level, unsigned domain, const char* tag, const char* format, ...) {
    char plain[MAX_FORMAT];
    if (!ToPlainFormat(format, plain)) {
        return -1;
    }
    char text[MAX_TEXT];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length it wanted, so a cut text is clamped to the 4095 characters that
    // are there.
    int length = std::min<int>(std::vsnprintf(text, sizeof text, plain, arguments), sizeof text - 1);
    va_end(arguments);
    if (length < 0) {
        return -1;
    }
    while (length > 0 && text[length - 1] == '\n') {
        text[--length] = '\0';
    }
    // The text lives on this stack, so it is valid only until the sink returns.
    const HiLogSink sink = currentSink;
    (sink != nullptr ? sink : WriteToStandardError)({type, level, domain, tag, text});
    return length;
}

void HiLogSetSink(HiLogSink sink) {
    currentSink = sink;
}
