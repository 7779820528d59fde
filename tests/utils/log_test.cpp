/*
 * Checks the log macros, the allocation counter that other tests lean on, and the property store
 * with its switches. Static assertions settle at compile time how a function name is cut and which
 * argument types a format accepts. At run time a test either installs a sink that turns log lines
 * into notes, or clears the sink and captures standard error. The property tests set a key and
 * read it back, directly or through a switch, and also measure that reading allocates nothing and
 * makes no system call.
 */
#include "utils/log.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <latch>
#include <thread>

#include "hilog/workstation.h"
#include "support/allocation_counter.h"
#include "support/phone_test.h"
#include "utils/misc_helps.h"
#include "utils/property_switch.h"

// The linker's bounds of the section that holds the log formats.
extern "C" const char FORMATS_BEGIN[] __asm__("__start__hilog_");
// Linkers define `__start_X` and `__stop_X` for a section whose name X is a valid C identifier, so
// the section here is `_hilog_`.
extern "C" const char FORMATS_END[] __asm__("__stop__hilog_");

namespace tarv {
namespace {

// Every kind of function whose name needs cutting, in the namespace of the library's own classes.
struct Speaker {
    Speaker() { TARV_LOGI("-"); }
    ~Speaker() { TARV_LOGI("-"); }

    static const std::pair<int, const char*>* Pointer(const std::string& /*unused*/ = "") {
        TARV_LOGI("-");
        return nullptr;
    }

    // The brackets belong to the name and must survive, although a bracketed `[with T = ...]` at
    // the end of a signature is cut off.
    const Speaker& operator[](int /*unused*/) const {
        TARV_LOGI("-");
        return *this;
    }

    static void Lambda() {
        // The macro runs in the closure's own call operator, yet the name expected from it is the
        // enclosing `Speaker::Lambda`.
        [](int /*unused*/) { TARV_LOGI("-"); }(0);
    }
};

}  // namespace
}  // namespace tarv

namespace tarv::test {
namespace {

using logging::CutFunctionName;

// Either compiler's spelling, whichever builds this.
static_assert(CutFunctionName("int InitTarvAudio(const PlatformInfo*)") == "InitTarvAudio");
static_assert(CutFunctionName("virtual char *tarv::VeskPlatform::GetMMIOutput()") == "VeskPlatform::GetMMIOutput");
static_assert(CutFunctionName("std::function<void(int)> tarv::{anonymous}::Make(int)") == "Make");
// The first parenthesis opens the name of a namespace here, not the parameter list, and the return
// type repeats the same qualifiers.
static_assert(CutFunctionName("tarv::(anonymous namespace)::Row tarv::(anonymous namespace)::Find()") == "Find");
static_assert(CutFunctionName("void tarv::inner::(anonymous namespace)::Row::Fill()") == "Row::Fill");
// The `::` inside the appended `[with ...]` must not be taken for the end of the qualifiers.
static_assert(CutFunctionName("void tarv::Pool<T>::Add(T&) [with T = tarv::Stream]") == "Pool<T>::Add");

template <typename... Args>
constexpr bool Suits(std::string_view format) {
    // The call stands only inside decltype, so no argument is ever made; its result type alone
    // judges the format.
    return decltype(logging::ArgumentsOf(std::declval<Args>()...))::Suit(format);
}

static_assert(Suits<>("plain"));
// Small integers and enums go with the plain int conversions, and flags or a width such as `08` do
// not matter.
static_assert(Suits<bool, uint16_t, LogLevel>("%{public}d %u 0x%{public}08x"));
static_assert(Suits<int64_t, size_t>("%{public}lld %{public}zu"));
static_assert(Suits<std::string, char*, char (&)[4]>("%{public}s%s%s"));
static_assert(!Suits<>("%{public}d") && !Suits<int>("plain") && !Suits<int>("%d %d"), "counts differ");
static_assert(!Suits<int64_t>("%{public}d") && !Suits<int>("%{public}ld"), "widths differ");
static_assert(!Suits<int>("%{public}s") && !Suits<std::string>("%{public}d") && !Suits<int, char*>("%s %d"));
static_assert(!Suits<std::string_view>("%{public}s"), "it has no terminator");
// A double is refused even by its own `%f`, and so are `%n` and `%ls`, whatever the argument.
static_assert(!Suits<double>("%{public}d") && !Suits<double>("%f") && !Suits<int*>("%n") && !Suits<char*>("%ls"));
static_assert(!Suits<int>("%{private}d") && !Suits<int>("%{public}"));

constexpr const char* DEBUG = "vendor.tarv.audio.debug";

using LogTest = PhoneTest;

TEST_F(LogTest, GivesEveryLineItsTypeLevelDomainTagAndOrigin) {
    HiLogSetSink([](const HiLogLine& line) { Note("log", line.type, line.level, line.domain, line.tag, line.text); });
    // Must stay directly above the three calls, with each call on a line of its own and nothing in
    // between: offsets 0, 1 and 2 below are added to this number to get the expected origins.
    const int first = __LINE__ + 1;
    TARV_LOGI("%{public}s=%{public}d\n", std::string("gain"), -3);
    TARV_LOGW("0x%{public}x %s", 0xABU, "%d");
    TARV_LOGE("%{public}ld", int64_t{1} << 40);

    // The sink's note holds the domain in decimal, so 0xD002562 is compared as 218113378. The text
    // between the tag and `::TestBody` is left open.
    const auto line = [&](int level, int offset, const std::string& message) {
        return ::testing::AllOf(
            ::testing::StartsWith("log 3 " + std::to_string(level) + " " + std::to_string(0xD002562) + " TarvAudio "),
            ::testing::EndsWith("::TestBody:" + std::to_string(first + offset) + ": " + message));
    };
    // The newline that ends the first format is gone, the `%d` passed as an argument is not
    // expanded again, and 1 << 40 shows that no upper bits are lost.
    EXPECT_THAT(TakeNotes(), ElementsAre(line(4, 0, "gain=-3"), line(5, 1, "0xab %d"), line(6, 2, "1099511627776")));

    // Built from two pointers because the section can hold terminators between formats, where a
    // string made from one pointer would stop.
    const std::string formats(FORMATS_BEGIN, FORMATS_END);
    // The format lies there unexpanded, with the prefix for function and line already joined to it
    // at compile time.
    EXPECT_THAT(formats, HasSubstr("%{public}s:%{public}d: 0x%{public}x %s"));
}

TEST_F(LogTest, NamesTheFunctionByClassAndMethodAlone) {
    HiLogSetSink([](const HiLogLine& line) {
        const std::string text = line.text;
        // Drops the line number: in `Speaker::Lambda:7: -` the find gives 17, and the search back
        // from 16 meets the colon at 15, which leaves `Speaker::Lambda`.
        AddNote(text.substr(0, text.rfind(':', text.find(": -") - 1)));
    });
    // The temporary dies at the end of this statement, so its destructor's line comes before that
    // of `Pointer`.
    Speaker()[0];
    Speaker::Pointer();
    Speaker::Lambda();

    EXPECT_THAT(TakeNotes(), ElementsAre("Speaker::Speaker", "Speaker::operator[]", "Speaker::~Speaker",
                                         "Speaker::Pointer", "Speaker::Lambda"));
}

TEST_F(LogTest, GoesToStandardErrorAndCutsAnOverlongLine) {
    HiLogSetSink(nullptr);
    ::testing::internal::CaptureStderr();
    TARV_LOGW("%{public}s", std::string(100000, 'x'));
    TARV_LOGE("next");
    const Lines lines = MiscHelps::SplitString(::testing::internal::GetCapturedStderr(), "\n");

    // The second line must start cleanly after the cut one, so the cut keeps the line's newline.
    // The last, empty element is what follows the final newline.
    EXPECT_THAT(lines, ElementsAre(::testing::MatchesRegex("W D002562/TarvAudio: .*: x+"),
                                   ::testing::MatchesRegex("E D002562/TarvAudio: .*: next"), ""));
}

TEST_F(LogTest, WritesAndEvaluatesDetailsOnlyWhileTheRefreshedSwitchIsOn) {
    int evaluated = 0;
    // The argument has a side effect, so the counter tells whether it was evaluated at all.
    const auto detail = [&] { TARV_LOGD("detail %{public}d", ++evaluated); };
    MiscHelps::PropertySetValue(DEBUG, "true");
    // Still silent, because the new value counts only after RefDebug. The next call writes `detail
    // 1`, and the last is silent again since `TRUE` is not `true`.
    detail();
    TarvLog::RefDebug();
    detail();
    MiscHelps::PropertySetValue(DEBUG, "TRUE");
    TarvLog::RefDebug();
    detail();

    EXPECT_EQ(evaluated, 1);
    EXPECT_THAT(TakeLog(), ElementsAre("I detail 1"));
}

// What the tests below rely on.
TEST(AllocationCounterTest, SeesEveryWayToAllocateOnItsOwnThreadOnly) {
    // The pointer itself is volatile, so each store must happen and the compiler cannot drop an
    // allocation as unused.
    void* volatile block = nullptr;
    EXPECT_EQ(CountAllocations([&] { block = std::calloc(1, 1); }), 1);
    EXPECT_EQ(CountAllocations([&] { block = std::realloc(block, 5000); }), 1);
    std::free(block);
    EXPECT_EQ(CountAllocations([&] { block = operator new(1); }), 1);
    operator delete(block);
    EXPECT_GT(CountAllocations([] { MiscHelps::SplitString("inside,a,library", ","); }), 0);

    std::latch counting(1);
    // Started before the count, since creating a thread may itself allocate on this one.
    std::thread other([&] {
        counting.wait();
        MiscHelps::SplitString("on,another,thread", ",");
    });
    // Runs inside the count: it releases the other thread and joins it, so that thread's
    // allocations surely fall within the measured time.
    const auto letItAllocate = [&] {
        counting.count_down();
        other.join();
    };
    EXPECT_EQ(CountAllocations(letItAllocate), 0);
}

TEST_F(LogTest, AllocatesNothingForALine) {
    // Too long for the inline storage of common std::string implementations, so a copy made on the
    // way would be counted.
    const std::string text(300, 'x');
    HiLogSetSink(nullptr);
    ::testing::internal::CaptureStderr();
    const long allocations = CountAllocations([&] { TARV_LOGI("%{public}s %{public}d %{public}lx", text, 1, 2L); });

    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(text + " 1 2\n"));
    EXPECT_EQ(allocations, 0);
}

using PropertyTest = PhoneTest;

TEST_F(PropertyTest, StartFromThePhonesFileAndThenLiveInMemory) {
    const std::string file = "#off=1\nplain=1\r\nsum=a=b\nempty=\nbare\nchanged=old";
    WriteFile("/etc/properties", file);
    MiscHelps::PropertySetValue("changed", "new");

    const std::tuple<const char*, bool, const char*> cases[] = {
        {"plain", true, "1"},     {"sum", true, "a=b"},   {"empty", true, ""},
        {"changed", true, "new"}, {"bare", false, "def"}, {"#off", false, "def"},
    };
    for (const auto& [key, present, expected] : cases) {
        // An absent key must replace this with the default, not leave it as it was.
        std::string value = "stale";
        EXPECT_EQ(MiscHelps::PropertyGetValue(key, value, "def"), present) << key;
        EXPECT_EQ(value, expected) << key;
    }
    EXPECT_EQ(ReadFile("/etc/properties"), file);
}

TEST_F(PropertyTest, AreReadWithoutAllocating) {
    MiscHelps::PropertySetValue(DEBUG, "true");
    std::string present;
    std::string absent;
    // The keys have 23 and 29 characters, too many for common inline string storage, so building a
    // std::string from one would be counted. The four-character results fit inline.
    const auto read = [&] {
        MiscHelps::PropertyGetValue(DEBUG, present, "");
        MiscHelps::PropertyGetValue("vendor.tarv.audio.no.such.key", absent, "null");
        TarvLog::RefDebug();
    };

    EXPECT_EQ(CountAllocations(read), 0);
    EXPECT_EQ(present + absent, "truenull");
    EXPECT_TRUE(TarvLog::GetDebug());
}

// From here on, any system call but the one that exits kills the process.
bool ForbidSystemCalls() {
    // Loads the call's number; on a match the jump goes on to ALLOW, otherwise it skips one step
    // to KILL_PROCESS.
    sock_filter steps[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    const sock_fprog program = {std::size(steps), steps};
    // The first call must precede the second: without it the kernel refuses a filter from an
    // unprivileged process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(PropertyTest, AreReadWithoutASystemCall) {
#ifdef TARV_SANITIZER_OWNS_HEAP
    GTEST_SKIP() << "a sanitizer makes system calls of its own";
#endif
    constexpr int NO_FILTER = 77;
    MiscHelps::PropertySetValue(DEBUG, "true");
    // The filter cannot be removed again, so it is installed in a child that may be killed without
    // ending the test run.
    const pid_t child = fork();
    if (child == 0) {
        if (!ForbidSystemCalls()) {
            _exit(NO_FILTER);
        }
        std::string value;
        TarvLog::RefDebug();
        _exit(MiscHelps::PropertyGetValue(DEBUG, value, "") && TarvLog::GetDebug() ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == NO_FILTER) {
        GTEST_SKIP() << "system calls cannot be filtered here";
    }
    // The raw status is 0 only after a normal exit with code 0; death by the filter's signal gives
    // another value.
    EXPECT_EQ(status, 0);
}

TEST_F(PropertyTest, ASwitchFollowsAChangeAtTheVeryNextReadWhileOthersPollIt) {
    WriteFile("/etc/properties", "switch=true");
    PropertySwitch property("switch");
    EXPECT_EQ(PropertySwitch("absent").Read(), PropertySwitch::UNSET);
    EXPECT_EQ(property.Read(), PropertySwitch::ON);

    // Declared after the switch, so it is stopped and joined before the switch goes, even when an
    // assertion leaves the test early.
    const std::jthread poller([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            property.Read();
        }
    });
    const std::pair<const char*, PropertySwitch::State> changes[] = {
        {"false", PropertySwitch::OFF}, {"true", PropertySwitch::ON}, {"True", PropertySwitch::UNSET}};
    for (int round = 0; round < 1000; ++round) {
        for (const auto& [text, state] : changes) {
            MiscHelps::PropertySetValue("switch", text);
            // The poller reads the same object, so an older state that it stored after the change
            // would show up here.
            ASSERT_EQ(property.Read(), state) << round;
        }
    }
}

}  // namespace
}  // namespace tarv::test
