// What the HAL's audio formats and channel masks amount to.
#pragma once

#include <bit>
#include <optional>

#include "hal/audio_hal.h"
#include "utils/lookup.h"

namespace tarv {

// 0 for a format without a fixed sample size.
constexpr uint32_t SampleBytes(audio_format_t format) {
    constexpr std::pair<audio_format_t, uint32_t> BYTES[] = {
        {AUDIO_FORMAT_PCM_16_BIT, 2},        {AUDIO_FORMAT_PCM_8_BIT, 1},
        {AUDIO_FORMAT_PCM_32_BIT, 4},        {AUDIO_FORMAT_PCM_8_24_BIT, 4},
        {AUDIO_FORMAT_PCM_FLOAT, 4},         {AUDIO_FORMAT_PCM_24_BIT_PACKED, 3},
        {AUDIO_FORMAT_PASSTHROUGH, 2},       {AUDIO_FORMAT_VENDOR_16_BIT, 2},
        {AUDIO_FORMAT_VENDOR_32_BIT, 4},     {AUDIO_FORMAT_VENDOR_24_BIT_PACKED, 3},
        {AUDIO_FORMAT_VENDOR_32_BIT_ALT, 4},
    };
    return Lookup(BYTES, format).value_or(0);
}

// `positions` is AUDIO_CHANNEL_IN_ALL or AUDIO_CHANNEL_OUT_ALL.
constexpr uint32_t CountChannels(audio_channel_mask_t mask, audio_channel_mask_t positions) {
    switch (mask & AUDIO_CHANNEL_REPRESENTATION) {
        case AUDIO_CHANNEL_BY_POSITION:
            return std::popcount(mask & positions);
        case AUDIO_CHANNEL_BY_INDEX:
            return std::popcount(mask & ~AUDIO_CHANNEL_REPRESENTATION);
        default:
            return 0;
    }
}

// Microphones and echo reference together.
constexpr uint32_t CaptureChannels(const stream_in& in) {
    return CountChannels(in.channel_mask, AUDIO_CHANNEL_IN_ALL) +
           CountChannels(in.ec_channel_mask, AUDIO_CHANNEL_IN_ALL);
}

constexpr std::optional<audio_channel_mask_t> CaptureMask(uint32_t channels) {
    constexpr std::pair<uint32_t, audio_channel_mask_t> MASKS[] = {
        {1, 0x10},     {2, 0xC},      {3, 0x1C},     {4, 0x3C},      {5, 0x7C},      {6, 0xFC},
        {7, 0x2000FC}, {8, 0x6000FC}, {9, 0x2003FC}, {10, 0x6003FC}, {11, 0x6103FC}, {12, 0x6303FC},
    };
    return Lookup(MASKS, channels);
}

// A stream without flags counts as a VoIP uplink.
constexpr audio_input_flags_t CaptureFlags(const stream_in& in) {
    return in.flags != AUDIO_INPUT_FLAG_NONE ? in.flags : AUDIO_INPUT_FLAG_VOIP_TX;
}

// The sound card's period in frames at the stream's own rate; 0 when the card has no rate.
constexpr uint32_t CapturePeriodSize(const stream_in& in) {
    return in.config.rate != 0 ? in.config.period_size * in.sample_rate / in.config.rate : 0;
}

// 0 when the HAL has no hook to say.
inline audio_devices_t PrimaryOutDevice(audio_device* adev) {
    return adev != nullptr && adev->get_primary_out_device != nullptr ? adev->get_primary_out_device(adev) : 0;
}

}  // namespace tarv
