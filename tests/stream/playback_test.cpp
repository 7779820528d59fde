/*
 * Checks playback streams: what the amplifier and the platform are told at each operation, how
 * answers for a whole set of streams are formed, and how a write at zero volume is paced.
 * Operations go through the rig, whose fakes note the calls they receive. For the pacing tests the
 * C library's nanosleep is replaced for the whole program, so that sleeps of many minutes are
 * measured and not waited for.
 */
#include "stream/stream_rig.h"
#include "stream/tarv_stream_out.h"

namespace tarv::test {
namespace {

using PlaybackTest = StreamRig;

// The steps form one life in order, and each expects exactly its own notes. The open logs its
// counts before the stream joins those standing by, hence 0 there and 1 at the update. A second
// stop tells the amplifier again but has no counts to log.
TEST_F(PlaybackTest, TellsTheAmplifierAndThePlatformOfEveryStepOfItsLife) {
    Boot();
    const struct {
        int op;
        Lines told;
        std::string logged;
    } steps[] = {
        {TARV_OP_OPEN, {"platform.tarv_open 13"}, "open out stream 13, standbys=0,actives=0"},
        {TARV_OP_UPDATE, {}, "update out stream 13, standbys=1,actives=0"},
        {TARV_OP_START,
         {"SmartpaDevice force_on 0", "platform.refresh_smartpa", "platform.tarv_start 13"},
         "start out stream 13,format=1,mask=0x3,flags=0x2,channels=2,rate=48000,period=480,frame=4,device=0x2"},
        {TARV_OP_STANDBY, {"SmartpaDevice force_on 0"}, "standby out stream 13"},
        {TARV_OP_POST_ROUTE, {"SmartpaDevice none 0"}, "update out stream 13, standbys=0,actives=1"},
        {TARV_OP_STOP, {"SmartpaDevice none 0"}, "stop out stream 13, standbys=1,actives=0"},
        {TARV_OP_STOP, {"SmartpaDevice none 0"}, "stop out stream 13"},
        {TARV_OP_CLOSE, {"platform.tarv_close 13"}, "close out stream 13"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.op);
        TakeLog();
        Out(OUT, {step.op});
        EXPECT_EQ(TakeNotesOf({"SmartpaDevice", "platform."}), step.told);
        EXPECT_THAT(TakeLog(), Contains("I " + step.logged));
    }

    // After the close, operations on the handle reach neither the amplifier nor the platform. Only
    // the routing notice below does, which needs no stream.
    Out(OUT, {TARV_OP_START, TARV_OP_UPDATE, TARV_OP_STOP});
    EXPECT_THAT(TakeNotesOf({"SmartpaDevice", "platform."}), IsEmpty());
    Out(OUT, {TARV_OP_PRE_ROUTE});
    EXPECT_THAT(TakeStatuses(), ElementsAre("try_off"));
}

TEST_F(PlaybackTest, StartsWithoutForceWhereTheProductSaysSo) {
    Boot(
        "<Parameters><SystemParameters><item Key='stream_out_start_not_force' Value='true'/></SystemParameters>"
        "</Parameters>");
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    EXPECT_THAT(TakeStatuses(), ElementsAre("none"));
}

TEST_F(PlaybackTest, LeavesThePlatformsReservedStreamRunning) {
    platform.reservedHandle = OUT;
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START, TARV_OP_STOP});

    // The stop is refused: the stream still runs, and the amplifier has heard of nothing but the
    // start.
    EXPECT_TRUE(TarvStream::IsPlayBack(OUT));
    EXPECT_THAT(TakeStatuses(), ElementsAre("force_on"));
    EXPECT_THAT(TakeLog(), Contains("I not need stop handle(13)"));
}

TEST_F(PlaybackTest, AWriteMakesAStreamRunWithoutTheWorkOfAStart) {
    InstallPlugin("fake_dropdetect");
    BootWith(PlayChain("increment", "devices='0x2'"));
    Set("dump_audio_file=pcm_start");
    Out(OUT, {TARV_OP_OPEN});
    // Changed after the open and without an update. The chain for 0x2 still runs, so the write
    // goes by the device that the stream had at its open.
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;

    EXPECT_THAT(Write(OUT), Each(11));
    EXPECT_THAT(Write(UNKNOWN), Each(10));
    EXPECT_THAT(TarvStreamOut::GetActiveHandles(), ElementsAre(OUT));
    EXPECT_THAT(TakeNotesOf({"SmartpaDevice ", "pop."}), IsEmpty());
    EXPECT_THAT(List(STREAM_DUMPS), IsEmpty());
}

TEST_F(PlaybackTest, ReportsEveryHundredPeriodsFromTheFirst) {
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    TakeLog();
    std::vector<int> reported;
    for (int period = 0; period < 250; ++period) {
        Write(OUT);
        // A battery note marks a report; taking it here keeps it from counting for the next
        // period.
        if (!TakeNotes("SmartpaDevice.battery").empty()) {
            reported.push_back(period);
        }
    }

    EXPECT_THAT(reported, ElementsAre(0, 100, 200));
    EXPECT_THAT(TakeLog(), ElementsAre("I handle 13: Process,ProcessCount:0", "I handle 13: Process,ProcessCount:100",
                                       "I handle 13: Process,ProcessCount:200"));
}

TEST_F(PlaybackTest, AnswersTheDevicesOfAllRunningStreamsUnlessOneHasPriority) {
    constexpr int PRIORITY_OUT = 5;
    hal.AddOutput(OTHER_OUT).output_type = OUTPUT_FAST;
    hal.AddOutput(PRIORITY_OUT).output_type = OUTPUT_MMAP;
    platform.ownDevices = {{OTHER_OUT, 0x4}, {PRIORITY_OUT, 0x8}};
    Boot();
    for (const int handle : {OUT, OTHER_OUT, PRIORITY_OUT}) {
        Out(handle, {TARV_OP_OPEN});
    }
    // Without a handle only running streams count, while a question for one handle is answered for
    // a stream that stands by too.
    EXPECT_EQ(TarvStreamOut::GetAudioDevice(), 0x0U);
    EXPECT_EQ(TarvStreamOut::GetAudioDevice(OTHER_OUT), 0x4U);
    EXPECT_EQ(TarvStreamOut::GetAudioDevice(UNKNOWN), 0x0U);
    EXPECT_EQ(TarvStreamOut::GetFlag(OTHER_OUT), AUDIO_OUTPUT_FLAG_FAST);
    EXPECT_EQ(TarvStreamOut::GetFlag(UNKNOWN), 0U);
    EXPECT_FALSE(TarvStream::IsPlayBack(OUT));

    Out(OTHER_OUT, {TARV_OP_START});
    Out(OUT, {TARV_OP_START});
    EXPECT_THAT(TarvStreamOut::GetActiveHandles(), ElementsAre(OTHER_OUT, OUT));
    // The devices of both streams together: 0x2 | 0x4 = 0x6. Once the MMAP stream runs, its 0x8 is
    // the whole answer.
    EXPECT_EQ(TarvStreamOut::GetAudioDevice(), 0x6U);
    Out(PRIORITY_OUT, {TARV_OP_START});
    EXPECT_EQ(TarvStreamOut::GetAudioDevice(), 0x8U);
}

TEST_F(PlaybackTest, AnUpdateOfAllStreamsSkipsThoseThatStandBy) {
    hal.AddOutput(OTHER_OUT);
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Out(OTHER_OUT, {TARV_OP_OPEN});
    out.sample_rate = 96000;
    hal.adev.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    TakeLog();
    Out(TARV_ALL_STREAMS, {TARV_OP_UPDATE});

    EXPECT_THAT(
        TakeLog(),
        ElementsAre(
            "I update out stream 13,format=1,mask=0x3,flags=0x2,channels=2,rate=96000,period=480,frame=4,device=0x1",
            "I update out stream 13, standbys=1,actives=1"));
}

TEST_F(PlaybackTest, OpeningARunningStreamReplacesItButOneThatStandsByIsKept) {
    BootWith(PlayChain("increment"));
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Write(OUT);
    // Opening a stream that stands by changes nothing, so this write is its second period. A
    // replaced stream would log ProcessCount:0 once more, as it does at the end.
    Out(OUT, {TARV_OP_STOP, TARV_OP_OPEN});
    Write(OUT);
    EXPECT_EQ(CountLogged("ProcessCount:0"), 1);
    TakeNotes();

    Out(OUT, {TARV_OP_OPEN});
    EXPECT_THAT(TakeNotes("increment."), ElementsAre("increment.deinit", "increment.destroy"));
    EXPECT_EQ(TarvStreamOut::pool.ActiveCount(), 0);
    EXPECT_EQ(TarvStreamOut::pool.StandbyCount(), 1);
    Write(OUT);
    EXPECT_EQ(CountLogged("ProcessCount:0"), 2);
}

TEST_F(PlaybackTest, ZeroVolumeLocksTheAmplifierOffUntilAnyOtherValue) {
    Boot();
    Set("zero_volume=true;routing=2");
    Set("routing=1");
    EXPECT_THAT(TakeStatuses(), ElementsAre("pd_lock"));
    EXPECT_EQ(CountLogged("[ZERO_VOLUME_DBG] close smartPa"), 1);
    EXPECT_EQ(CountLogged("[ZERO_VOLUME_DBG] routing:(2)"), 1);

    // The value must be exactly "true" to lock. Another case or a missing value unlocks, and every
    // such setting tells the amplifier again, locked or not.
    for (const char* other : {"zero_volume=false", "zero_volume=TRUE", "zero_volume"}) {
        Set(other);
        EXPECT_THAT(TakeStatuses(), ElementsAre("pd_unlock")) << other;
    }
}

// While this points somewhere, a sleep returns at once and adds its microseconds there.
std::atomic<int64_t*> sleptUs;

class MockWriteTest : public StreamRig {
protected:
    // So long that no machine gets to its end before the next write.
    static constexpr int64_t PLAY_US = 1000 * US_PER_SECOND;
    // 4 bytes are a stereo frame of 16-bit samples, so at the HAL's rate these bytes play for 1000
    // seconds, which is PLAY_US.
    static constexpr size_t BYTES = 1000 * FakeHal::RATE * 4;

    // The answer, and how long the call meant to sleep.
    static std::pair<int, int64_t> Mock(int handle) {
        int64_t slept = 0;
        sleptUs = &slept;
        const int answer = MockOutStreamWrite(handle, BYTES);
        // Must be cleared before slept goes out of scope, or a later sleep would write through a
        // dangling pointer.
        sleptUs = nullptr;
        return {answer, slept};
    }
};

using ::testing::Pair;

TEST_F(MockWriteTest, PacesOnlyARunningStreamAtZeroVolume) {
    hal.AddOutput(OTHER_OUT).sample_rate = 0;
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Out(OTHER_OUT, {TARV_OP_OPEN});
    EXPECT_THAT(Mock(OUT), Pair(0, 0));

    Set("zero_volume=true");
    EXPECT_THAT(Mock(OUT), Pair(1, PLAY_US));
    EXPECT_THAT(Mock(OTHER_OUT), Pair(0, 0));
    EXPECT_THAT(Mock(UNKNOWN), Pair(0, 0));
    Out(OTHER_OUT, {TARV_OP_START});
    // A rate of 0 gives no playing time, so the write is answered as usual but without a sleep.
    EXPECT_THAT(Mock(OTHER_OUT), Pair(1, 0));
}

TEST_F(MockWriteTest, CountsFromThePlannedEndOfTheWriteBefore) {
    Boot();
    Out(OUT, {TARV_OP_OPEN, TARV_OP_START});
    Set("zero_volume=true");
    // This sleep returns at once, which leaves the planned end about 1000 seconds ahead of the
    // clock.
    Mock(OUT);
    EXPECT_THAT(Mock(OUT), Pair(1, 0)) << "an end that is still ahead counts as long past";

    // A real sleep, since sleptUs is null outside Mock. The time that has passed is taken off the
    // next one, which is therefore at most 1000000000 - 1000 us.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_THAT(Mock(OUT), Pair(1, ::testing::AllOf(::testing::Gt(0), ::testing::Le(PLAY_US - US_PER_MS))));

    // Leaving zero volume forgets the planned end, so the next write sleeps its full time again.
    Set("zero_volume=false");
    Set("zero_volume=true");
    EXPECT_THAT(Mock(OUT), Pair(1, PLAY_US));
}

}  // namespace
}  // namespace tarv::test

// Takes the place of the C library's, for the library under test too.
extern "C" int nanosleep(const timespec* time, timespec* left) {
    // Reads the pointer once, so the check and the addition use the same value even if it is
    // cleared meanwhile.
    if (int64_t* slept = tarv::test::sleptUs) {
        *slept += time->tv_sec * tarv::US_PER_SECOND + time->tv_nsec / tarv::NS_PER_US;
        return 0;
    }
    // clock_nanosleep returns its error number and does not set errno, while callers of nanosleep
    // expect -1 and errno, so the result is translated. Calling nanosleep here would come back to
    // this function without end.
    errno = clock_nanosleep(CLOCK_MONOTONIC, 0, time, left);
    return errno == 0 ? 0 : -1;
}
