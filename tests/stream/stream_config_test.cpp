#include <gtest/gtest.h>

#include "stream/tarv_stream_config.h"

namespace tarv::test {
namespace {

TarvStreamConfig StereoAt44k() {
    TarvStreamConfig config;
    config.SetIoHandle(13);
    config.SetAudioFormat(AUDIO_FORMAT_PCM_FLOAT);
    config.SetChannelMask(AUDIO_CHANNEL_IN_STEREO);
    config.SetSampleRate(44100);
    config.SetPeriodSize(1024);
    config.SetFlags(0x20);
    return config;
}

TEST(StreamConfigTest, CountsOnlyThePositionsOfItsOwnDirection) {
    const struct {
        audio_channel_mask_t mask;
        uint32_t capture;
        uint32_t other;
    } cases[] = {
        {0x3, 0, 2}, {0xC, 2, 2}, {0x3FFFFFFF, 20, 26}, {0xBFFFFFFF, 30, 30}, {0x4000000C, 0, 0}, {0xC000000C, 0, 0},
    };
    TarvStreamConfig config;
    for (const auto& row : cases) {
        config.SetChannelMask(row.mask);
        for (const std::string_view dir : {"in", "out", ""}) {
            config.SetDir(dir);
            EXPECT_EQ(config.Channels(), dir == "in" ? row.capture : row.other) << row.mask << " " << dir;
        }
    }
}

TEST(StreamConfigTest, KnowsTheSampleSizeAndTheCardFormatOfEveryAudioFormat) {
    const struct {
        audio_format_t format;
        uint32_t bytes;
        int pcm;
    } cases[] = {
        {0, 0, -1},          {1, 2, 0},           {2, 1, -1},          {3, 4, 1},           {4, 4, 3},
        {5, 4, -1},          {6, 3, 4},           {7, 0, -1},          {0x0D000000, 2, -1}, {0x3D000001, 2, -1},
        {0x3D000002, 3, -1}, {0x3D000003, 4, -1}, {0x3D000004, 4, -1}, {0xFFFFFFFF, 0, -1},
    };
    TarvStreamConfig config = StereoAt44k();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.format);
        config.SetAudioFormat(row.format);
        EXPECT_EQ(config.FrameSize(), 2 * row.bytes);
        EXPECT_EQ(config.ToAlgoFormat().BitWidth(), 8 * row.bytes);
        EXPECT_EQ(config.PcmFormat(), row.pcm);
    }
}

TEST(StreamConfigTest, GivesChainsWholeMillisecondsAndSurvivesARateOfZero) {
    TarvStreamConfig config = StereoAt44k();
    EXPECT_EQ(config.ToAlgoFormat().ToString(), "rate0==44100,bitWidth=32,frameTms=23");
    config.SetSampleRate(0);
    EXPECT_EQ(config.ToAlgoFormat().ToString(), "rate0==0,bitWidth=32,frameTms=0");
}

TEST(StreamConfigTest, CopiesItsNumbersButNeverItsDirection) {
    const std::string numbers =
        "audio_io_handle_t=13\naudio_format_t=5\nchannelMask=12\nflags=32\npcm channels=2\npcm rate=44100\n"
        "pcm period_size=1024\npcm format=-1\n";
    TarvStreamConfig playback = StereoAt44k();
    playback.SetDir("out");
    TarvStreamConfig capture;
    capture.SetDir("in");

    capture = playback;
    EXPECT_EQ(capture.ToString(), "TarvStreamIn:\n" + numbers);
    const TarvStreamConfig copy(capture);
    EXPECT_EQ(copy.Dir(), "");
    EXPECT_EQ(copy.ToString(), "TarvStreamOut:\n" + numbers);
}

}  // namespace
}  // namespace tarv::test
