#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tarv {

// Merges named voters into one hardware state: 0 while all of them are off, otherwise the last value that was not 0.
// Any thread. Changes are published one at a time and in order, so the hardware always ends in the merged state.
class VoteMerger {
public:
    explicit VoteMerger(std::function<void(int state)> publish) : publish(std::move(publish)) {}

    // While another thread is publishing, that thread publishes this vote's change too.
    void Cast(std::string_view voter, int value);

    // Withdraws every vote and publishes 0. Votes cast afterwards change nothing, so that no vote outlasts the device.
    void Close();

private:
    // Called and returns with the lock held.
    void Publish(std::unique_lock<std::mutex>& guard);

    const std::function<void(int)> publish;
    std::mutex lock;  // guards the rest; never held across a kernel write
    std::set<std::string> votersOn;
    int merged = 0;
    int published = 0;
    bool publishing = false;
    bool closed = false;
};

}  // namespace tarv
