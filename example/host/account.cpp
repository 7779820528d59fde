/*
 * Turns the log and the DSP's file into labelled rows on standard output. ShowEvents takes the
 * log's lines once and hands the same batch to the steps for errors, chains and amplifier calls,
 * then reads what the DSP's file has gained. Sets of texts already shown keep errors and chains
 * from being printed again, and a flag per stream carries its chain's state over to
 * ShowMissingChains. LastFailure also draws on log.Take(), so the order of the two matters to what
 * each one sees.
 */
#include "host/account.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tarv::example {
namespace {

using Lines = std::vector<LogBook::Line>;

constexpr int LABEL_WIDTH = 12;
constexpr size_t MAX_ROWS = 6;
constexpr size_t MAX_MESSAGE_WIDTH = 80;

std::string Join(const std::vector<std::string>& texts, const char* separator) {
    std::string joined;
    for (const std::string& text : texts) {
        // The separator is left out while the result is still empty, so empty texts at the front
        // leave no trace: "", "a", "b" gives "a, b" with ", ".
        joined += (joined.empty() ? "" : separator) + text;
    }
    return joined;
}

// Eight texts give six rows and "and 2 more"; none give no row at all. Only the first row bears
// the label.
void Rows(const std::string& label, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < std::min(texts.size(), MAX_ROWS); ++i) {
        Account::Row(i == 0 ? label : "", texts[i]);
    }
    if (texts.size() > MAX_ROWS) {
        Account::Row("", "and " + std::to_string(texts.size() - MAX_ROWS) + " more");
    }
}

// The texts of the lines that pass, each only the first time.
template <typename Test>
std::vector<std::string> Distinct(const Lines& lines, Test test) {
    // The set only answers whether a text is new; the vector keeps the order of the log.
    std::set<std::string> seen;
    std::vector<std::string> texts;
    for (const LogBook::Line& line : lines) {
        if (test(line) && seen.insert(line.text).second) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

// A late period is no mistake of the user's: it comes whenever the workstation is busy.
bool IsMistake(const LogBook::Line& line) {
    return line.level == LOG_ERROR && line.text.find(" process used ") == std::string::npos;
}

}  // namespace

std::string Fixed(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

// The DSP's file is opened once and stays open, so its read position marks what has been shown.
Account::Account(LogBook& log, const std::filesystem::path& root) : log(log), dsp(root / "dev/coproc") {}

void Account::Heading(const std::string& text) {
    std::cout << text << '\n';
}

void Account::Row(const std::string& label, const std::string& text) {
    std::cout << "  " << std::left << std::setw(LABEL_WIDTH) << label << text << '\n';
}

void Account::ShowRoute(const Route& route) {
    const auto quoted = [](const std::string& key) { return key.empty() ? "none" : '"' + key + '"'; };
    std::ostringstream text;
    text << "device 0x" << std::hex << route.outDevice << ", output key " << quoted(route.outKey) << ", input key "
         << quoted(route.inKey) << (route.extraPaths.empty() ? "" : ", also ") << Join(route.extraPaths, ", ");
    Row("route", text.str());
}

// Takes a copy, because it sorts. The times must not be empty. For an even count the median is the
// upper of the middle two: the third of four.
void Account::ShowTimes(const std::string& label, std::vector<double> microseconds) {
    std::ranges::sort(microseconds);
    Row(label, "median " + Fixed(microseconds[microseconds.size() / 2]) + " us, longest " + Fixed(microseconds.back()) +
                   " us");
}

void Account::ShowErrors(const Lines& lines) {
    const char* label = "errors";
    for (const LogBook::Line& line : lines) {
        // The kind of line is tested first, so lines that are not shown never enter the set.
        if (IsMistake(line) && shownErrors.insert(line.text).second) {
            Row(std::exchange(label, ""), line.text);
        }
    }
}

// Errors come before chains because ShowChains may throw, and the errors that explain it are then
// already on the screen.
void Account::ShowEvents() {
    const Lines lines = log.Take();
    ShowErrors(lines);
    ShowChains(lines);
    NoteChains(lines);
    if (const auto calls = Distinct(lines, [](const auto& line) { return line.tag == "ampkit"; }); !calls.empty()) {
        Row("amplifier", Join(calls, "; "));
    }
    ShowDsp();
}

// Every update of a stream logs its chain. One that could not be built has no steps.
void Account::ShowChains(const Lines& lines) {
    for (const LogBook::Line& line : lines) {
        char direction[4];
        char scene[64];
        int steps = 0;
        // %n stores how many characters were read, but only once all before it has matched, so
        // `steps` stays 0 for any other line and otherwise marks where the description starts. The
        // widths 3 and 63 leave room for the terminators.
        std::sscanf(line.text.c_str(), "update %3s stream %*d,algo scene=%63[^,],chain uid=%*d, chain descr=%n",
                    direction, scene, &steps);
        if (steps == 0 || !shownChains.insert(line.text).second) {
            continue;
        }
        const std::string label = direction == std::string("in") ? "capture" : "playback";
        if (line.text.substr(steps).empty()) {
            throw std::runtime_error("the " + label + " chain of " + scene + " could not be built");
        }
        Row(label, std::string("scene ") + scene + ", chain " + line.text.substr(steps));
    }
}

void Account::NoteChains(const Lines& lines) {
    for (const LogBook::Line& line : lines) {
        for (auto& [handle, label, hasChain] : streams) {
            // The colon ends the number, so that stream 2 would not match a line of stream 21.
            // Lines are taken in order, so the last creation or deletion decides.
            const std::string stream = "stream " + std::to_string(handle) + ": ";
            if (line.text.starts_with(stream + "create algo chain")) {
                hasChain = true;
            } else if (line.text.starts_with(stream + "del algo chain")) {
                hasChain = false;
            }
        }
    }
}

void Account::ShowMissingChains() const {
    for (const Stream& stream : streams) {
        if (!stream.hasChain) {
            Row(stream.label, "no chain fits");
        }
    }
}

void Account::ShowDsp() {
    std::vector<std::string> messages;
    // The previous reading ended at the end of the file, and that state would make every later
    // getline fail, even after the file has grown.
    dsp.clear();
    for (std::string line; std::getline(dsp, line);) {
        messages.push_back(line.size() > MAX_MESSAGE_WIDTH ? line.substr(0, MAX_MESSAGE_WIDTH) + "..." : line);
    }
    Rows("DSP", messages);
}

// Of the later ones, one may say where the mistake lies. The others only pass the failure up.
std::string Account::LastFailure() {
    Lines lines = log.Take();
    // The library's own threads may log after the failure.
    std::erase_if(lines, [](const LogBook::Line& line) { return line.thread != std::this_thread::get_id(); });
    // Searches backwards for the last line that is no mistake; base() is the line after it, where
    // the closing run of errors starts. For info, error A, error B that is A. If the log does not
    // end with an error, it is the end.
    const auto first = std::find_if_not(lines.rbegin(), lines.rend(), IsMistake).base();
    if (first == lines.end()) {
        return "the log gives no reason";
    }
    const auto place =
        std::find_if(std::next(first), lines.end(), [](const auto& line) { return line.text.starts_with("in "); });
    return first->text + (place != lines.end() ? " " + place->text : "");
}

}  // namespace tarv::example
