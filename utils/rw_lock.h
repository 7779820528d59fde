#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace tarv {

// A reader-writer lock for the audio thread. A reader that meets no writer costs two atomic operations. A waiting
// writer goes before new readers, on every runtime, so periods that overlap without a gap cannot starve a route change.
// A thread must therefore not take it twice, even shared.
class RwLock {
public:
    RwLock() { sem_init(&drained, 0, 0); }
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;
    ~RwLock() { sem_destroy(&drained); }

    void lock() {
        turnstile.lock();
        if (state.fetch_or(WRITER) != 0) {
            while (sem_wait(&drained) != 0) {  // only a signal makes it fail
            }
        }
    }

    void unlock() {
        state = 0;
        turnstile.unlock();
    }

    void lock_shared() {
        uint32_t seen = state;
        if ((seen & WRITER) != 0 || !state.compare_exchange_weak(seen, seen + 1)) [[unlikely]] {
            RetryShared();
        }
    }

    void unlock_shared() {
        if (state-- == WRITER + 1) [[unlikely]] {
            sem_post(&drained);
        }
    }

    // By any thread, shared or not.
    bool IsHeld() const { return state != 0; }

private:
    static constexpr uint32_t WRITER = 1U << 31;

    void RetryShared();

    std::atomic<uint32_t> state = 0;  // the readers inside, and WRITER while one waits for them or writes
    std::mutex turnstile;             // held for as long as WRITER is set; other writers and new readers queue here
    sem_t drained{};                  // the last reader to leave lets the waiting writer in
};

}  // namespace tarv
