#pragma once

#include <string>
#include <string_view>

#include "algo/algo_format.h"
#include "hal/audio_hal.h"

namespace tarv {

constexpr std::string_view DIR_IN = "in";
constexpr std::string_view DIR_OUT = "out";

// The format of one HAL stream.
class TarvStreamConfig {
public:
    TarvStreamConfig() = default;

    // The direction belongs to the stream that holds the record, so a copy takes only the numbers.
    TarvStreamConfig(const TarvStreamConfig& other) : numbers(other.numbers) {}
    TarvStreamConfig& operator=(const TarvStreamConfig& other);
    void Assign(const TarvStreamConfig& other) { numbers = other.numbers; }

    int IoHandle() const { return numbers.ioHandle; }
    audio_format_t AudioFormat() const { return numbers.format; }
    audio_channel_mask_t ChannelMask() const { return numbers.channelMask; }
    uint32_t SampleRate() const { return numbers.sampleRate; }
    uint32_t PeriodSize() const { return numbers.periodSize; }  // frames
    uint32_t Flags() const { return numbers.flags; }
    const std::string& Dir() const { return dir; }

    void SetIoHandle(int handle) { numbers.ioHandle = handle; }
    void SetAudioFormat(audio_format_t format) { numbers.format = format; }
    void SetChannelMask(audio_channel_mask_t mask) { numbers.channelMask = mask; }
    void SetSampleRate(uint32_t rate) { numbers.sampleRate = rate; }
    void SetPeriodSize(uint32_t frames) { numbers.periodSize = frames; }
    void SetFlags(uint32_t flags) { numbers.flags = flags; }
    void SetDir(std::string_view direction) { dir = direction; }

    uint32_t Channels() const;
    uint32_t FrameSize() const;  // bytes
    pcm_format PcmFormat() const;
    AlgoFormat ToAlgoFormat() const;
    std::string ToString() const;

private:
    struct {
        int ioHandle = -1;
        audio_format_t format = AUDIO_FORMAT_INVALID;
        audio_channel_mask_t channelMask = 0;
        uint32_t sampleRate = 0;
        uint32_t periodSize = 0;
        uint32_t flags = 0;
    } numbers;
    std::string dir;
};

}  // namespace tarv
