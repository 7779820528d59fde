#pragma once

#include <span>

#include "dsp/chain_condition.h"
#include "scene/tarv_scene.h"

namespace tarv {

// A scene that runs one of its DSP chains by itself, without a stream, and chooses it by custom key.
// The derived scene must hold a lock of its own from choosing a key until the chain has been opened or closed.
class TarvExtraScene : public TarvScene {
protected:
    // A key that names none of the chains closes the open one.
    void TryOpenDspAlgoChain(int handle, std::string_view key, std::span<const int> chainIds, int32_t chainPriority);
    void TryCloseDspAlgoChain(int handle);

private:
    // The chain to open; NO_CHAIN when there is none, or it is open already.
    int MatchUid(int handle, std::string_view key, std::span<const int> chainIds);

    int openChainId = NO_CHAIN;
};

}  // namespace tarv
