/*
 * Keeps the started build threads in a list, and joins them by moving their entries out under the
 * lock and destroying them once it is released.
 */
#include "stream/chain_builders.h"

#include "tarv/tarv_audio.h"

namespace tarv {

void ChainBuilders::Start(int handle, std::function<void()> build) {
    Reap([](const Build& earlier) { return !earlier.thread.IsRunning(); });
    // The entry is made in a list of its own, so that it can join builds by splicing, without
    // moving the running thread's object.
    std::list<Build> started(1);
    Build& entry = started.front();
    entry.handle = handle;
    entry.self = SharedLibrary::Containing(reinterpret_cast<const void*>(&InitTarvAudio));
    if (entry.thread.Start("TarvInAlgoChain", std::move(build))) {
        const std::lock_guard guard(lock);
        builds.splice(builds.end(), started);
    }
}

void ChainBuilders::Wait(int handle) {
    Reap([handle](const Build& build) { return handle == TARV_ALL_STREAMS || build.handle == handle; });
}

void ChainBuilders::AbandonLibrary() {
    const std::lock_guard guard(lock);
    for (Build& build : builds) {
        build.self.Abandon();
    }
}

void ChainBuilders::Reap(const std::function<bool(const Build&)>& isDue) {
    std::list<Build> due;  // destroyed, and so waited for, after the lock is released
    const std::lock_guard guard(lock);
    for (auto next = builds.begin(); next != builds.end();) {
        // Step on before splicing, since build then belongs to the other list.
        if (const auto build = next++; isDue(*build)) {
            due.splice(due.end(), builds, build);
        }
    }
}

}  // namespace tarv
