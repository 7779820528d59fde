/*
 * Tests how VirtualDsp shares one algorithm among several stream handles and decides whose mode
 * runs. Each mode sends one mark on entry and another on exit, so the list returned by Open or
 * Close spells out the switches made. Open records a handle's wishes and chooses again, and Close
 * removes them and chooses among the rest or goes idle when no user is left. The last tests cover
 * forwarded parameters and calls from several threads.
 */
#include <map>
#include <thread>
#include <utility>

#include "dsp/dsp_algo.h"
#include "dsp/dsp_test.h"

namespace tarv::test {
namespace {

// The names start at 10 because the mode 'long' uses the marks 1 to 6.
enum : char { IN_A = 10, EXIT_A, IN_B, EXIT_B, IN_C, EXIT_C, IDLE, IN_ULTRA, ULTRA_IDLE };

class VirtualDspTest : public DspTest {
protected:
    VirtualDspTest() {
        Configure(Algo(PSZ, Mode("a", Mark(IN_A), Mark(EXIT_A)) + Mode("b", Mark(IN_B), Mark(EXIT_B)) +
                                Mode("c", Mark(IN_C), Mark(EXIT_C)) + Mode("idle", Mark(IDLE)) +
                                Mode("long", Mark(1) + Mark(2) + Mark(3), Mark(4) + Mark(5) + Mark(6))) +
                  Algo(ULTRA, Mode("u", Mark(IN_ULTRA)) + Mode("idle", Mark(ULTRA_IDLE))));
    }
};

TEST_F(VirtualDspTest, RunsTheModeOfTheSmallestPriorityAndTheNewestOfEqualOnes) {
    EXPECT_EQ(Open(1, PSZ, "a", 10), Marks({IN_A}));
    EXPECT_EQ(Open(2, PSZ, "b", 5), Marks({EXIT_A, IN_B}));
    EXPECT_EQ(Open(3, PSZ, "c", 5), Marks({EXIT_B, IN_C}));
    EXPECT_EQ(Close(3), Marks({EXIT_C, IN_B}));

    // The choice has not changed, yet the entry list is sent again. There is no exit, because the
    // mode was not left.
    EXPECT_EQ(Open(4, PSZ, "c", 20), Marks({IN_B}));
    EXPECT_EQ(Close(1), Marks({IN_B}));
    EXPECT_THAT(Close(7), IsEmpty());
    EXPECT_EQ(Close(2), Marks({EXIT_B, IN_C}));
    // When the last user goes, the idle mode runs in place of the exit list.
    EXPECT_EQ(Close(4), Marks({IDLE}));
}

TEST_F(VirtualDspTest, AmongEqualUsersThatRemainTheLowestHandleWins) {
    Open(1, PSZ, "a", 5);
    Open(-2, PSZ, "b", 5);
    Open(2, PSZ, "a", 5);
    Open(3, PSZ, "c", 1);
    // Handle 2 asked last, but recency counts only at the moment of a request. After a close the
    // search goes by handle, so -2 with mode b wins.
    EXPECT_EQ(Close(3), Marks({EXIT_C, IN_B}));
}

TEST_F(VirtualDspTest, AUserOfTheLargestPriorityKeepsTheAlgorithmButIsNotReturnedTo) {
    Open(1, PSZ, "a", INT32_MAX);
    Open(2, PSZ, "b", 5);
    // Mode b keeps running although its user has gone, since handle 1 does not qualify at
    // INT32_MAX. It still counts as a user, so the idle mode waits for its close.
    EXPECT_THAT(Close(2), IsEmpty());
    EXPECT_EQ(Close(1), Marks({IDLE}));
}

TEST_F(VirtualDspTest, AHandlesNewRequestReplacesItsEarlierOneBeforeTheChoice) {
    Open(1, PSZ, "a", 1);
    EXPECT_EQ(Open(1, PSZ, "b", 5), Marks({EXIT_A, IN_B}));
    Open(2, PSZ, "c", 7);
    // Handle 1 now has priority 9, so handle 2 wins with 7. Had the earlier 5 survived, mode b
    // would have stayed.
    EXPECT_EQ(Open(1, PSZ, "a", 9), Marks({EXIT_B, IN_C}));
}

TEST_F(VirtualDspTest, AFailedSendEndsTheInListAndLeavesTheDspIdleAndTheUsersAsTheyWere) {
    Open(1, PSZ, "a", 10);
    FailMark(2);
    // Mark 3 is not sent after the failure of 2. The idle mode then puts the DSP into a known
    // state, as mode a has already been left.
    EXPECT_EQ(Open(2, PSZ, "long", 5), Marks({EXIT_A, 1, 2, IDLE}));
    EXPECT_TRUE(Logged("E msg send fail"));

    EXPECT_THAT(Close(2), IsEmpty());
    // Handle 1 still wins with 10 against 20, and enters from idle, hence no exit mark.
    EXPECT_EQ(Open(3, PSZ, "b", 20), Marks({IN_A}));
    EXPECT_EQ(Open(1, PSZ, "unknown", 1), Marks({EXIT_A, IDLE}));
    // The unknown mode did not replace the handle's old request, so mode a comes back.
    EXPECT_EQ(Close(3), Marks({IN_A}));
}

TEST_F(VirtualDspTest, AFailedSendEndsTheExitListButNotTheSwitch) {
    Open(1, PSZ, "long");
    FailMark(5);
    // Mark 6 is skipped, but the new mode is entered all the same.
    EXPECT_EQ(Open(1, PSZ, "a"), Marks({4, 5, IN_A}));
    EXPECT_TRUE(Logged("E place IN_NORMAL_ROOM mode long exit fail"));
}

TEST_F(VirtualDspTest, AnAlgorithmWhoseFirstRequestFailsGoesIdleAndIsNotKept) {
    // The idle mode runs once for the failed switch and once as the algorithm is dropped.
    EXPECT_EQ(Open(1, PSZ, "unknown"), Marks({IDLE, IDLE}));
    EXPECT_THAT(Close(1), IsEmpty());
}

TEST_F(VirtualDspTest, WithoutADspNothingIsKeptAndALaterRequestStartsAfresh) {
    Remove("/dev/coproc");
    Open(1, PSZ, "a", 1);
    EXPECT_TRUE(Logged("E soc hifi is not available"));
    EXPECT_TRUE(Logged("E idle mode run fail"));

    WriteFile("/dev/coproc", "");
    // Had handle 1 been kept, its smaller priority would have brought mode a here.
    EXPECT_EQ(Open(2, PSZ, "b", 5), Marks({IN_B}));
}

TEST_F(VirtualDspTest, AListIsAllThatItsHandleWantsUnlessItIsEmpty) {
    Open(1, PSZ, "a");
    // The algorithm missing from the new list goes idle before the new one is entered.
    EXPECT_EQ(Open(1, ULTRA, "u"), Marks({IDLE, IN_ULTRA}));
    EXPECT_TRUE(Logged("I erase algo DspPszAlgo"));

    VirtualDsp::Instance()->Open(1, {});
    EXPECT_THAT(TakeDsp(), IsEmpty());

    VirtualDsp::Instance()->Open(1, {{0, {PSZ, "a"}}, {0, {ULTRA, "u"}}, {0, {PSZ, "b"}}});
    // Entries are handled in order. The second one for the same algorithm replaces the first, so
    // mode a is entered and left again.
    EXPECT_EQ(TakeDsp(), Marks({IN_A, IN_ULTRA, EXIT_A, IN_B}));
    EXPECT_TRUE(Logged("I stream 1 dsp algo info: DspPszAlgo:a,DspUltraAlgo:u,DspPszAlgo:b"));
    // The ultra algorithm was created first and is closed first, whatever the order in the list.
    EXPECT_EQ(Close(1), Marks({ULTRA_IDLE, IDLE}));
}

TEST_F(VirtualDspTest, AnEntryThatCannotBeCreatedDoesNotStopTheOthers) {
    Configure(Algo(PSZ, Mode("a", Mark(IN_A))));
    VirtualDsp::Instance()->Open(3, {{0, {"Unknown", "a"}}, {0, {ULTRA, "u"}}, {0, {PSZ, "a"}}});

    EXPECT_EQ(TakeDsp(), Marks({IN_A}));
    EXPECT_THAT(TakeLog(), ::testing::IsSupersetOf(
                               {"E invalid dsp algo class Unknown", "E create dsp Unknown algo fail for stream 3",
                                "E not have -TDspUltraAlgo node", "E create dsp DspUltraAlgo algo fail for stream 3"}));
}

// For the sanitizers: the thread logs while the process takes the fixture's library apart.
TEST_F(VirtualDspTest, TheCapturedLogOutlivesTheStandbyThread) {
    const auto exitWithTheThreadRunning = [this] {
        Open(1, ULTRA, "u");
        // Runs the static destructors while the standby thread is alive. The death test does this
        // in a child process, so the test program itself goes on.
        std::exit(EXIT_SUCCESS);
    };
    EXPECT_EXIT(exitWithTheThreadRunning(), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST_F(VirtualDspTest, WithoutItsSectionAtTheFirstUseItStaysOff) {
    WriteConfig("");
    EXPECT_THAT(Open(1, PSZ, "a"), IsEmpty());

    Configure(Algo(PSZ, Mode("a", Mark(IN_A))));
    // The first use settled the matter. A section written later is not looked for, and the refusal
    // is logged once only.
    EXPECT_THAT(Open(1, PSZ, "a"), IsEmpty());
    EXPECT_THAT(Close(1), IsEmpty());
    EXPECT_THAT(TakeLog(), ElementsAre("I not support virtual dsp"));
}

// Answers a query for its own name.
class ListeningAlgo : public DspAlgo {
public:
    explicit ListeningAlgo(const std::string& className) : DspAlgo(className, 0) {}

    void SetParameters(const StrParams& params) override { Note(GetName(), params.ToStr()); }
    // An empty text means no answer and lets the next algorithm be asked.
    std::string GetParameters(const StrParams& params) override { return params.Has(GetName()) ? GetName() : ""; }
};

TEST_F(VirtualDspTest, ParametersGoToTheLiveAlgorithmsInOrderOfCreation) {
    Configure(Algo("X", Mode("m", Mark(1))) + Algo("Y", Mode("m", Mark(2))));
    for (const std::string name : {"X", "Y"}) {
        // The name is captured by value because the registered function outlives the loop.
        DspAlgo::RegisterClassFunc(name, [name] { return std::make_unique<ListeningAlgo>(name); });
    }
    Open(1, "Y", "m");
    Open(2, "X", "m");

    VirtualDsp::Instance()->SetParameters(StrParams("k=v"));
    EXPECT_THAT(TakeNotes(), ElementsAre("Y k=v", "X k=v"));
    // Both could answer, but Y was created first and its answer ends the search.
    EXPECT_EQ(VirtualDsp::Instance()->GetParameters(StrParams("X;Y")), "Y");
    EXPECT_EQ(VirtualDsp::Instance()->GetParameters(StrParams("X")), "X");
}

TEST_F(VirtualDspTest, SwitchesFromSeveralThreadsNeverMixTheirLists) {
    DiscardLog();
    // Handle 0 stays open throughout, so the algorithm always has a user and no idle message gets
    // in between.
    Open(0, PSZ, "c", 9);
    const auto comeAndGo = [](int handle, const char* mode) {
        for (int i = 0; i < 20; ++i) {
            // The handle serves as the priority too. Both 1 and 2 beat the 9 of the background
            // mode.
            VirtualDsp::Instance()->Open(handle, {{handle, {PSZ, mode}}});
            VirtualDsp::Instance()->Close(handle);
        }
    };
    {
        const std::jthread first(comeAndGo, 1, "a");
        const std::jthread second(comeAndGo, 2, "b");
    }

    // Maps each exit message to the entry message that must have come before it.
    const std::map<std::string, std::string> entryOf = {{Marks({EXIT_A})[0], Marks({IN_A})[0]},
                                                        {Marks({EXIT_B})[0], Marks({IN_B})[0]},
                                                        {Marks({EXIT_C})[0], Marks({IN_C})[0]}};
    std::string running = Marks({IN_C})[0];
    const Lines sent = TakeDsp();
    // Two threads make 20 rounds of two calls, and each call sends at least an entry list.
    ASSERT_GE(sent.size(), 80U);
    for (const std::string& message : sent) {
        if (const auto exit = entryOf.find(message); exit != entryOf.end()) {
            // Only the running mode may be left, and after that nothing runs until the next entry.
            ASSERT_EQ(std::exchange(running, ""), exit->second);
        } else {
            // An entry is allowed after an exit or as a repeat of the running mode. Anything else
            // means that two switches overlapped.
            ASSERT_THAT(std::exchange(running, message), ::testing::AnyOf("", message));
        }
    }
    EXPECT_EQ(running, Marks({IN_C})[0]);
}

}  // namespace
}  // namespace tarv::test
