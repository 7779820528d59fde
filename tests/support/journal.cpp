/*
 * Keeps one process-wide record behind a single mutex: the notes in order of arrival, an action
 * for each call name, and named pointers. A fake notes its call and then asks for a result, while
 * the test sets actions beforehand and takes the notes afterwards.
 */
#include "support/journal.h"

#include <map>
#include <mutex>
#include <utility>

namespace tarv::test {
namespace {

struct Journal {
    std::mutex lock;
    Lines notes;
    std::map<std::string, std::function<int()>> actions;
    std::map<std::string, const void*> pointers;
};

// Never destroyed: the library still calls its plug-ins while the process exits.
Journal& TheJournal() {
    static auto* journal = new Journal;
    return *journal;
}

}  // namespace

void AddNote(std::string note) {
    const std::lock_guard guard(TheJournal().lock);
    TheJournal().notes.push_back(std::move(note));
}

Lines TakeNotes(const std::string& prefix) {
    const std::lock_guard guard(TheJournal().lock);
    // Empties the whole list, so notes without the prefix are lost as well, not kept for a later
    // call.
    Lines notes = std::exchange(TheJournal().notes, {});
    std::erase_if(notes, [&](const std::string& note) { return !note.starts_with(prefix); });
    return notes;
}

void OnCall(const std::string& call, std::function<int()> action) {
    const std::lock_guard guard(TheJournal().lock);
    TheJournal().actions[call] = std::move(action);
}

void SetResult(const std::string& call, int result) {
    OnCall(call, [result] { return result; });
}

int ResultOf(const std::string& call) {
    std::unique_lock guard(TheJournal().lock);
    // Copied, then run without the lock: an action may block for long or add notes itself, and
    // std::mutex cannot be locked twice by one thread.
    const std::function<int()> action = TheJournal().actions[call];
    guard.unlock();
    return action ? action() : 0;
}

void ForgetActions() {
    const std::lock_guard guard(TheJournal().lock);
    TheJournal().actions.clear();
}

void Keep(const std::string& name, const void* pointer) {
    const std::lock_guard guard(TheJournal().lock);
    TheJournal().pointers[name] = pointer;
}

const void* Kept(const std::string& name) {
    const std::lock_guard guard(TheJournal().lock);
    return TheJournal().pointers[name];
}

}  // namespace tarv::test
