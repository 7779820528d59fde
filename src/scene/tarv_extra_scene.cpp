#include "scene/tarv_extra_scene.h"

#include <algorithm>
#include <utility>

#include "dsp/virtual_dsp.h"

namespace tarv {

void TarvExtraScene::TryOpenDspAlgoChain(int handle, std::string_view key, std::span<const int> chainIds,
                                         int32_t chainPriority) {
    if (const int uid = MatchUid(handle, key, chainIds); uid != NO_CHAIN) {
        openChainId = uid;
        VirtualDsp::Instance()->Open(handle, DspAlgoChainConfig::Get(uid).ToRequest(chainPriority));
    }
}

int TarvExtraScene::MatchUid(int handle, std::string_view key, std::span<const int> chainIds) {
    const auto match =
        std::ranges::find_if(chainIds, [key](int uid) { return DspAlgoChainConfig::Get(uid).GetCustomKey() == key; });
    if (match == chainIds.end()) {
        TryCloseDspAlgoChain(handle);
        return NO_CHAIN;
    }
    return *match != openChainId ? *match : NO_CHAIN;
}

void TarvExtraScene::TryCloseDspAlgoChain(int handle) {
    if (std::exchange(openChainId, NO_CHAIN) != NO_CHAIN) {
        VirtualDsp::Instance()->Close(handle);
    }
}

}  // namespace tarv
