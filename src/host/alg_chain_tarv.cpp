/*
 * Answers the algorithm manager's question whether a stream gets a chain, and which one. The two
 * callbacks are registered for capture and for playback. Each checks the stream, copies its format
 * and device into the info, writes the chain's name and ends in Matched. Capture names are
 * composed from the rate and channel counts; playback uses a general name unless the format has a
 * special chain that the XML lists.
 */
#include "host/alg_chain_tarv.h"

#include "config/dts_set.h"
#include "platform/audio_format.h"
#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

constexpr uint32_t WHISPER_RATE = 16000;
constexpr uint32_t VOIP_PLAY_RATE = 48000;

// Serves both directions, so the info of a capture stream carries the primary output device too.
void FillFromDevice(alg_chain_info& info, audio_device* adev) {
    info.device = PrimaryOutDevice(adev);
    info.chain_tag = adev != nullptr ? adev->chain_tag : 0;
}

// The last step of both callbacks. The name must be written before, since it is logged here.
bool Matched(alg_chain_info* info, audio_device* adev) {
    alg_chain_set_lib_info(info, adev);
    TARV_LOGI("alg chain matched: %{public}s", info->name);
    return true;
}

}  // namespace

void AlgChainTarvRecord::AudioRecordChainRegister() {
    alg_chain_register(GetAudioRecordInfo, ALG_CHAIN_CAPTURE);
}

void AlgChainTarvRecord::AudioRecordChainUnregister() {
    alg_chain_unregister(GetAudioRecordInfo, ALG_CHAIN_CAPTURE);
}

bool AlgChainTarvRecord::GetAudioRecordInfo(audio_stream* stream, alg_chain_info* info) {
    if (stream == nullptr || info == nullptr) {
        TARV_LOGE("audio record alg select params error");
        return false;
    }
    // The cast holds only for a real stream_in, which is why this callback must be registered for
    // capture alone.
    const stream_in& in = *reinterpret_cast<stream_in*>(stream);
    if (in.adev == nullptr) {
        return false;
    }
    info->channel_mask = in.channel_mask;
    FillFromDevice(*info, in.adev);
    info->io_handle = in.io_handle;
    TARV_LOGI("mode:%{public}d, source:%{public}d rate:%{public}u ch:0x%{public}x ec:0x%{public}x channels:%{public}d",
              in.adev->mode.load(), in.source.load(), in.sample_rate, in.channel_mask, in.ec_channel_mask,
              in.config.channels);
    // A refusal from here on leaves the fields above filled in, so the caller must go by the
    // return value and not by the info.
    if (in.input_type >= INPUT_UNCHAINED_FIRST && in.input_type <= INPUT_UNCHAINED_LAST) {
        return false;
    }
    const bool supportsWhisper = (*DtsSet::Instance())[dts::WHISPER].Bool();
    const bool whisper = in.source == AUDIO_SOURCE_WHISPER;
    // A whisper stream gets a chain only at 16000 Hz and where the product supports it. It does
    // not fall back to an ordinary record chain.
    if (whisper && (!supportsWhisper || in.sample_rate != WHISPER_RATE)) {
        return false;
    }
    // The whisper name has fixed channel counts. An ordinary stream at 48000 Hz with two channels
    // and two ec channels gets "alg_chain_audio_record_48000_2ch_2ec".
    const int length =
        whisper ? sprintf_s(info->name, sizeof info->name, "alg_chain_audio_soundtrigger_%u_2ch_2ec", in.sample_rate)
                : sprintf_s(info->name, sizeof info->name, "alg_chain_audio_record_%u_%uch_%uec", in.sample_rate,
                            in.config.channels, CountChannels(in.ec_channel_mask, AUDIO_CHANNEL_IN_ALL));
    // A negative length means that formatting failed, for instance because the name did not fit.
    // The stream then gets no chain rather than a wrong name.
    if (length < 0) {
        TARV_LOGE("[%{public}s:%{public}d]: snprintf_s error", "GetAudioRecordInfo", __LINE__);
        return false;
    }
    return Matched(info, in.adev);
}

void AlgChainTarvPlay::AudioPlayChainRegister() {
    alg_chain_register(GetAudioDirectPlayInfo, ALG_CHAIN_PLAYBACK);
}

void AlgChainTarvPlay::AudioPlayChainUnregister() {
    alg_chain_unregister(GetAudioDirectPlayInfo, ALG_CHAIN_PLAYBACK);
}

bool AlgChainTarvPlay::GetAudioDirectPlayInfo(audio_stream* stream, alg_chain_info* info) {
    if (stream == nullptr || info == nullptr) {
        TARV_LOGE("audio direct play alg select params error");
        return false;
    }
    const stream_out& out = *reinterpret_cast<stream_out*>(stream);
    if (out.output_type != OUTPUT_DIRECT) {
        return false;
    }
    info->flags = out.config.flags;
    info->match_rate = out.config.sample_rate;
    // The match fields start out equal to the stream's own format; the choice of the chain reads
    // the match fields.
    info->match_format = info->format = out.config.format;
    info->match_channel_mask = info->channel_mask = out.config.channel_mask;
    FillFromDevice(*info, out.adev);
    info->direct = 1;
    info->io_handle = out.io_handle;
    TARV_LOGI("device:%{public}u rate:%{public}u ch:0x%{public}x fmt:%{public}d", info->device, info->match_rate,
              info->match_channel_mask, info->match_format);
    // The order matters: the library info is set only after a name has been written.
    return MatchAudioDirectPlayAlgoChain(info) && Matched(info, out.adev);
}

std::string AlgChainTarvPlay::MatchAudioTarvDirectPlayAlgoChain(const alg_chain_info* info) {
    // All three must agree. Mono 16-bit at 48000 Hz has a special chain; the same at 44100 Hz
    // gives an empty text, which leads to the general chain.
    const bool voipFormat = info->match_rate == VOIP_PLAY_RATE && info->match_channel_mask == AUDIO_CHANNEL_OUT_MONO &&
                            info->match_format == AUDIO_FORMAT_PCM_16_BIT;
    return voipFormat ? "alg_chain_direct_audio_play_48k_1ch_16bit" : "";
}

bool AlgChainTarvPlay::MatchAudioDirectPlayAlgoChain(alg_chain_info* info) {
    const std::string candidate = MatchAudioTarvDirectPlayAlgoChain(info);
    // The pointer may refer to the candidate's own text, so the candidate must live until the name
    // is copied below.
    const char* name = CheckAudioDirectPlayAlgoChain(candidate) ? candidate.c_str() : "alg_chain_direct_audio_play";
    if (sprintf_s(info->name, sizeof info->name, "%s", name) < 0) {
        TARV_LOGE("snprintf_s error");
        return false;
    }
    return true;
}

// The manager has a special chain only where the product's XML lists it.
bool AlgChainTarvPlay::CheckAudioDirectPlayAlgoChain(const std::string& candidate) {
    // Formats without a special chain stop here, before the XML is opened.
    if (candidate.empty()) {
        return false;
    }
    const ParseXml store = OpenMainXmlAt("-TAlgoStore");
    if (!store.IsValid()) {
        TARV_LOGE("get AlgoStore node fail");
        return false;
    }
    const ParseXml chains = store.Child("-TRxAlgoChain");
    if (!chains.IsValid()) {
        TARV_LOGE("get RxAlgoChain node fail");
        return false;
    }
    return ParseRxAlgoChainConfigs(chains, candidate);
}

bool AlgChainTarvPlay::ParseRxAlgoChainConfigs(const ParseXml& node, const std::string& candidate) {
    for (const ParseXml& chain : node.Children("-TAlgoChain")) {
        // An entry without a name is logged and passed over, and the search goes on with the next
        // one.
        if (std::string name; chain.GetPropValue("name", name) != 0) {
            TARV_LOGE("get algo chain name fail");
        } else if (name == candidate) {
            return true;
        }
    }
    return false;
}

}  // namespace tarv
