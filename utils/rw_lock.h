#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace tarv {

// A reader-writer lock on which a waiting writer goes first, whatever the runtime's std::shared_mutex does. Periods
// that overlap without a gap therefore cannot starve a route change. A thread must not take it twice, even shared.
class RwLock {
public:
    void lock() {
        ++writers;
        turnstile.lock();
        mutex.lock();
    }

    void unlock() {
        mutex.unlock();
        turnstile.unlock();
        --writers;
    }

    void lock_shared() {
        std::unique_lock queue(turnstile, std::defer_lock);
        if (writers.load(std::memory_order_relaxed) != 0) [[unlikely]] {
            queue.lock();
        }
        mutex.lock_shared();
    }

    void unlock_shared() { mutex.unlock_shared(); }

private:
    std::atomic<int> writers = 0;  // waiting or writing
    std::mutex turnstile;          // held by the writer whose turn it is; new readers queue here
    std::shared_mutex mutex;
};

}  // namespace tarv
