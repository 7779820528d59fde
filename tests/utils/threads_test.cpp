/*
 * Checks RwLock and NamedThread with real threads. The lock tests look for a reader that sees a
 * half-finished write and for a writer kept waiting without end. The thread tests use notes to
 * show in which order bodies ran, and a simulated shortage to make a start fail.
 */
#include <condition_variable>
#include <latch>
#include <thread>

#include "support/phone_test.h"
#include "support/shortages.h"
#include "utils/named_thread.h"
#include "utils/rw_lock.h"

namespace tarv::test {
namespace {

using namespace std::chrono_literals;

TEST(RwLockTest, KeepsAWriterApartFromEveryoneElse) {
    constexpr int ROUNDS = 500;
    RwLock lock;
    int first = 0;
    int second = 0;
    const auto work = [&] {
        for (int round = 0; round < ROUNDS; ++round) {
            {
                const std::lock_guard guard(lock);
                ++first;
                // Gives other threads a chance to run while the counters differ, so a reader
                // wrongly let in would see them unequal.
                std::this_thread::yield();
                ++second;
            }
            const std::shared_lock guard(lock);
            ASSERT_EQ(first, second);
        }
    };
    { const std::jthread threads[] = {std::jthread(work), std::jthread(work), std::jthread(work)}; }
    EXPECT_EQ(second, 3 * ROUNDS);
}

// Each reader leaves only when the other one is in, or is plainly being kept out. So the lock is never free unless it
// holds new readers back.
TEST(RwLockTest, LetsAWriterPastReadersThatOverlapWithoutAGap) {
    RwLock lock;
    std::mutex mutex;  // guards entries and over
    std::condition_variable changed;
    long entries = 0;
    bool over = false;
    // Two readers and the test itself: the writer starts only once both readers hold the lock.
    std::latch bothInside(3);
    const auto read = [&] {
        lock.lock_shared();
        bothInside.arrive_and_wait();
        for (;; lock.lock_shared()) {
            std::unique_lock guard(mutex);
            const long mine = ++entries;
            changed.notify_all();
            // Ends when the other reader has entered, or after 500 ms when the lock is holding it
            // back for the writer.
            changed.wait_for(guard, 500ms, [&] { return entries != mine || over; });
            // The guard ends with the loop body, before the header locks again. Keeping the mutex
            // there would deadlock with a writer that has the lock and wants the mutex.
            lock.unlock_shared();
            if (over) {
                return;
            }
        }
    };
    const std::jthread readers[] = {std::jthread(read), std::jthread(read)};
    bothInside.arrive_and_wait();
    const std::jthread writer([&] {
        const std::lock_guard writing(lock);
        const std::lock_guard guard(mutex);
        over = true;
        changed.notify_all();
    });

    std::unique_lock guard(mutex);
    EXPECT_TRUE(changed.wait_for(guard, 30s, [&] { return over; })) << "the writer starved";
    // Also lets the readers leave after a timeout, so they can be joined. The guard is declared
    // last and so frees the mutex before those joins.
    over = true;
}

using NamedThreadTest = PhoneTest;

TEST_F(NamedThreadTest, RunsUnderItsNameAndIsWaitedForByTheNextStartAndByItsOwnersEnd) {
    const auto noteName = [] {
        // Linux thread names have at most 15 characters and a terminator.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        AddNote(name);
    };
    {
        NamedThread thread;
        std::latch go(1);
        // The body waits at the latch, so the thread is certainly still running when that is
        // checked.
        ASSERT_TRUE(thread.Start("first", [&] {
            go.wait();
            noteName();
        }));
        EXPECT_TRUE(thread.IsRunning());
        go.count_down();
        // Must first wait for the first thread, which gives the notes their order; the end of the
        // block waits for this one.
        ASSERT_TRUE(thread.Start("second", noteName));
    }
    EXPECT_THAT(TakeNotes(), ElementsAre("first", "second"));
}

TEST_F(NamedThreadTest, ReportsThatItCannotStartAndCanTryAgain) {
    NamedThread thread;
    {
        const NoNewThreads shortage;
        EXPECT_FALSE(thread.Start("worker", [] { AddNote("refused"); }));
    }
    // The shortage is over here, but the refused start must not have left the object looking busy.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(Logged("E start thread worker fail"));

    EXPECT_TRUE(thread.Start("worker", [] { AddNote("ran"); }));
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_THAT(TakeNotes(), ElementsAre("ran"));
}

}  // namespace
}  // namespace tarv::test
