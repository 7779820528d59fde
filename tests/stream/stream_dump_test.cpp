#include "stream/stream_dump.h"

#include <sys/resource.h>

#include <csignal>
#include <thread>

#include "support/phone_test.h"

namespace tarv::test {
namespace {

using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

const std::string HOOK = "/data/vendor/log/audio_logs/audio_hook/";
const std::string TIME = "[0-9]{8}-[0-9]{6}\\.[0-9]{6}";

class StreamDumpTest : public PhoneTest {
protected:
    // The contents of a directory's files, in the order of their names.
    Lines Contents(const std::string& directory) const {
        Lines contents;
        for (const std::string& file : List(HOOK + directory)) {
            contents.push_back(ReadFile(HOOK + directory + "/" + file));
        }
        return contents;
    }

    StreamDump dump;
};

TEST_F(StreamDumpTest, EachKeyAppendsToAFileOfItsOwnWhileTheDumpIsStarted) {
    dump.DumpText("early", "x", ".pcm");
    dump.Start(13, "out");
    dump.Dump("raw", "a\0\n", 3, true, ".pcm");
    dump.DumpText("trace", "text", ".csv");
    dump.Dump("raw", "b", 1, false, ".csv");
    dump.Dump("null", nullptr, 1, true, ".pcm");
    dump.DumpText("", "x", ".pcm");

    const Lines directories = List(HOOK);
    ASSERT_THAT(directories, ElementsAre(MatchesRegex("pcm_out_13_" + TIME)));
    const Lines files = List(HOOK + directories[0]);
    ASSERT_THAT(files, ElementsAre(MatchesRegex("raw-" + TIME + "\\.pcm"), MatchesRegex("trace-" + TIME + "\\.csv")));
    const Lines contents = {std::string("a\0\nb", 4), "text"};
    EXPECT_EQ(Contents(directories[0]), contents);

    dump.Stop(false);
    dump.DumpText("raw", "late", ".pcm");
    EXPECT_EQ(Contents(directories[0]), contents);
    const std::string raw = HOOK + directories[0] + "/" + files[0];
    const std::string trace = HOOK + directories[0] + "/" + files[1];
    EXPECT_THAT(TakeLog(), ::testing::UnorderedElementsAre(
                               "I dump start", "I DumpFile open name is " + raw, "I DumpFile open name is " + trace,
                               "I DumpFile close name is " + raw, "I DumpFile close name is " + trace, "I dump stop"));
}

TEST_F(StreamDumpTest, EveryStartHasItsOwnDirectoryAndAStopDeletesOnlyOneWithFiles) {
    dump.Start(1, "in");
    dump.DumpText("key", "first", ".pcm");
    dump.Start(1, "in");
    dump.DumpText("key", "second", ".pcm");
    const Lines directories = List(HOOK);
    ASSERT_THAT(directories, SizeIs(2));
    EXPECT_THAT(Contents(directories[0]), ElementsAre("first"));
    EXPECT_THAT(Contents(directories[1]), ElementsAre("second"));

    dump.Stop(true);
    dump.Start(2, "in");
    dump.Stop(true);
    EXPECT_THAT(List(HOOK), ElementsAre(directories[0], StartsWith("pcm_in_2_")));
    EXPECT_EQ(CountLogged("dump stop"), 1);
}

TEST_F(StreamDumpTest, AtMostFiftyDirectoriesStayAndTheOldestGoFirst) {
    // The higher the number, the older.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int age = 10; age < 62; ++age) {
        const std::string directory = HOOK + "pcm_old_" + std::to_string(age);
        WriteFile(directory + "/file", "x");
        std::filesystem::last_write_time(PathOf(directory), now - std::chrono::hours(age));
    }
    WriteFile(HOOK + "zz_other/file", "x");
    const auto expectOldest = [this](const std::string& oldest) {
        const Lines names = List(HOOK);
        ASSERT_THAT(names, SizeIs(51));
        EXPECT_EQ(names[49], oldest);
        EXPECT_EQ(names[50], "zz_other");
    };

    dump.Start(1, "in");
    expectOldest("pcm_old_58");
    dump.Start(2, "in");
    expectOldest("pcm_old_57");
    EXPECT_THAT(TakeLog(), ElementsAre("I dump start", "I delete front " + HOOK + "pcm_old_58/", "I dump start"));

    // A deleted dump gives its place back.
    dump.DumpText("key", "x", ".pcm");
    dump.Stop(true);
    dump.Start(3, "in");
    expectOldest("pcm_old_57");
}

TEST_F(StreamDumpTest, WithoutItsDirectoryADumpTakesNothingUntilTheNextStart) {
    WriteFile("/data", "in the way");
    dump.Start(1, "in");
    Remove("/data");
    dump.DumpText("key", "lost", ".pcm");
    EXPECT_THAT(TakeLog(), ElementsAre(MatchesRegex("E create dir " + HOOK + "pcm_in_1_" + TIME + "/ failed")));

    dump.Start(1, "in");
    dump.DumpText("key", "kept", ".pcm");
    EXPECT_THAT(Contents(List(HOOK).at(0)), ElementsAre("kept"));
}

TEST_F(StreamDumpTest, AFileThatFailsIsReportedOnceAndNotTriedAgain) {
    dump.Start(1, "in");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit full = {4, before.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int period = 0; period < 4; ++period) {
        dump.DumpText("no/such/directory", "x", ".pcm");
        dump.DumpText("key", "abc", ".pcm");
    }
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_THAT(TakeLog(), ElementsAre("I dump start", StartsWith("E open "), StartsWith("I DumpFile open name"),
                                       StartsWith("I DumpFile open name"), StartsWith("E write ")));
    EXPECT_THAT(Contents(List(HOOK).at(0)), ElementsAre("abca"));
}

TEST_F(StreamDumpTest, ADeletedFileReportsWhatWasWrittenToIt) {
    WriteFile(HOOK + "dir/other", "");
    DumpFile file("key", "dir/", true, ".pcm");
    const std::string path = HOOK + "dir/" + List(HOOK + "dir").at(0);
    file.Write("abc", 3);
    file.Write("de", 2);
    TakeLog();

    file.Delete();
    EXPECT_FALSE(Exists(path));
    file.Write("late", 4);
    file.Delete();
    const std::string deleted = "I DumpFile delete name is " + path + ", write total=5";
    EXPECT_THAT(TakeLog(),
                ElementsAre(deleted, "E remove " + path + " fail, errno:No such file or directory", deleted));
}

TEST_F(StreamDumpTest, PeriodsAreDumpedWholeWhileAnotherThreadStartsAndStops) {
    std::atomic<bool> done = false;
    char period[] = {'a', 'b', 'c'};
    std::thread audio([&] {
        while (!done) {
            dump.DumpAudio("raw", {period, sizeof period});
            std::this_thread::yield();
        }
    });
    for (int round = 1; round <= 10; ++round) {
        dump.Start(1, "in");
        EXPECT_TRUE(AwaitLogged("DumpFile open", round));
        dump.Stop(round % 2 == 0);
    }
    done = true;
    audio.join();

    EXPECT_THAT(List(HOOK), SizeIs(5));
    for (const std::string& directory : List(HOOK)) {
        EXPECT_THAT(Contents(directory), ElementsAre(MatchesRegex("(abc)+")));
    }
    EXPECT_THAT(TakeLog(), Not(Contains(StartsWith("E "))));
}

}  // namespace
}  // namespace tarv::test
