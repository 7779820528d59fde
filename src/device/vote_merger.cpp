#include "device/vote_merger.h"

#include <utility>

namespace tarv {

void VoteMerger::Cast(std::string_view voter, int value) {
    std::unique_lock guard(lock);
    if (value != 0) {
        votersOn.emplace(voter);
    } else {
        votersOn.erase(std::string(voter));
    }
    if (value != 0 || votersOn.empty()) {
        merged = value;
    }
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
