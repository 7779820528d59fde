// What the fakes saw, in one order across all of them, and how a test steers them. Any thread.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tarv::test {

using Lines = std::vector<std::string>;

void AddNote(std::string note);

// Notes its arguments, separated by spaces.
template <typename... More>
void Note(const std::string& call, const More&... more) {
    std::ostringstream text;
    ((text << call) << ... << (std::ostringstream() << ' ' << more).str());
    AddNote(text.str());
}

// The notes since the last call, those with the prefix only.
Lines TakeNotes(const std::string& prefix = "");

// Runs `action` inside every later call of that name, whose result it gives. No lock of the journal's is held.
void OnCall(const std::string& call, std::function<int()> action);
void SetResult(const std::string& call, int result);
void ForgetActions();

// What the test arranged for that call, or 0.
int ResultOf(const std::string& call);

// What a fake does on entry.
template <typename... More>
int Called(const std::string& call, const More&... more) {
    Note(call, more...);
    return ResultOf(call);
}

// A pointer that a fake was handed, such as a table of callbacks; null until then.
void Keep(const std::string& name, const void* pointer);
const void* Kept(const std::string& name);

}  // namespace tarv::test
