/*
 * Tests the dumper both directly, through `dumper`, and through the platform's SetParameters and
 * DumpAudioFile. The hooks' notes tell which HAL calls a request made and in which order, the log
 * tells what was reported, and two directories hold the files that came of it. The log is copied
 * on a thread of its own, so a test calls Finish before it reads the copies. Listings of the codec
 * are made during the request and can be read as soon as it returns.
 */
#include "platform/hifi_log_dump.h"

#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "hilog/workstation.h"
#include "platform/platform_test.h"
#include "support/shortages.h"

namespace tarv::test {
namespace {

using ::testing::SizeIs;
using ::testing::StartsWith;

const std::string SOURCE = "/data/mirt_logs/running_trace/hifi_log/hifi.log";
const std::string DUMPS = "/data/vendor/log/audio_logs/audio_hook/";
// These strings are built at start-up in the order they stand, so DUMPS has to come before the two
// that extend it.
const std::string COPIES = DUMPS + "hifi_log/";
const std::string LISTINGS = DUMPS + "tinymix/";
const std::string TRIGGER = "hal.trigger_dsp_log";

class DumpTest : public PlatformTest {
protected:
    // The dumper's end hurries its copy and waits for it.
    void Finish() { dumper.reset(); }

    // Starts with a fresh dumper, so it also works after an earlier Finish, and leaves `dumper`
    // empty. A test that goes on with `dumper` has to emplace it again first.
    void CopyOnce() {
        dumper.emplace();
        dumper->DumpHifiLog("on");
        Finish();
    }

    // Names are appended directly, so the directory must end in a slash. The contents come in the
    // order of List, on which the ordered matchers below depend.
    Lines Contents(const std::string& directory) const {
        Lines contents;
        for (const std::string& name : List(directory)) {
            contents.push_back(ReadFile(directory + name));
        }
        return contents;
    }

    std::optional<HifiLogDump> dumper{std::in_place};
};

TEST_F(DumpTest, OnTriggersTheDspDumpsTheCodecAndCopiesTheWholeLog) {
    std::string log;
    // The bytes run from 0 to 250 and start again, so the log begins with a zero byte and holds
    // more of them. A copy that treats it as text would stop early, and one that repeats or drops
    // a block would differ, as 251 divides no power of two.
    while (log.size() < 2500) {
        log += static_cast<char>(log.size() % 251);
    }
    WriteFile(SOURCE, log);
    dumper->SetParameters(StrParams("dsp_dump_log=on"));
    Finish();

    EXPECT_THAT(TakeNotes(), ElementsAre(TRIGGER, "hal.dump_codec_registers 0 0", "hal.list_mixer_controls 38400"));
    EXPECT_THAT(Contents(LISTINGS), ElementsAre("mixer listing"));
    EXPECT_THAT(Contents(COPIES), ElementsAre(log));
    ASSERT_THAT(List(COPIES), ElementsAre(StartsWith("hifi_log_2")));
    ASSERT_THAT(List(LISTINGS), ElementsAre(StartsWith("tinymix_2")));
    // The first two lines come from the copying thread and the third from the caller, so their
    // order is not fixed.
    EXPECT_THAT(TakeLog(), ::testing::UnorderedElementsAre("I enter.", "I file name " + COPIES + List(COPIES)[0],
                                                           "I filePath " + LISTINGS + List(LISTINGS)[0]));
}

TEST_F(DumpTest, AnyOtherValueDumpsOnlyTheCodecAndBeforeTheDspsOwnParameters) {
    AnswerDsp([](auto, auto) { return Called("dsp"); });
    Set("other=on");
    // The value's case matters: "ON" is not "on", so the trigger is missing from the notes while
    // the codec is dumped all the same.
    Set("mute_tts=true;dsp_dump_log=ON");
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.dump_codec_registers 0 0", "hal.list_mixer_controls 38400", "dsp"));
}

TEST_F(DumpTest, ExactlyCodecDumpDumpsTheCodecAndNeverOverwritesAListing) {
    // A trailing space or an empty request does nothing. The last two are equal and follow each
    // other at once, so their listings need different names for both to survive.
    for (const char* what : {"codec_dump ", "", "codec_dump", "codec_dump"}) {
        platform.DumpAudioFile(what);
    }
    EXPECT_THAT(TakeNotes("hal.dump_codec_registers"), SizeIs(2));
    EXPECT_THAT(Contents(LISTINGS), ElementsAre("mixer listing", "mixer listing"));
}

TEST_F(DumpTest, KeepsItsTenLatestListingsOfEveryKindOfRequest) {
    // "tinymix_0" sorts before the names that start with "tinymix_2", so this file stays first in
    // the list. It outlives the clean-up because only listings that this process made are counted.
    WriteFile(LISTINGS + "tinymix_0", "an earlier process's");
    hal.ops.list_mixer_controls = [](mixer*, char* buffer, int size) {
        static int made = 0;
        std::snprintf(buffer, size, "listing %d", ++made);
    };
    // Six requests come by parameter and six by DumpAudioFile, and one limit covers both. Of
    // twelve listings the first two go, so 3 to 12 remain.
    for (int request = 0; request < 12; ++request) {
        if (request % 2 == 0) {
            Set("dsp_dump_log=off");
        } else {
            platform.DumpAudioFile("codec_dump");
        }
    }
    EXPECT_THAT(Contents(LISTINGS),
                ElementsAre("an earlier process's", "listing 3", "listing 4", "listing 5", "listing 6", "listing 7",
                            "listing 8", "listing 9", "listing 10", "listing 11", "listing 12"));
}

TEST_F(DumpTest, HandsTheHooksTheirRecordsAndStopsAtTheEndOfAnUnterminatedListing) {
    // The address only has to be recognisable: the hook below compares it and does not look behind
    // it.
    hal.route.card_mixer = reinterpret_cast<mixer*>(this);
    hal.ops.dump_codec_registers = [](int, int, codec_context* codec) { Keep("codec", codec); };
    hal.ops.list_mixer_controls = [](mixer* card, char* buffer, int size) {
        Keep("mixer", card);
        // The hook must receive a buffer of zeros, so that whatever it leaves unwritten ends the
        // text.
        EXPECT_EQ(std::count(buffer, buffer + size, '\0'), size);
        // This overwrites the last terminator too. The listing must then be exactly 38400 bytes
        // long, with nothing read past the buffer.
        std::memset(buffer, 'x', size);
    };
    platform.DumpAudioFile("codec_dump");
    hal.ops.dump_codec_registers = nullptr;  // the listing does not depend on it
    platform.DumpAudioFile("codec_dump");

    EXPECT_EQ(Kept("codec"), &hal.ops.codec);
    EXPECT_EQ(Kept("mixer"), hal.route.card_mixer);
    EXPECT_EQ(Contents(LISTINGS), Lines(2, std::string(38400, 'x')));
}

TEST_F(DumpTest, RefusesRequestsFromAcceptingOneUntilItsCopyEnds) {
    // The copy cannot end before this test has fed the pipe.
    std::filesystem::create_directories(PathOf(SOURCE).parent_path());
    // Opening a pipe to read waits for a writer, which holds the copy at its start for as long as
    // the test needs.
    ASSERT_EQ(mkfifo(PathOf(SOURCE).c_str(), S_IRWXU), 0);
    OnCall(TRIGGER, [this] {
        // The second request arrives while the first is still inside the trigger hook. It has to
        // be refused at once: if it waited for the first, this join would never return.
        std::thread([this] { dumper->DumpHifiLog("on"); }).join();
        return 0;
    });
    dumper->DumpHifiLog("on");
    // By now the first call has returned but its copy still runs, so this one is the second
    // refusal. Neither reaches the hook, which is why the trigger is noted once.
    dumper->DumpHifiLog("on");
    EXPECT_EQ(CountLogged("E last dump is running"), 2);

    // Opening the pipe to write waits for the reader in turn, so it needs a thread beside the one
    // that waits in Finish.
    const std::jthread dsp([this] { WriteFile(SOURCE, "log"); });
    Finish();
    EXPECT_THAT(TakeNotes(), ElementsAre(TRIGGER));
    EXPECT_THAT(Contents(COPIES), ElementsAre("log"));
}

TEST_F(DumpTest, CopiesOnAThreadThatShowsItsName) {
    WriteFile(SOURCE, "log");
    // The sink runs on the thread that logs, so it sees the copying thread's name. A successful
    // copy logs two lines, hence the two equal notes.
    HiLogSetSink([](const HiLogLine&) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        Note("thread", name);
    });
    CopyOnce();
    EXPECT_THAT(TakeNotes("thread"), ElementsAre("thread tarvDumpHifi", "thread tarvDumpHifi"));
}

TEST_F(DumpTest, StaysIdleWithoutATriggerHookOrAThread) {
    WriteFile(SOURCE, "log");
    // Without the hook the request ends silently: the log taken below holds only the complaint
    // about the thread.
    const auto trigger = std::exchange(hal.ops.trigger_dsp_log, nullptr);
    dumper->DumpHifiLog("on");
    hal.ops.trigger_dsp_log = trigger;
    {
        const NoNewThreads shortage;
        dumper->DumpHifiLog("on");
    }
    EXPECT_THAT(TakeLog(), ElementsAre(StartsWith("E start thread tarvDumpHifi fail")));

    // Both failed requests must have given up their claim to be running, or this one would be
    // refused and no copy would appear.
    dumper->DumpHifiLog("on");
    Finish();
    EXPECT_THAT(Contents(COPIES), ElementsAre("log"));
}

TEST_F(DumpTest, SaysWhichFileOrDirectoryFailed) {
    CopyOnce();
    EXPECT_THAT(TakeLog(), ElementsAre("I enter.", "E open file " + SOURCE + " fail"));
    // The source is opened before any directory is made, so a missing log leaves no empty
    // directories behind. The second half relies on this too, as it puts a file where /data/vendor
    // would be.
    EXPECT_FALSE(Exists(DUMPS));

    WriteFile(SOURCE, "log");
    WriteFile("/data/vendor", "in the way");
    CopyOnce();
    platform.DumpAudioFile("codec_dump");
    EXPECT_THAT(TakeLog(), ElementsAre("I enter.", "E create dir " + COPIES + " failed", "E toPath is null",
                                       "E create dir " + LISTINGS + " failed"));
}

// Every copy but the last waits its second for the DSP.
TEST_F(DumpTest, KeepsItsTenLatestCopiesAndDoesNotCountAFailedOne) {
    constexpr int REQUESTS = 12;
    constexpr int FAILING = 10;
    WriteFile(COPIES + "hifi_log_0", "an earlier process's");
    int accepted = 0;
    std::optional<FileSizeLimit> fullDisk;
    OnCall(TRIGGER, [&] {
        // The limit applies to the whole process, so it has to go before the next log is written,
        // or that log would be cut as well.
        fullDisk.reset();
        // A refused request does not reach this hook, so `accepted` counts the copies that really
        // start, and each gets a text of its own.
        WriteFile(SOURCE, "log " + std::to_string(++accepted));
        if (accepted == FAILING) {
            // "log 10" is six bytes long, so its copy fails after two.
            fullDisk.emplace(2);
        }
        return 0;
    });
    while (accepted < REQUESTS) {
        dumper->DumpHifiLog("on");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a refusal is the only sign of a running copy
    }
    Finish();

    // Eleven of the twelve copies succeed and the ten latest stay: 2 to 9, 11 and 12. Had the
    // failed one been counted, "log 2" would be gone too. Its partial file must not remain either.
    EXPECT_THAT(Contents(COPIES), ElementsAre("an earlier process's", "log 2", "log 3", "log 4", "log 5", "log 6",
                                              "log 7", "log 8", "log 9", "log 11", "log 12"));
    EXPECT_EQ(CountLogged("E copy to file"), 1);
    EXPECT_FALSE(Logged("remove file"));
}

}  // namespace
}  // namespace tarv::test
