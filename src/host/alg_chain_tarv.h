// Tells the algorithm manager which of its chains a new stream gets. Any thread, also before initialisation.
#pragma once

#include <string>

#include "effect_chain_host/alg_manager.h"
#include "utils/parse_xml.h"

namespace tarv {

class AlgChainTarvRecord {
public:
    static void AudioRecordChainRegister();
    static void AudioRecordChainUnregister();

    // Whether the capture stream gets a chain.
    static bool GetAudioRecordInfo(audio_stream* stream, alg_chain_info* info);
};

class AlgChainTarvPlay {
public:
    static void AudioPlayChainRegister();
    static void AudioPlayChainUnregister();

    // Every direct playback stream gets a chain, and no other.
    static bool GetAudioDirectPlayInfo(audio_stream* stream, alg_chain_info* info);

    // The chain that is made for this format; empty when there is none.
    static std::string MatchAudioTarvDirectPlayAlgoChain(const alg_chain_info* info);

private:
    static bool MatchAudioDirectPlayAlgoChain(alg_chain_info* info);
    static bool CheckAudioDirectPlayAlgoChain(const std::string& candidate);
    static bool ParseRxAlgoChainConfigs(const ParseXml& node, const std::string& candidate);
};

}  // namespace tarv
