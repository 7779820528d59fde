/*
 * Checks the platform against a fake HAL, by its answers and by the notes that the HAL's hooks
 * leave. The platform is one instance for the whole process, and the fixture points it at a new
 * HAL before each test. Tests then change the HAL's records in place, so the platform has to look
 * at them on each call. The stream tests go through Filled, which starts from the values in
 * BEFORE, so that a field the platform left alone can be told from one it set.
 */
#include "platform/vesk_platform.h"

#include <thread>

#include "platform/platform_test.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"

namespace tarv::test {
namespace {

constexpr int HANDLE = 13;

// Format, rate, channel mask, period size and flags.
using Format = std::array<uint32_t, 5>;

// What a stream holds before the platform fills it.
constexpr Format BEFORE = {3, 8000, 0x1, 77, 0x100};

// Serves both a stream's starting values and a mock record, and Filled reads back in the same
// order, so the three must change together.
void Store(const Format& format, TarvStreamConfig& config) {
    config.SetAudioFormat(format[0]);
    config.SetSampleRate(format[1]);
    config.SetChannelMask(format[2]);
    config.SetPeriodSize(format[3]);
    config.SetFlags(format[4]);
}

class VeskPlatformTest : public PlatformTest {
protected:
    // The pointer to a member function lets playback and capture share this body. Each call makes
    // a new stream, so nothing carries over from an earlier fill.
    template <typename Stream>
    Format Filled(void (TarvPlatform::*fill)(Stream&)) {
        Stream stream(HANDLE);
        TarvStreamConfig& config = stream.GetConfig();
        Store(BEFORE, config);
        (platform.*fill)(stream);
        return {config.AudioFormat(), config.SampleRate(), config.ChannelMask(), config.PeriodSize(), config.Flags()};
    }

    Format FilledOut() { return Filled(&TarvPlatform::FillStreamOut); }
    Format FilledIn() { return Filled(&TarvPlatform::FillStreamIn); }

    // The config ends with this call, so the platform can find the record later only if it has
    // taken its own copy.
    void Mock(int handle, const Format& format) {
        TarvStreamConfig config;
        config.SetIoHandle(handle);
        Store(format, config);
        platform.MockFillStream(config);
    }

    // For a HAL that lacks something: the primary output must then read as 0, and the callers
    // check that no hook left a note.
    void CallEveryHook() {
        platform.ReSelectDevices();
        platform.SetAdspDevice();
        platform.SetI2SClk(platform.GetPrimaryDev(), true);
        Set("dsp_dump_log=on");
        EXPECT_EQ(platform.GetAdevPriamryOutDevice(), 0U);
    }
};

TEST_F(VeskPlatformTest, IsTheOneInstanceAndTakesTheLatestHal) {
    EXPECT_EQ(dynamic_cast<VeskPlatform*>(TarvPlatform::Instance()), &platform);
    audio_device other;
    const PlatformInfo info{&other};

    EXPECT_EQ(platform.Init(&info), 0);
    EXPECT_EQ(platform.GetPrimaryDev(), &other);
    EXPECT_THAT(TakeLog(), ElementsAre("I vesk platform init ok"));
}

TEST_F(VeskPlatformTest, OffersNothingWhereItKeepsTheDefault) {
    pcm_config config;
    // Even a list that holds a primary output gets no priority.
    EXPECT_EQ(platform.GetStreamPriority({{HANDLE, AUDIO_OUTPUT_FLAG_PRIMARY}}), -1);
    EXPECT_EQ(platform.GetReservedHandle(), -1);
    EXPECT_EQ(platform.CreateLoopStream("karaoke"), nullptr);
    EXPECT_EQ(platform.PcmOpenOut(0, &config), nullptr);
    EXPECT_EQ(platform.PcmOpenIn(0, &config), nullptr);
    EXPECT_FALSE(platform.IsUsbSupportSampleRates(48000) || platform.IsHiresPlayStream(HANDLE));

    // The qualified name calls the base class's version and not an override. It reports success
    // but sends the DSP nothing.
    EXPECT_EQ(platform.TarvPlatform::SendDspMsg(DSP_ASYNC, &config, sizeof config, nullptr, 0), 0);
    EXPECT_THAT(TakeDsp(), IsEmpty());
}

TEST_F(VeskPlatformTest, AnswersNothingWithoutAHalDevice) {
    // Streams and a running call are set up so that the empty answers below can only come from the
    // missing device.
    hal.AddOutput(HANDLE);
    hal.AddInput(HANDLE);
    hal.adev.mode = AUDIO_MODE_IN_CALL;
    const PlatformInfo empty{nullptr};
    // A record without a device and no record at all must behave alike, and Init accepts both.
    for (const PlatformInfo* info : {&empty, static_cast<const PlatformInfo*>(nullptr)}) {
        EXPECT_EQ(platform.Init(info), 0);
        TakeLog();
        EXPECT_EQ(platform.GetPrimaryDev(), nullptr);
        EXPECT_THAT(TakeLog(), ElementsAre("E adev is null"));

        CallEveryHook();
        EXPECT_THAT(TakeNotes(), IsEmpty());
        EXPECT_EQ(platform.GetStreamDevices(HANDLE, true) | platform.GetStreamDevices(HANDLE, false), 0U);
        EXPECT_EQ(platform.GetVoiceOutDevices(), 0U);
        EXPECT_EQ(platform.GetMMIOutput(), nullptr);
        EXPECT_EQ(FilledOut(), BEFORE);
        EXPECT_EQ(FilledIn(), BEFORE);
    }
}

TEST_F(VeskPlatformTest, SkipsEveryHookAndRecordThatTheHalLacks) {
    audio_device bare;
    // Init was given the address of this record, so the platform sees the new device without
    // another Init.
    hal.info.adev = &bare;
    CallEveryHook();

    // Now the table of hooks exists but is empty, and the route is there. Before this, both were
    // missing.
    audio_device_ops noOps;
    bare.ops = &noOps;
    bare.route = &hal.route;
    CallEveryHook();

    // These hooks would be handed the missing route.
    bare.route = nullptr;
    bare.reset_route = hal.adev.reset_route;
    noOps.list_mixer_controls = hal.ops.list_mixer_controls;
    CallEveryHook();

    EXPECT_THAT(TakeNotes(), IsEmpty());
    EXPECT_FALSE(Exists("/data"));
    // CallEveryHook asks for a DSP log three times. Without a trigger hook none of these requests
    // may leave the dumper marked as busy.
    EXPECT_FALSE(Logged("last dump is running"));
}

TEST_F(VeskPlatformTest, DrivesTheHalsHooksInOrder) {
    platform.ReSelectDevices();
    platform.SetI2SClk(&hal.adev, true);
    platform.SetI2SClk(&hal.adev, false);
    platform.SetI2SClk(nullptr, true);
    // Switching the clock on resets the route, applies the speaker path and updates the mixer.
    // Switching it off leaves out the path, and a null device does nothing.
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.select_devices 1", "hal.reset_route", "hal.apply_path media-speaker",
                                         "hal.update_mixer", "hal.reset_route", "hal.update_mixer"));
}

TEST_F(VeskPlatformTest, TellsTheDspThePrimaryOutputUnlessThereIsNone) {
    // The result is 0 until SetResult changes it, so the first SetAdspDevice finds no output: it
    // logs 0x0 but does not call the hook. The second passes on 0x10, which the note shows as 16.
    hal.adev.get_primary_out_device = [](audio_device*) { return static_cast<audio_devices_t>(ResultOf("primary")); };
    platform.SetAdspDevice();
    SetResult("primary", 0x10);
    platform.SetAdspDevice();

    EXPECT_EQ(platform.GetAdevPriamryOutDevice(), 0x10U);
    EXPECT_THAT(TakeNotes(), ElementsAre("hal.set_dsp_device 16"));
    EXPECT_THAT(TakeLog(), ElementsAre("I set devices 0x0", "I set devices 0x10"));
}

TEST_F(VeskPlatformTest, FindsAStreamsDevicesInAnySlotOfItsOwnDirection) {
    hal.AddOutput(1);
    hal.AddInput(2).device = 0x80;
    // Moving the streams out of slot 0 makes the search go past empty slots to find them.
    hal.adev.outputs[17] = hal.adev.outputs[0].exchange(nullptr);
    hal.adev.inputs[20] = hal.adev.inputs[0].exchange(nullptr);
    hal.adev.out_devices = 0x6;

    EXPECT_EQ(platform.GetStreamDevices(1, true), 0x6U);
    // An input's own device is 0x80, and the answer adds the top bit that marks input devices. An
    // output gets the HAL's common out_devices instead.
    EXPECT_EQ(platform.GetStreamDevices(2, false), 0x80000080U);
    EXPECT_EQ(platform.GetStreamDevices(2, true), 0U);
    EXPECT_EQ(platform.GetStreamDevices(1, false), 0U);
}

TEST_F(VeskPlatformTest, HasVoiceDevicesInACallOnly) {
    // This stays set through all four modes, so the mode alone decides. Mode 3, a call over the
    // network, has no voice devices.
    hal.adev.modem_mode = 2;
    for (const audio_mode_t mode : {0, 1, 2, 3}) {
        hal.adev.mode = mode;
        EXPECT_EQ(platform.GetVoiceOutDevices(), mode == 2 ? 0x2U : 0U) << mode;
    }
}

TEST_F(VeskPlatformTest, HandsOutTheHalsOwnFactoryTestOutput) {
    LogDetails();
    EXPECT_EQ(platform.GetMMIOutput(), nullptr);
    char name[] = "SmartPA_L";
    hal.adev.mmi_output = name;
    // Both sides are char pointers, so this compares addresses: the platform must hand out the
    // HAL's own buffer, not a copy of its text.
    EXPECT_EQ(platform.GetMMIOutput(), name);
    EXPECT_THAT(TakeLog(), ElementsAre("I MMIOutput is SmartPA_L"));
}

TEST_F(VeskPlatformTest, KnowsDevicesByName) {
    const std::pair<std::string, audio_devices_t> cases[] = {
        {"NONE", 0},
        {"OUT_EARPIECE", 0x1},
        {"OUT_SPEAKER", 0x2},
        {"OUT_WIRED_HEADSET", 0x4},
        {"OUT_WIRED_HEADPHONE", 0x8},
        {"OUT_USB_ACCESSORY", 0x2000},
        {"OUT_USB_DEVICE", 0x4000},
        {"OUT_REMOTE_SUBMIX", 0x8000},
        {"IN_BUILTIN_MIC", 0x80000004},
        {"IN_BACK_MIC", 0x80000080},
        {"IN_WIRED_HEADSET", 0x80000010},
        {"OUT_USB_HEADSET", 0},
        {"", 0},
    };
    // The last two cases, an unknown name and the bare prefix, give 0 just as NONE does, so a
    // caller cannot tell them apart by the result.
    for (const auto& [name, bits] : cases) {
        EXPECT_EQ(platform.GetPlatformDeviceId("AUDIO_DEVICE_" + name), bits) << name;
    }
}

TEST_F(VeskPlatformTest, FillsPlaybackFromTheHalByUseCase) {
    stream_out& out = hal.AddOutput(HANDLE);
    // These values differ from the defaults on purpose. They may show up only for use case 2,
    // which takes format, rate, mask and flags from here but keeps the period of 480.
    out.config = {.sample_rate = 16000, .channel_mask = 0x7, .format = 5, .flags = 0x8000};
    // Use case 5 has no flags of its own, so the stream keeps those it had.
    const std::pair<uint32_t, uint32_t> flagsByUseCase[] = {{0, 0x2},    {1, 0x4},      {3, 0x10},
                                                            {4, 0x4000}, {10, 0x40000}, {5, BEFORE[4]}};
    for (const auto& [useCase, flags] : flagsByUseCase) {
        out.output_type = useCase;
        EXPECT_EQ(FilledOut(), (Format{1, 48000, 0x3, 480, flags})) << useCase;
    }
    out.output_type = 2;
    EXPECT_EQ(FilledOut(), (Format{5, 16000, 0x7, 480, 0x8000}));
}

TEST_F(VeskPlatformTest, PrefersTheLatestMockRecordUntilItIsReleased) {
    Mock(HANDLE, {5, 96000, 0x3F, 1920, 0x4});
    // A mock record alone is not enough: the stream must exist in the HAL before anything is
    // filled.
    EXPECT_EQ(FilledOut(), BEFORE) << "the HAL does not know the stream";

    hal.AddOutput(HANDLE);
    Mock(HANDLE, {6, 44100, 0x3F, 441, 0x4});
    // Neither a record for another handle nor the release of a handle without one may disturb this
    // stream's record.
    Mock(HANDLE + 1, {2, 11025, 0x3, 110, 0x4});
    platform.ReleaseMockConfig(HANDLE + 2);
    TakeLog();
    // The second record has replaced the first. It supplies format, rate and period, while the
    // flags still come from the HAL's use case and the mask stays the stream's own, so the
    // record's 0x4 and 0x3F do not appear.
    EXPECT_EQ(FilledOut(), (Format{6, 44100, BEFORE[2], 441, 0x2}));
    EXPECT_THAT(TakeLog(), Contains("I fresh out stream handle:13 to format:0x6, flg:0x2,channels:1, rate:44100, "
                                    "channel_mask:0x1"));

    platform.ReleaseMockConfig(HANDLE);
    EXPECT_EQ(FilledOut(), (Format{1, 48000, 0x3, 480, 0x2}));
}

TEST_F(VeskPlatformTest, GivesAWholeMockRecordOrNoneWhileAnotherThreadChangesThem) {
    hal.AddVoipOutput(HANDLE);
    DiscardLog();
    // The thread's destructor asks it to stop and joins it, also when the assertion below leaves
    // the test early.
    const std::jthread module([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            Mock(HANDLE, {5, 96000, 0, 960, 0});
            platform.ReleaseMockConfig(HANDLE);
        }
    });
    for (int round = 0; round < 1000; ++round) {
        // Only the two complete sets are allowed. A rate of 96000 with a period of 480, for
        // example, would mean that a record was read while it changed. The flags come from the HAL
        // in both.
        ASSERT_THAT(FilledOut(),
                    ::testing::AnyOf(Format{5, 96000, 0x1, 960, 0x8000}, Format{1, 48000, 0x1, 480, 0x8000}));
    }
}

TEST_F(VeskPlatformTest, GivesCaptureOneMaskForMicrophonesAndEchoReferenceTogether) {
    stream_in& in = hal.AddInput(HANDLE);
    // The index is the number of channels. None, or more than twelve, has no mask, and the stream
    // keeps its own.
    const uint32_t maskByCount[] = {BEFORE[2], 0x10,     0xC,      0x1C,     0x3C,     0x7C,     0xFC,
                                    0x2000FC,  0x6000FC, 0x2003FC, 0x6003FC, 0x6103FC, 0x6303FC, BEFORE[2]};
    for (uint32_t count = 0; count < std::size(maskByCount); ++count) {
        // The top bit marks a mask that counts channels by index, and the low bits are the
        // channels: a count of 3 gives 0x80000007.
        in.channel_mask = 0x80000000 | ((1U << count) - 1);
        EXPECT_EQ(FilledIn()[2], maskByCount[count]) << count;
    }
    // The top two bits of a mask say how to read it, and each mask is counted by its own kind
    // before the counts are added. In the first case 0xC has two positions and 0x80000003 two
    // indexes, which makes four channels, and four is 0x3C in the table above.
    const std::array<uint32_t, 3> cases[] = {
        {0xC, 0x80000003, 0x3C},         // by position and by index
        {0x3F880013, 0, 0x10},           // only one of these bits is an input position
        {0xC, 0x4000000C, 0xC},          // no such representation
        {0xC000000C, 0xA0000000, 0x10},  // nor this; but bit 29 is an index
    };
    for (const auto& [microphones, reference, mask] : cases) {
        in.channel_mask = microphones;
        in.ec_channel_mask = reference;
        EXPECT_EQ(FilledIn()[2], mask) << std::hex << microphones;
    }
}

TEST_F(VeskPlatformTest, ScalesTheCardsPeriodToTheCaptureRateWhenItCan) {
    stream_in& in = hal.AddInput(HANDLE);
    in.sample_rate = 16000;
    in.config.period_size = 960;
    for (const uint32_t format : {1, 2, 3, 4, 5, 6, 0x3D000001, 0x3D000002, 0x3D000003, 0x3D000004, 0xD000000}) {
        in.format = format;
        // The card's 960 frames at 48000 last as long as 320 at 16000: 960 * 16000 / 48000. The
        // sample size differs between these formats, but the period is in frames and stays the
        // same.
        EXPECT_EQ(FilledIn(), (Format{format, 16000, 0x10, 320, 0x20}));
    }
    in.format = 7;
    EXPECT_EQ(FilledIn()[3], BEFORE[3]) << "no sample size";
    // Each step first repairs the previous one, so that a single cause is left for the period to
    // stay unset.
    in.format = 1;
    in.channel_mask = 0;
    EXPECT_EQ(FilledIn()[3], BEFORE[3]) << "no channel";
    in.channel_mask = 0x10;
    in.config.rate = 0;
    EXPECT_EQ(FilledIn()[3], BEFORE[3]) << "no card rate";
}

TEST_F(VeskPlatformTest, TakesACapturesSourceAndFlagsAndCallsOneWithoutFlagsAnUplink) {
    stream_in& in = hal.AddInput(HANDLE, AUDIO_SOURCE_CAMCORDER);
    TarvStreamIn stream(HANDLE);
    LogDetails();
    TakeLog();

    platform.FillStreamIn(stream);
    EXPECT_EQ(stream.Source(), 5U);
    EXPECT_EQ(stream.GetConfig().Flags(), 0x20U);
    // The same stream is filled again, so the HAL's flag must replace the 0x20 of the first fill
    // and not be added to it.
    in.flags = 0x1;
    platform.FillStreamIn(stream);
    EXPECT_EQ(stream.GetConfig().Flags(), 0x1U);
    // The log shows the HAL's own flags, so the first line has 0x0 although the stream was given
    // 0x20.
    EXPECT_THAT(TakeLog(), ElementsAre("I ch:0x10 fmt:1 rate:48000 flg:0x0 s:5", "I flags is AUDIO_INPUT_FLAG_NONE",
                                       "I ch:0x10 fmt:1 rate:48000 flg:0x1 s:5"));
}

}  // namespace
}  // namespace tarv::test
