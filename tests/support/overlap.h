// Makes calls on two threads overlap at a chosen point.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>

#include "hilog/workstation.h"
#include "support/journal.h"

namespace tarv::test {

// Keeps the first thread that makes that call of a fake inside it, until Release.
class Hold {
public:
    explicit Hold(const std::string& call) {
        OnCall(call, [state = state] {
            if (!state->taken.exchange(true)) {
                state->entered.count_down();
                state->released.wait();
            }
            return 0;
        });
    }

    void AwaitEntry() const { state->entered.wait(); }
    void Release() const { state->released.count_down(); }

private:
    struct State {
        std::atomic<bool> taken = false;
        std::latch entered{1};
        std::latch released{1};
    };

    const std::shared_ptr<State> state = std::make_shared<State>();
};

template <typename Work>
auto OnAnotherThread(Work work) {
    return std::async(std::launch::async, work);
}

// Work that has to wait is given a moment to go ahead wrongly. No machine is too slow for this to pass.
template <typename Result>
bool KeepsWaiting(const std::future<Result>& work) {
    return work.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

// Runs `first` until it is inside `call`, gives `second` the chance to overtake it there, and lets both return.
// `atRelease` runs just before `first` goes on.
inline void Overlap(
    const std::string& call, const std::function<void()>& first, const std::function<void()>& second,
    const std::function<void()>& atRelease = [] {}) {
    const Hold hold(call);
    auto firstDone = OnAnotherThread(first);
    hold.AwaitEntry();
    auto secondDone = OnAnotherThread(second);
    KeepsWaiting(secondDone);
    atRelease();
    hold.Release();
    firstDone.get();
    secondDone.get();
}

// From here on a log line is not captured, but counts as a call of the name "log <message>".
inline void TreatLogAsCalls() {
    HiLogSetSink([](const HiLogLine& line) {
        const std::string text = line.text;
        ResultOf("log" + text.substr(text.find(": ") + 1));
    });
}

}  // namespace tarv::test
