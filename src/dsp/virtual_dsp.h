#pragma once

#include <string>
#include <vector>

#include "dsp/dsp_algo_config.h"
#include "utils/str_params.h"

namespace tarv {

// The one way by which streams and scenes use the algorithms on the DSP. Any thread; switches run one at a time.
// Without a VirtualDsp section in the main XML it does nothing.
class VirtualDsp {
public:
    static VirtualDsp* Instance();

    virtual void SetParameters(const StrParams& params) = 0;
    virtual std::string GetParameters(const StrParams& params) = 0;

    // Replaces the handle's requests with `infos`. An empty list changes nothing.
    virtual void Open(int handle, const std::vector<AlgoInfo>& infos) = 0;
    virtual void Close(int handle) = 0;

    // At unload: every algorithm enters its idle mode and is destroyed, even if it still has users.
    virtual void CloseAll() = 0;

    virtual ~VirtualDsp() = default;
};

}  // namespace tarv
