/*
 * Reduces the voters to one state and publishes its changes in order, without holding the lock
 * during the callback.
 */
#include "device/vote_merger.h"

#include <utility>

namespace tarv {

void VoteMerger::Cast(std::string_view voter, int value) {
    std::unique_lock guard(lock);
    if (closed) {
        return;
    }
    if (value != 0) {
        votersOn.emplace(voter);
    } else {
        votersOn.erase(std::string(voter));
    }
    // Withdrawing one of several votes keeps the latest value: A=1, B=162, then B=0 leaves 162.
    if (value != 0 || votersOn.empty()) {
        merged = value;
    }
    Publish(guard);
}

void VoteMerger::Close() {
    std::unique_lock guard(lock);
    closed = true;
    votersOn.clear();
    merged = 0;
    Publish(guard);
}

void VoteMerger::Publish(std::unique_lock<std::mutex>& guard) {
    // The thread already publishing picks up the new state in its loop.
    if (std::exchange(publishing, true)) {
        return;
    }
    while (published != merged) {
        const int state = published = merged;
        guard.unlock();
        publish(state);
        guard.lock();
    }
    publishing = false;
}

}  // namespace tarv
