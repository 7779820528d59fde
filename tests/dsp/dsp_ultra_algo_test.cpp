/*
 * Tests how the ultra algorithm holds back the messages that follow a standby command and has a
 * background thread send them later. A replaced pthread_create lets the tests hold, refuse and
 * count threads, so that the order of events does not depend on timing. The fixture starts with
 * threads held. A test makes its requests, calls ReleaseThreads, then waits for log lines before
 * it looks at the DSP's record, because the thread may be writing that record.
 */
#include "dsp/dsp_ultra_algo.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include "dsp/dsp_test.h"

namespace tarv::test {
namespace {

std::atomic<bool> refuseThreads;
std::atomic<bool> holdThreads;
std::atomic<int> threadsStarted;

// A thread gets a single pointer, so the real entry and its argument travel together in this.
struct ThreadBody {
    void* (*run)(void*);
    void* argument;
};

void* RunOnceReleased(void* owned) {
    // Takes over the object allocated in pthread_create, so it is freed when the thread's body
    // returns.
    const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(owned));
    // Blocks while the flag is true and returns at once if it is already false, so a release
    // before the thread gets here is not lost.
    holdThreads.wait(true);
    return body->run(body->argument);
}

void ReleaseThreads() {
    // The value has to change before the notification. A waiter that wakes and still sees true
    // goes back to sleep.
    holdThreads = false;
    holdThreads.notify_all();
}

}  // namespace
}  // namespace tarv::test

// Every thread of this program starts here. A sanitizer must still see it, so its own entry goes first.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                              void* argument) noexcept {
    using namespace tarv::test;
    // EAGAIN is how the real function reports that it lacks the resources for a thread. A refused
    // thread is not counted.
    if (refuseThreads) {
        return EAGAIN;
    }
    ++threadsStarted;
    void* sanitizers = dlsym(RTLD_DEFAULT, "__interceptor_pthread_create");
    // RTLD_NEXT looks behind this program's own definition. The default search would find this
    // very function and recurse.
    void* create = sanitizers != nullptr ? sanitizers : dlsym(RTLD_NEXT, "pthread_create");
    return reinterpret_cast<decltype(&pthread_create)>(create)(thread, attributes, RunOnceReleased,
                                                               new ThreadBody{run, argument});
}

namespace tarv::test {
namespace {

// The type is char so that the names can go straight into Marks. They count up from 10 to IDLE at
// 16.
enum : char { START = 10, RESUME, STANDBY, CLOSE_1, CLOSE_2, TUNE, IDLE };

// The standby thread stays at its start until a test releases it, so no window ends however slowly the test runs.
class DspUltraAlgoTest : public DspTest {
protected:
    DspUltraAlgoTest() {
        holdThreads = true;
        // The command numbers are what the algorithm reacts to: 3 begins a standby, while 0 and 9
        // wake it up. The others are ordinary messages.
        Configure(Algo(ULTRA, Mode("start", Mark(START, 0)) + Mode("resume", Mark(RESUME, 9) + Mark(TUNE)) +
                                  Mode("pause", Mark(STANDBY, 3) + Mark(CLOSE_1, 4) + Mark(CLOSE_2, 5)) +
                                  Mode("standby", Mark(STANDBY, 3)) + Mode("tune", Mark(TUNE)) +
                                  Mode("idle", Mark(IDLE))));
    }

    // A thread still held would otherwise stay blocked before its own body and could not end.
    ~DspUltraAlgoTest() override { ReleaseThreads(); }

    // Leaves the DSP's record alone, which the standby thread may be writing.
    static void Request(const std::string& mode) { VirtualDsp::Instance()->Open(1, {{0, {ULTRA, mode}}}); }

    // Waits until `count` messages have gone out since the test began.
    Lines AwaitDsp(int count) const {
        // The log is counted from the start of the test, so `count` includes messages that Open or
        // Close has already taken.
        EXPECT_TRUE(AwaitLogged("I send msg 0x", count));
        return TakeDsp();
    }
};

TEST_F(DspUltraAlgoTest, ItsPacketsCarryItsOwnModuleId) {
    Configure(Algo(ULTRA, Mode("m", Msg("1,7,2", "NoResult,CommonPacket", "none", ""))));
    // 0800 stands where the other algorithm's packets have 0b00.
    EXPECT_THAT(Open(1, ULTRA, "m"), ElementsAre(ASYNC + "07000800030000000f0000000400000002000000"));
}

TEST_F(DspUltraAlgoTest, WhatFollowsAStandbyIsSentLaterEvenIfTheThreadWasNotYetWaitingAndTheAlgorithmIsGone) {
    EXPECT_EQ(Open(1, ULTRA, "pause"), Marks({STANDBY}));
    EXPECT_TRUE(Logged("I switch to place IN_NORMAL_ROOM mode pause success"));
    // The idle message falls into the same window, so closing shows nothing yet. It joins the
    // queue behind the two held messages.
    EXPECT_THAT(Close(1), IsEmpty());

    ReleaseThreads();
    // One standby sent directly and three messages sent by the thread make four.
    EXPECT_EQ(AwaitDsp(4), Marks({CLOSE_1, CLOSE_2, IDLE}));
    EXPECT_EQ(CountLogged("I send left msgs"), 3);
}

TEST_F(DspUltraAlgoTest, EitherWakeUpDropsWhatWasHeldBack) {
    Open(1, ULTRA, "pause");
    EXPECT_EQ(Open(1, ULTRA, "start"), Marks({START}));
    Open(1, ULTRA, "pause");
    EXPECT_EQ(Open(1, ULTRA, "resume"), Marks({RESUME, TUNE}));
    EXPECT_EQ(CountLogged("I no need to close, skip"), 2);

    Open(1, ULTRA, "standby");
    Close(1);
    ReleaseThreads();
    // Six messages went out before: two pauses of one each, start, the two of resume, and standby.
    // Only the idle message is left for the thread, which shows that the earlier CLOSE marks are
    // gone.
    EXPECT_EQ(AwaitDsp(7), Marks({IDLE}));
}

TEST_F(DspUltraAlgoTest, AFailedSendDropsTheRestAndLaterMessagesWaitForTheNextStandby) {
    FailMark(CLOSE_1);
    Open(1, ULTRA, "pause");
    ReleaseThreads();
    ASSERT_TRUE(AwaitLogged("E send msg fail"));

    // CLOSE_1 is the thread's failed attempt. TUNE is held although no window is open.
    EXPECT_EQ(Open(1, ULTRA, "tune"), Marks({CLOSE_1}));
    EXPECT_EQ(Open(1, ULTRA, "start"), Marks({START}));
    // The thread is running by now, so the record must not be taken until the wait is over.
    Request("standby");
    // The start in between did not drop TUNE, which follows the new standby.
    EXPECT_EQ(AwaitDsp(5), Marks({STANDBY, TUNE}));
}

TEST_F(DspUltraAlgoTest, OneThreadServesEveryAlgorithmObject) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Open(1, ULTRA, "start"), Marks({START}));
        EXPECT_EQ(Close(1), Marks({IDLE}));
    }
    EXPECT_EQ(threadsStarted, 1);
}

TEST_F(DspUltraAlgoTest, WithoutItsThreadItHoldsNothingBack) {
    refuseThreads = true;
    // With no thread to send them later, the messages after the standby go out at once.
    EXPECT_EQ(Open(1, ULTRA, "pause"), Marks({STANDBY, CLOSE_1, CLOSE_2}));
    EXPECT_EQ(Close(1), Marks({IDLE}));
    EXPECT_TRUE(Logged("E start thread ultraStandby fail"));
}

TEST_F(DspUltraAlgoTest, UnloadEndsTheThreadWithoutWaitingForTheWindow) {
    Request("pause");
    ReleaseThreads();
    ASSERT_TRUE(AwaitLogged("I In"));
    Request("tune");  // meanwhile the thread begins to wait
    DspUltraAlgo::StopStandbyThread();

    EXPECT_THAT(TakeLog(), Contains("I Exit"));
    // The held messages are given up on unload and not sent in a hurry.
    EXPECT_EQ(TakeDsp(), Marks({STANDBY}));
}

}  // namespace
}  // namespace tarv::test
