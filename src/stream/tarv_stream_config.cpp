#include "stream/tarv_stream_config.h"

#include <climits>

#include "platform/audio_format.h"
#include "utils/misc_helps.h"

namespace tarv {

TarvStreamConfig& TarvStreamConfig::operator=(const TarvStreamConfig& other) {
    Assign(other);
    return *this;
}

uint32_t TarvStreamConfig::Channels() const {
    return CountChannels(ChannelMask(), dir == DIR_IN ? AUDIO_CHANNEL_IN_ALL : AUDIO_CHANNEL_OUT_ALL);
}

uint32_t TarvStreamConfig::FrameSize() const {
    return SampleBytes(AudioFormat()) * Channels();
}

pcm_format TarvStreamConfig::PcmFormat() const {
    constexpr std::pair<audio_format_t, pcm_format> FORMATS[] = {
        {AUDIO_FORMAT_PCM_16_BIT, PCM_FORMAT_S16_LE},
        {AUDIO_FORMAT_PCM_32_BIT, PCM_FORMAT_S32_LE},
        {AUDIO_FORMAT_PCM_8_24_BIT, PCM_FORMAT_S24_LE},
        {AUDIO_FORMAT_PCM_24_BIT_PACKED, PCM_FORMAT_S24_3LE},
    };
    return Lookup(FORMATS, AudioFormat()).value_or(PCM_FORMAT_INVALID);
}

AlgoFormat TarvStreamConfig::ToAlgoFormat() const {
    AlgoFormat format;
    format.SetRate(SampleRate());
    format.SetBitWidth(SampleBytes(AudioFormat()) * CHAR_BIT);
    if (SampleRate() != 0) {
        format.SetFrameTms(static_cast<uint32_t>(PeriodSize() * MS_PER_SECOND / SampleRate()));
    }
    return format;
}

std::string TarvStreamConfig::ToString() const {
    const std::pair<const char*, int64_t> fields[] = {
        {"audio_io_handle_t=", IoHandle()}, {"audio_format_t=", AudioFormat()},
        {"channelMask=", ChannelMask()},    {"flags=", Flags()},
        {"pcm channels=", Channels()},      {"pcm rate=", SampleRate()},
        {"pcm period_size=", PeriodSize()}, {"pcm format=", PcmFormat()},
    };
    std::string text = dir == DIR_IN ? "TarvStreamIn:\n" : "TarvStreamOut:\n";
    for (const auto& [name, value] : fields) {
        text += name + std::to_string(value) + "\n";
    }
    return text;
}

}  // namespace tarv
