/*
 * Builds chains whose steps load a fake shared library, and checks what the chain tells its
 * modules, in which order it calls them and how long the library stays loaded. Tests prepare the
 * fake with InstallAlgo, SetResult or OnCall where they need to, call Build, run audio with
 * Period, and then compare the log and the notes that the fake's entries left. Taking the log or
 * the notes empties them, so an expectation covers what came since the last take, and the order of
 * the checks matters.
 */
#include "algo/chain_test.h"

namespace tarv::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::Matcher;
using ::testing::StartsWith;

using AlgoLibTest = ChainTest;

// The numbers by which modules address each other. The log names the receiver first: "can't find
// module 2 for module 1" means that increment tried to reach twice.
constexpr uint64_t INCREMENT_UID = 1;
constexpr uint64_t TWICE_UID = 2;
constexpr uint64_t PASS_UID = 3;

// Compares a whole record at once, including what a test does not name. Members left out of an
// aggregate initialiser are zero, so the unused ports of a format have to be zero too.
template <typename Record>
std::string HexOf(const Record& record) {
    return Hex({reinterpret_cast<const char*>(&record), sizeof record});
}

const algo_io_format_t& FormatGivenToIncrement() {
    // The pointer is dereferenced unchecked, so a Build in which increment got its format has to
    // come first.
    return *static_cast<const algo_io_format_t*>(Kept("increment.format"));
}

TEST_F(AlgoLibTest, ACaptureModuleIsToldItsPortsAndWhereTheMicrophonesAre) {
    // Channel 1 of the map is ec, which alone gets 16000 Hz, 10 ms and 32 bits on the way in.
    const std::string children = MapXml("out", "main") + FormatXml("in", "1", FormatAttrs("16000", 10, 32));
    Build({.map = "top,ec,right bottom,main",
           .steps = FakeStep("increment", children),
           .format = FormatAttrs("8000,48000")});

    // The three microphones share port 0, and ec has port 1 to itself. The 20 ms come from the
    // stream's format in InfoOf, as the chain's own format says 1 ms. micPositionMap is indexed by
    // position and holds places in the input map, with ec counted: main is at place 3, top at 0
    // and right bottom at 2, while -1 marks a position without a microphone.
    const algo_io_format_t expected = {
        .inPorts = {{.rate = 48000, .channels = 3, .bitWidth = 16, .frameMs = 20},
                    {.rate = 16000, .channels = 1, .bitWidth = 32, .frameMs = 10}},
        .inInterlaced = 1,
        .inPortNum = 2,
        .outPorts = {{.rate = 48000, .channels = 1, .bitWidth = 16, .frameMs = 20}},
        .outInterlaced = 1,
        .outPortNum = 1,
        .micPositionMap = {3, 0, -1, -1, -1, 2},
        .outChannelMap = {-1, -1, -1, -1, -1, -1},
    };
    EXPECT_EQ(HexOf(FormatGivenToIncrement()), HexOf(expected));
    EXPECT_THAT(TakeLog(), Contains("I AlgoLib stream 7: mic map=3 0 -1 -1 "));
}

TEST_F(AlgoLibTest, APlaybackModuleIsToldWhereTheOutputsAre) {
    // Planar output gives each of the six channels its own port. Left is named second, so
    // outChannelMap starts with 1; right is named first, so 0 follows; third is named last, which
    // puts 5 into the third entry.
    const std::string outputs = MapXml("out", "right,left,sixth,fifth,forth,third");
    Build({.map = "mono", .steps = FakeStep("increment", outputs), .interlaced = false, .playback = true});

    const algo_io_format_t& format = FormatGivenToIncrement();
    EXPECT_EQ(format.outInterlaced, 0);
    EXPECT_EQ(format.outPortNum, 6);
    EXPECT_EQ(format.outPorts[5].channels, 1);
    EXPECT_THAT(format.outChannelMap, ElementsAre(1, 0, 5, 4, 3, 2));
    EXPECT_THAT(format.micPositionMap, ElementsAre(-1, -1, -1, -1, -1, -1));
    EXPECT_THAT(TakeLog(), Contains("I AlgoLib stream 7: out map=1 0 5 4 3 2 "));
}

TEST_F(AlgoLibTest, InitGetsTheSceneNumberBetweenTheTwoCallbacks) {
    // During init a module can already ask for parameters but cannot send messages, since the
    // transmit callback arrives only afterwards.
    OnCall("increment.init", [] {
        EXPECT_NE(Kept("increment.get_param"), nullptr);
        EXPECT_EQ(Kept("increment.transmit"), nullptr);
        return 0;
    });
    for (const char* scene : {"VoipScene", "RecordScene", "PreprcScene"}) {
        // A pointer kept from the build before would make the check inside init fail.
        Keep("increment.transmit", nullptr);
        Build({.steps = FakeStep("increment")}, scene);
    }

    // The input device 4, the output device 2, and the scene: 3 for VoipScene, 4 for RecordScene,
    // 5 for PreprcScene.
    EXPECT_THAT(TakeNotes("increment.init"),
                ElementsAre("increment.init 4 2 3", "increment.init 4 2 4", "increment.init 4 2 5"));
}

TEST_F(AlgoLibTest, AStepThatCannotBeMadeLeavesTheAudioAloneAndNothingLoaded) {
    WriteFile("/vendor/lib64/soundfx/libtext.so", "no library");
    std::string manyChannels = "main";
    // Adds 32 names to the first. The chain below is planar, so these 33 channels become 33 ports,
    // more than a step may have.
    for (int channel = 1; channel < 33; ++channel) {
        manyChannels += ",main";
    }
    // Lists just the errors that come before the two lines shared by all rows. Text from the
    // system's loader is matched by its beginning.
    const struct {
        std::string name;
        std::string module;
        std::string children;
        std::vector<Matcher<std::string>> errors;
    } cases[] = {
        {"absent", "m", "", {StartsWith("so path /vendor/lib64/soundfx/libabsent.so is invalid")}},
        {"text", "m", "", {StartsWith("AlgoModule: text /")}},
        {"fake_algo", "absent", "", {StartsWith("AlgoModule: dlsym absent failed error is /")}},
        {"fake_algo", "no_api", "", {}},
        // The step before has loaded the library, yet these two do not get to use it.
        {"fake_algo", "twice", MapXml("in", "left"), {"AlgoLib stream 7: map left invalid for fake_algo_twice"}},
        {"fake_algo", "twice", MapXml("in", manyChannels), {"AlgoLib stream 7: ports num 33 over for fake_algo_twice"}},
    };
    for (auto row : cases) {
        const std::string step = row.name + "_" + row.module;
        SCOPED_TRACE(step);
        Build({"main", PrepareStep() + FakeStep("increment") + LibStep(row.name, row.module, row.children), false});

        row.errors.emplace_back("AlgoLib stream 7: api is null for " + step);
        row.errors.emplace_back("stream 7, algo " + step + " create handle fail for scene VoipScene");
        EXPECT_THAT(TakeErrors(), ElementsAreArray(row.errors));
        EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
        // Init starts only when all steps have been created, so the step before the bad one has
        // nothing but its creation to undo.
        EXPECT_THAT(TakeNotes(), ElementsAre("increment.create", "increment.destroy"));
        EXPECT_FALSE(IsLoaded("fake_algo"));
    }
}

TEST_F(AlgoLibTest, ALibraryThatWasMissingIsLookedForAgainByTheNextBuild) {
    const ChainXml xml{.steps = PrepareStep() + LibStep("late", "increment")};
    Build(xml);
    // Puts the fake library where the first build found none. If that failure were remembered, the
    // audio would stay 1, 2.
    InstallAlgo("fake_algo", "late");
    Build(xml);

    EXPECT_THAT(Period({1, 2}), ElementsAre(2, 3));
}

// Undoing runs from the last step back, and a step gets only the calls that match its successes. A
// failed create needs neither deinit nor destroy, a failed init needs destroy alone, and a failed
// transmit callback follows a good init and so needs both.
TEST_F(AlgoLibTest, AFailingEntryUndoesJustWhatWasDone) {
    const std::string initFail = "stream 7, algo fake_algo_twice init fail for scene VoipScene";
    const struct {
        std::string failing;
        Lines errors;
        Lines calls;
    } cases[] = {
        {"twice.create",
         {"AlgoLib stream 7: create algo handle fail for fake_algo_twice",
          "stream 7, algo fake_algo_twice create handle fail for scene VoipScene"},
         {"increment.create", "twice.create", "increment.destroy"}},
        {"twice.init",
         {"AlgoLib stream 7: algo init fail for fake_algo_twice", initFail},
         {"increment.create", "twice.create", "increment.init 4 2 3", "twice.init 4 2 3", "twice.destroy",
          "increment.deinit", "increment.destroy"}},
        {"twice.set_transmit_callback",
         {initFail},
         {"increment.create", "twice.create", "increment.init 4 2 3", "twice.init 4 2 3", "twice.deinit",
          "twice.destroy", "increment.deinit", "increment.destroy"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.failing);
        // Otherwise the failure of twice.create set by the first row would still strike in the
        // later ones.
        ForgetActions();
        SetResult(row.failing, 1);
        Build({.steps = PrepareStep() + FakeStep("increment") + FakeStep("twice")});

        EXPECT_EQ(TakeErrors(), row.errors);
        EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
        EXPECT_EQ(TakeNotes(), row.calls);
        EXPECT_FALSE(IsLoaded("fake_algo"));
    }
}

TEST_F(AlgoLibTest, OtherScenesCannotRunAModule) {
    Build({.steps = PrepareStep() + FakeStep("increment")}, "CommonScene");

    EXPECT_THAT(TakeErrors(), ElementsAre("AlgoLib stream 7: invalid scene CommonScene for fake_algo_increment",
                                          "stream 7, algo fake_algo_increment init fail for scene CommonScene"));
    // The scene is refused before the module's own init is called, so there is no deinit either.
    EXPECT_THAT(TakeNotes(), ElementsAre("increment.create", "increment.destroy"));
}

TEST_F(AlgoLibTest, ALibraryStaysLoadedFromItsFirstUserToItsLast) {
    const AlgoChain::Info info = InfoOf({.steps = PrepareStep() + FakeStep("increment")});
    EXPECT_FALSE(IsLoaded("fake_algo"));
    AlgoChainWrap other;
    other.Create(info);
    other.Create(info);
    chain.Create(info);
    other.Reset();

    EXPECT_THAT(Period({1, 2}), ElementsAre(2, 3));
    // Logged once for three creates: the count never fell back to zero in between, so the library
    // was not loaded anew.
    EXPECT_EQ(CountLogged("AlgoModule: name=fake_algo, refCnts=1"), 1);
    TakeLog();

    chain.Reset();
    // The module is deinitialised and destroyed while its code is still mapped; dlclose has to
    // come last.
    EXPECT_THAT(
        TakeLog(),
        ElementsAre("I stream 7: desturct chain uid=0", "I AlgoLib stream 7: to deinit algo for fake_algo_increment",
                    "I AlgoLib stream 7: to destroy algo for fake_algo_increment",
                    "I ~AlgoLib stream 7: name=fake_algo, Ref=0",
                    "I AlgoLib stream 7: to erase algo for fake_algo_increment", "I AlgoModule: dlclose lib"));
    EXPECT_FALSE(IsLoaded("fake_algo"));
}

TEST_F(AlgoLibTest, AModuleTakesOverTheStepsThatItAcceptsAndTheyOutliveIt) {
    InstallAlgo("gain");
    SetResult("increment.takes_sub", 1);
    // Increment may use the modules it took until its destroy has returned, so their libraries
    // have to stay until then.
    OnCall("increment.destroy", [this] {
        EXPECT_TRUE(IsLoaded("gain"));
        return 0;
    });
    const std::string flagged = LibStep("gain", "gain_module", MapXml("in,out", "main"), "submodule='true'");
    // Twice carries no submodule flag, yet increment is offered it as well and takes it.
    Build({.steps = PrepareStep() + FakeStep("increment") + flagged + FakeStep("twice")});

    EXPECT_EQ(chain.GetDesc(), "prepare->fake_algo_increment");
    EXPECT_THAT(Period({1, 2}), ElementsAre(2, 3));
    chain.Reset();
    // Modules are registered before their host's init. The chain itself neither initialises nor
    // runs twice, and destroys it after increment.
    EXPECT_THAT(TakeNotes(),
                ElementsAre("increment.create", StartsWith("increment.register_sub_module"), "twice.create",
                            "increment.register_sub_module 2", "increment.init 4 2 3", "increment.process",
                            "increment.deinit", "increment.destroy", "twice.destroy"));
    EXPECT_FALSE(IsLoaded("gain"));
    EXPECT_FALSE(IsLoaded("fake_algo"));
}

TEST_F(AlgoLibTest, ABuiltInStepIsNeverTakenOver) {
    // Increment would accept, so a refusal comes from the lookup: it fails at the library, then at
    // the module, then at the class of the step. The step stays in the chain on its own.
    SetResult("increment.takes_sub", 1);
    const struct {
        std::string name;
        std::string module;
        std::string error;
    } cases[] = {
        {"prepare", "m", "fail to find lib for sub algo prepare_m"},
        {"fake_algo", "m", "fail to find module for sub algo fake_algo_m"},
        {"fake_algo", "twice", "sub algo fake_algo_twice type error"},
    };
    for (const auto& row : cases) {
        Build({.steps = FakeStep("increment") + "<Algo class='AlgoPrepare' name='" + row.name + "' module='" +
                        row.module + "'/>"});
        EXPECT_THAT(TakeErrors(), Contains("AlgoLib stream 7: " + row.error));
        EXPECT_EQ(chain.GetDesc(), "fake_algo_increment->" + row.name + "_" + row.module);
    }
}

TEST_F(AlgoLibTest, ASubModuleThatNoStepTakesFailsTheBuild) {
    // In turn: no step before, a built-in one, and a module that does not accept others.
    for (const std::string& before : {std::string(), PrepareStep(), PrepareStep() + FakeStep("increment")}) {
        SCOPED_TRACE(before);
        Build({.steps = before + SubStep("twice")});

        EXPECT_THAT(TakeErrors(), ElementsAre("AlgoLib stream 7: no algo takes sub algo fake_algo_twice",
                                              "stream 7, algo fake_algo_twice init fail for scene VoipScene"));
        EXPECT_THAT(Period({1, 2}), ElementsAre(1, 2));
        EXPECT_THAT(TakeNotes("twice"), IsEmpty());
        EXPECT_FALSE(IsLoaded("fake_algo"));
    }
}

TEST_F(AlgoLibTest, AModuleSendsMessagesToThoseInUseFromInsideAPeriod) {
    Build({.steps = PrepareStep() + FakeStep("increment") + FakeStep("pass")});
    // Kept answers a pointer to const, which has to lose its const before it can become a function
    // pointer.
    const auto transmit = reinterpret_cast<algo_transmit_t>(const_cast<void*>(Kept("increment.transmit")));
    char message[3] = {};
    // One is in the library but not in use, and the other takes no messages.
    EXPECT_EQ(transmit(INCREMENT_UID, TWICE_UID, message, sizeof message), -1);
    EXPECT_EQ(transmit(INCREMENT_UID, PASS_UID, message, sizeof message), -1);
    EXPECT_THAT(TakeErrors(),
                ElementsAre("AlgoLib can't find module 2 for module 1", "AlgoLib can't find module 3 for module 1"));

    // Brings twice into use through another chain, which has to live until the period has run.
    const AlgoChain other(InfoOf({.steps = FakeStep("twice")}));
    SetResult("twice.receive", 42);
    // A transmit that waited for something held by the running period would hang here.
    OnCall("increment.process", [&] {
        EXPECT_EQ(transmit(INCREMENT_UID, TWICE_UID, message, sizeof message), 42);
        return 0;
    });
    Period({1, 2});
    // The sender 1 and the three bytes of the message.
    EXPECT_THAT(TakeNotes("twice.receive"), ElementsAre("twice.receive 1 3"));
}

}  // namespace
}  // namespace tarv::test
