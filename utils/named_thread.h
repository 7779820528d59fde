#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <optional>

namespace tarv {

// Owns one named thread and waits for it when destroyed. One owner at a time may call Start and Join.
class NamedThread {
public:
    NamedThread() = default;
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;
    ~NamedThread() { Join(); }

    // Waits for the earlier thread first. `threadName` is a literal of at most 15 characters. A failure is logged.
    bool Start(const char* threadName, std::function<void()> threadBody);

    void Join();

    // False once Join no longer has to wait for the body.
    bool IsRunning() const { return running; }

private:
    static void* Run(void* self);

    std::optional<pthread_t> thread;
    const char* name = "";
    std::function<void()> body;
    std::atomic<bool> running = false;
};

}  // namespace tarv
