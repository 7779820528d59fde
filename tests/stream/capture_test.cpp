/*
 * Drives capture streams through operations and reads on the stream rig and compares samples, log
 * lines, module notes, dumps and answers with what is expected. A test sets the fake HAL's fields,
 * boots, opens a stream and then starts or reads it, since a read also sets a stream running.
 * Taking the log or the notes empties them, so an exact list covers what came since the last take.
 */
#include <pthread.h>

#include "stream/stream_rig.h"
#include "stream/tarv_stream_in.h"

namespace tarv::test {
namespace {

class CaptureTest : public StreamRig {
protected:
    // The result holds frame.size() times frames samples: {1, 3} over 480 frames gives 960. Zero
    // frames give an empty period.
    static Samples Repeat(const Samples& frame, size_t frames = FakeHal::PERIOD_FRAMES) {
        Samples period;
        while (frames-- > 0) {
            period.insert(period.end(), frame.begin(), frame.end());
        }
        return period;
    }

    // Traced periods that each take at least that long.
    static void ReadSlowly(int periods, int milliseconds) {
        while (periods-- > 0) {
            // The read and the sleep both lie between the two trace points, so the sleep counts
            // towards the period's length. The sizes 5 and 4 leave out the terminating zero.
            RefInStream(IN, TARV_OP_TRACE_POINT, const_cast<char*>("start"), 5);
            Read(IN);
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            RefInStream(IN, TARV_OP_TRACE_POINT, const_cast<char*>("stop"), 4);
        }
    }

    static std::string Property(const char* key = "need_restart_stream", int handle = IN) {
        // The caller owns the answer and releases it with free. A null pointer becomes the text
        // "null", so that tests can compare it as a string.
        const std::unique_ptr<char, decltype(&std::free)> answer(GetInStreamPropValue(handle, key), std::free);
        return answer != nullptr ? answer.get() : "null";
    }
};

TEST_F(CaptureTest, TakesItsFormatFromTheEarlyRecordAndThenFromTheHal) {
    Boot();
    EarlyOpen(IN, AUDIO_CHANNEL_IN_STEREO, AUDIO_SOURCE_CAMCORDER);
    EXPECT_TRUE(
        Logged("I early open in stream "
               "14,format=1,mask=0xc,flags=0x0,channels=2,rate=48000,period=480,frame=4,device=0x80000080"));
    EXPECT_EQ(TarvStreamIn::GetSource(IN), AUDIO_SOURCE_CAMCORDER);

    In(IN, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_UPDATE, TARV_OP_STOP, TARV_OP_CLOSE});
    const Lines log = TakeLog();
    for (const char* line : {
             "I open in stream 14,format=1,mask=0x10,flags=0x20,channels=1,rate=48000,period=480,frame=2,"
             "device=0x80000004",
             "I open in stream 14, source=1, standbys=1,actives=0",
             "I OpenAlgoChain handle 14",
             "I start in stream 14, source=1, standbys=0,actives=1",
             "I update in stream 14, source=1, standbys=0,actives=1",
             "I stop in stream 14, source=1, standbys=1,actives=0",
             "I close in stream 14",
         }) {
        EXPECT_THAT(log, Contains(line));
    }
    EXPECT_EQ(TarvStreamIn::GetSource(IN), AUDIO_SOURCE_UNKNOWN);
}

TEST_F(CaptureTest, BuildsItsChainAheadOnAThreadThatTheOpenDoesNotWaitFor) {
    BootWith(CaptureChain("increment"));
    const Hold build("increment.init");
    OnCall("increment.create", [] {
        char name[16] = {};
        // Linux allows a thread's name 15 characters and a terminating zero, which TarvInAlgoChain
        // fills exactly.
        pthread_getname_np(pthread_self(), name, sizeof name);
        Note("increment.thread", name);
        return 0;
    });
    In(IN, {TARV_OP_OPEN});
    build.AwaitEntry();
    // The read blocks until the held init is released, so it needs a thread of its own; on this
    // one the Release would never be reached.
    auto firstRead = OnAnotherThread([] { return Read(IN); });
    EXPECT_TRUE(KeepsWaiting(firstRead));
    build.Release();

    EXPECT_THAT(firstRead.get(), Each(11));
    EXPECT_THAT(TakeNotes("increment."), ElementsAre("increment.create", "increment.thread TarvInAlgoChain",
                                                     StartsWith("increment.init"), "increment.process"));
}

TEST_F(CaptureTest, AReadMakesAStreamRunWithoutTheWorkOfAStart) {
    BootWith(CaptureChain("increment"));
    Set("dump_audio_file=pcm_start");
    OpenAndAwaitChain(IN);
    TakeLog();

    EXPECT_THAT(Read(UNKNOWN), Each(10));
    EXPECT_THAT(Read(IN), Each(11));
    EXPECT_THAT(Read(IN), Each(11));
    EXPECT_THAT(TakeLog(),
                ElementsAre("I start in stream 99", "I start in stream 14", "I handle 14: Process,ProcessCount:0"));
    EXPECT_THAT(List(STREAM_DUMPS), IsEmpty());

    In(IN, {TARV_OP_STOP});
    EXPECT_THAT(TakeNotes("increment.de"), ElementsAre("increment.deinit", "increment.destroy"));
}

// Mixing needs a mono request, more than one captured channel, 16-bit samples and a whole period;
// the rows from "mono" on each lack one of these. Samples are halved before they are added, which
// cannot overflow: -3 and -5 give -1 + -2 = -3, and twice 32767 gives 16383 + 16383 = 32766.
TEST_F(CaptureTest, MixesTheFirstTwoChannelsForAClientThatAskedForMono) {
    const struct {
        const char* what;
        audio_channel_mask_t requested;  // 0 for no early open
        audio_channel_mask_t captured;
        audio_format_t format;
        size_t frames;
        // Written as 16-bit values whatever the format: a 24-bit stereo frame has 6 bytes and so
        // takes three. The "mono" row puts two frames into one entry, hence its 240.
        Samples frame;
        Samples mixed;
    } cases[] = {
        {"stereo", 0x10, 0xC, 1, 480, {100, 300}, {200, 200}},
        {"halves round to zero", 0x10, 0xC, 1, 480, {-3, -5}, {-3, -3}},
        {"full scale", 0x10, 0xC, 1, 480, {32767, 32767}, {32766, 32766}},
        {"four channels", 0x10, 0x3C, 1, 480, {2, 4, 6, 8}, {3, 3, 6, 8}},
        {"mono", 0x10, 0x10, 1, 240, {2, 4}, {2, 4}},
        {"24 bits", 0x10, 0xC, 6, 480, {2, 4, 6}, {2, 4, 6}},
        {"part of a period", 0x10, 0xC, 1, 479, {2, 4}, {2, 4}},
        {"stereo asked for", 0xC, 0xC, 1, 480, {2, 4}, {2, 4}},
        {"no early open", 0, 0xC, 1, 480, {2, 4}, {2, 4}},
    };
    Boot();
    Set("dump_audio_file=pcm_start");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        in.channel_mask = row.captured;
        in.format = row.format;
        if (row.requested != 0) {
            EarlyOpen(IN, row.requested);
        }
        In(IN, {TARV_OP_OPEN, TARV_OP_START});
        const Samples mixed = Repeat(row.mixed, row.frames);
        EXPECT_EQ(Read(IN, Repeat(row.frame, row.frames)), mixed);
        // Without mixing there is nothing in this dump. The rows that stay unmixed have unequal
        // samples, so mixing them by mistake would show.
        EXPECT_EQ(Dumped("in_14", "after_convert"), row.mixed != row.frame ? BytesOf(mixed) : "");
        In(IN, {TARV_OP_CLOSE});
    }
}

TEST_F(CaptureTest, MixesAfterTheChain) {
    in.channel_mask = AUDIO_CHANNEL_IN_STEREO;
    BootWith(CaptureChain("increment", "main,top"));
    EarlyOpen(IN, AUDIO_CHANNEL_IN_MONO);
    In(IN, {TARV_OP_OPEN});
    // The chain makes {2, 4} of {1, 3}, which mix to 1 + 2 = 3. Mixing first would give 0 + 1 = 1,
    // and the chain then 2.
    EXPECT_THAT(Read(IN, Repeat({1, 3})), Each(3));
}

TEST_F(CaptureTest, AnswersForAllStreamsFromTheFirstRunningOneThatKnows) {
    hal.AddInput(OTHER_IN, AUDIO_SOURCE_CAMCORDER).device = AUDIO_DEVICE_IN_BACK_MIC;
    in.flags = AUDIO_INPUT_FLAG_FAST;
    Boot();
    In(IN, {TARV_OP_OPEN});
    In(OTHER_IN, {TARV_OP_OPEN});
    In(UNKNOWN, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_EQ(TarvStreamIn::GetSource(), AUDIO_SOURCE_UNKNOWN);
    EXPECT_EQ(TarvStreamIn::GetFlag(), 0U);
    EXPECT_EQ(TarvStreamIn::GetFlag(IN), AUDIO_INPUT_FLAG_FAST);
    EXPECT_EQ(TarvStreamIn::GetAudioDevice(), 0U);

    In(OTHER_IN, {TARV_OP_START});
    In(IN, {TARV_OP_START});
    EXPECT_THAT(TarvStreamIn::GetActiveHandles(), ElementsAre(UNKNOWN, OTHER_IN, IN));
    // The unknown stream started first but has nothing to tell, so source and flag come from the
    // one started next. The device joins those of both known streams instead: 0x80000080 |
    // 0x80000004 = 0x80000084.
    EXPECT_EQ(TarvStreamIn::GetSource(), AUDIO_SOURCE_CAMCORDER);
    EXPECT_EQ(TarvStreamIn::GetFlag(), AUDIO_INPUT_FLAG_VOIP_TX);
    EXPECT_EQ(TarvStreamIn::GetAudioDevice(), 0x80000084U);
    EXPECT_FALSE(TarvStream::IsPlayBack(IN));
}

TEST_F(CaptureTest, SaysWhenItsFirstPeriodSinceTheLastStopCame) {
    Boot();
    In(IN, {TARV_OP_OPEN});
    EXPECT_EQ(Ask("nearby_record_time"), "");
    In(IN, {TARV_OP_START});
    EXPECT_EQ(Ask("nearby_record_time"), "0,0");

    const int64_t before = MiscHelps::GetCurrentTimeUs();
    Read(IN);
    const int64_t after = MiscHelps::GetCurrentTimeUs();
    const std::string answer = Ask("nearby_record_time");
    // An ASSERT, because parsing other text below could throw. The microseconds have no leading
    // zeros and are a number, not decimals: "12,345" means 12000345 us.
    ASSERT_THAT(answer, ::testing::MatchesRegex("[0-9]+,(0|[1-9][0-9]{0,5})"));
    const int64_t time = std::stoll(answer) * US_PER_SECOND + std::stoll(answer.substr(answer.find(',') + 1));
    // Clamping leaves the time unchanged only if it lies between the two clock readings, ends
    // included.
    EXPECT_EQ(std::clamp(time, before, after), time);
    Read(IN);
    EXPECT_EQ(Ask("nearby_record_time"), answer);

    In(IN, {TARV_OP_STOP, TARV_OP_START});
    EXPECT_EQ(Ask("nearby_record_time"), "0,0");
}

TEST_F(CaptureTest, OnlyAVoipCaptureAsksForARestartAfterTenLatePeriodsAndOnlyOnce) {
    Boot("<Scenes>" + Scene("VoipScene", CaptureChain("pass")) + Scene("RecordScene", CaptureChain("pass")) +
         "</Scenes>");
    OpenAndAwaitChain(IN);
    ReadSlowly(9, 36);
    EXPECT_EQ(Property(), "null");
    activeScene = "RecordScene";
    ReadSlowly(1, 36);
    EXPECT_EQ(Property(), "null");

    activeScene = "VoipScene";
    ReadSlowly(1, 36);
    // Another key, a null key and another handle get nothing and do not use up the request, which
    // the next matching question receives and clears.
    EXPECT_EQ(Property("another_key"), "null");
    EXPECT_EQ(Property(nullptr), "null");
    EXPECT_EQ(Property("need_restart_stream", UNKNOWN), "null");
    EXPECT_EQ(Property(), "true");
    EXPECT_EQ(Property(), "null");
}

TEST_F(CaptureTest, AsksForARestartWhenMostOfFortyPeriodsWereLate) {
    BootWith(CaptureChain("pass"));
    OpenAndAwaitChain(IN);
    // 25 late and 15 prompt periods make forty. The question comes after the prompt ones, so the
    // late ones must still tell by then.
    ReadSlowly(25, 36);
    ReadSlowly(15, 0);
    EXPECT_EQ(Property(), "true");
}

}  // namespace
}  // namespace tarv::test
