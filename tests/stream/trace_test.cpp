#include <dlfcn.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "config/environment.h"
#include "platform/hifi_log_dump.h"
#include "stream/stream_trace.h"
#include "support/phone_test.h"
#include "utils/misc_helps.h"

namespace {

// What every clock of this program shows, or 0 for the real ones.
std::atomic<int64_t> setTimeUs = 0;

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    if (const int64_t now = setTimeUs.load(std::memory_order_relaxed); now != 0) {
        *time = {now / tarv::US_PER_SECOND, now % tarv::US_PER_SECOND * tarv::NS_PER_US};
        return 0;
    }
    static const auto real = reinterpret_cast<decltype(&clock_gettime)>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real(clock, time);
}

namespace tarv::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr const char* ITEMS_PROPERTY = "vendor.tarv.audio.trace.items";
constexpr const char* TICKS_PROPERTY = "vendor.tarv.audio.trace.ticks";
constexpr int64_t HOUR_US = 3600 * US_PER_SECOND;

class TraceTest : public PhoneTest {
protected:
    TraceTest() { setTimeUs = US_PER_SECOND; }
    ~TraceTest() override { setTimeUs = 0; }

    // A new trace, with the limits that the properties give.
    void Restart() {
        trace.emplace();
        trace->SetTag("stream7");
        TakeLog();
    }

    void After(int64_t us, std::string_view point) {
        setTimeUs += us;
        trace->Dot(point);
    }

    void Periods(int count, int us) {
        for (int period = 0; period < count; ++period) {
            After(0, "start");
            After(us, "stop");
        }
    }

    // The lines of the trace's file after its heading.
    Lines Csv() {
        Remove(DUMP_DIRECTORY);
        StreamDump dump;
        dump.Start(7, "in");
        trace->Dump(dump);
        const std::string directory = DUMP_DIRECTORY + List(DUMP_DIRECTORY).at(0) + "/";
        const std::string file = List(directory).at(0);
        EXPECT_THAT(file, ::testing::AllOf(StartsWith("TarvStreamTrace-"), EndsWith(".csv")));
        const Lines lines = MiscHelps::SplitString(ReadFile(directory + file), "\n");
        EXPECT_EQ(lines.at(0), "point,used");
        EXPECT_EQ(lines.back(), "");
        return {lines.begin() + 1, lines.end() - 1};
    }

    // Whether a period of that length is logged as too long.
    bool Complains(int us) {
        trace->Clear();
        TakeLog();
        Periods(2, us);
        return Logged("process used");
    }

    std::optional<StreamTrace> trace;
};

TEST_F(TraceTest, ASpanRunsFromItsFirstPointToTheEndOfTheItem) {
    TraceItem item(setTimeUs);
    for (const auto& [us, name] : {std::pair{600, "start"}, {30, "before_algo"}, {50, "after_algo"}, {20, "stop"}}) {
        setTimeUs += us;
        item.Dot(name);
    }

    EXPECT_EQ(item.ToString(), "start:600,before_algo:30,after_algo:50,stop:20");
    EXPECT_EQ(item.GetTotalTicks(), 700);
    EXPECT_EQ(item.GetTotalTicks("start", "stop"), 700);
    EXPECT_EQ(item.GetTotalTicks("before_algo", "after_algo"), 100);
    EXPECT_EQ(item.GetTotalTicks("", "start"), 700);
    EXPECT_EQ(item.GetTotalTicks("absent", "before_algo"), 70);
    EXPECT_EQ(item.GetTotalTicks("absent", "absent"), 0);
}

TEST_F(TraceTest, APeriodThatReachesTheThresholdIsLoggedWhenTheNextBegins) {
    Restart();
    After(5, std::string("a point of the host's own"));
    After(49999, "stop");
    After(49000, "start");
    After(1000, "stop");
    EXPECT_THAT(TakeLog(), IsEmpty());

    After(7, "start");
    EXPECT_THAT(TakeLog(), ElementsAre("E stream7 frame 2 process used 50000 over 50000: start:49000,stop:1000"));
    EXPECT_THAT(Csv(), ElementsAre("a point of the host's own,0", "stop,49999", "start,49000", "stop,1000", "start,7"));
}

TEST_F(TraceTest, OneItemMoreThanTheMaximumIsKeptOldestFirst) {
    int next = 0;
    const auto add = [&](int count) {
        for (; count > 0; --count) {
            Periods(1, ++next);
        }
    };
    const auto expectNewest = [&](int count) {
        Lines expected;
        for (int us = next - count + 1; us <= next; ++us) {
            expected.insert(expected.end(), {"start,0", "stop," + std::to_string(us)});
        }
        EXPECT_EQ(Csv(), expected);
    };
    MiscHelps::PropertySetValue(ITEMS_PROPERTY, "2");
    Restart();
    add(5);
    // A dump reads the limits again, here to the default and with the ring part of the way round.
    MiscHelps::PropertySetValue(ITEMS_PROPERTY, "many");
    expectNewest(3);
    add(2);
    expectNewest(5);
    add(5100);
    MiscHelps::PropertySetValue(ITEMS_PROPERTY, "5200");
    expectNewest(5001);
    add(300);
    expectNewest(5201);

    trace->Clear();
    expectNewest(0);
    setTimeUs += HOUR_US;
    add(2);
    expectNewest(2);
}

TEST_F(TraceTest, AMaximumOfZeroSwitchesTracingOff) {
    MiscHelps::PropertySetValue(ITEMS_PROPERTY, "0");
    Restart();
    Periods(3, 60000);

    EXPECT_FALSE(trace->CheckOverrun("start", "stop", 35000, 1));
    EXPECT_FALSE(trace->CheckOverrun("start", "stop", 35000, 1, 0));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(Csv(), IsEmpty());
}

TEST_F(TraceTest, TheThresholdComesFromAPropertyThatIsANumber) {
    const std::pair<const char*, int> cases[] = {{"300", 300}, {"3ms", 50000}, {"-3", 50000}, {"2147483648", 50000}};
    for (const auto& [property, threshold] : cases) {
        MiscHelps::PropertySetValue(TICKS_PROPERTY, property);
        Restart();
        EXPECT_FALSE(Complains(threshold - 1)) << property;
        EXPECT_TRUE(Complains(threshold)) << property;
    }

    MiscHelps::PropertySetValue(TICKS_PROPERTY, "0");
    Restart();
    EXPECT_FALSE(Complains(1000000));
}

TEST_F(TraceTest, ADynamicFrameAllowsAPrimaryOutputLongPeriodsUntilItsDump) {
    const struct {
        std::string supported;
        std::string_view dir;
        uint32_t flags;
        int threshold;
    } cases[] = {
        {"false", "out", 2, 50000}, {"true", "in", 2, 50000},  {"true", "out", 6, 50000},
        {"true", "out", 0, 90000},  {"true", "out", 2, 90000},
    };
    for (const auto& row : cases) {
        WriteConfig("<Parameters><SystemParameters><item Key='support_dynamic_frame' Value='" + row.supported +
                    "'/></SystemParameters></Parameters>");
        Environment::Instance()->Init();
        TarvStreamConfig config;
        config.SetDir(row.dir);
        config.SetFlags(row.flags);
        Restart();
        trace->RefItemTickThr(config);
        EXPECT_FALSE(Complains(row.threshold - 1)) << row.dir << row.flags;
        EXPECT_TRUE(Complains(row.threshold)) << row.dir << row.flags;
    }

    Csv();
    EXPECT_TRUE(Complains(50000));
}

TEST_F(TraceTest, ARunOfOverrunsCountsTheNewestPeriodsThatReachTheLimit) {
    Restart();
    const auto overran = [this](int times) { return trace->CheckOverrun("start", "stop", 35000, times); };
    EXPECT_FALSE(overran(0));
    Periods(9, 35000);
    EXPECT_FALSE(overran(10));
    Periods(1, 34999);
    EXPECT_FALSE(overran(0));
    Periods(9, 35000);
    EXPECT_FALSE(overran(10));
    Periods(1, 35000);
    EXPECT_TRUE(overran(10));
    EXPECT_TRUE(overran(0));

    EXPECT_THAT(TakeLog(),
                ElementsAre("E overrun: start-stop,10 times over 35000", "E overrun: start-stop,0 times over 35000"));
}

TEST_F(TraceTest, AShareOfOverrunsCountsOnlyPeriodsThatExceedTheLimit) {
    Restart();
    const auto overran = [this] { return trace->CheckOverrun("start", "stop", 35000, 40, 60); };
    Periods(39, 35001);
    EXPECT_FALSE(overran());
    EXPECT_FALSE(trace->CheckOverrun("start", "stop", 35000, 0, 60));
    Periods(15, 35000);
    EXPECT_TRUE(overran());
    Periods(1, 35000);
    EXPECT_FALSE(overran());

    EXPECT_THAT(TakeLog(), ElementsAre("E overrun: start-stop,25 times over 35000 in 40"));
}

TEST_F(TraceTest, TicksAndTheirSumSaturateAfterALongPause) {
    Restart();
    After(0, "start");
    After(HOUR_US, "before_algo");
    After(HOUR_US / 2, "stop");

    EXPECT_TRUE(trace->CheckOverrun("start", "stop", INT32_MAX, 1));
    EXPECT_THAT(Csv(), ElementsAre("start,0", "before_algo,2147483647", "stop,1800000000"));
    After(0, "start");
    EXPECT_TRUE(Logged("process used 2147483647 over 50000"));
}

TEST_F(TraceTest, AnItemThatNeverEndsStopsGrowingButKeepsItsTime) {
    constexpr int POINTS = 1000;
    Restart();
    for (int point = 0; point <= POINTS; ++point) {
        After(1, "point" + std::to_string(point));
    }

    EXPECT_TRUE(trace->CheckOverrun("", "", POINTS, 1));
    EXPECT_FALSE(trace->CheckOverrun("", "", POINTS + 1, 1));
    EXPECT_EQ(Csv().size(), TraceItem::MAX_POINTS);
}

TEST_F(TraceTest, OtherThreadsMayReadAndClearWhilePeriodsRun) {
    MiscHelps::PropertySetValue(ITEMS_PROPERTY, "20");
    Restart();
    std::atomic<bool> done = false;
    std::thread audio([&] {
        while (!done) {
            Periods(1, 3);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 20; ++round) {
        // A period that was cleared half-way begins with its stop.
        EXPECT_THAT(Csv(), ::testing::Each(::testing::AnyOf("start,0", "stop,3", "stop,0")));
        EXPECT_FALSE(trace->CheckOverrun("start", "stop", 4, 1));
        trace->Clear();
    }
    done = true;
    audio.join();
}

}  // namespace
}  // namespace tarv::test
