// The HAL's side of the algorithm manager.
#pragma once

#include "effect_chain_host/alg_manager.h"

// Asks the registered callbacks, in order, until one names a chain for the stream.
bool MatchAlgChain(stream_in& stream, alg_chain_info& info);
bool MatchAlgChain(stream_out& stream, alg_chain_info& info);
