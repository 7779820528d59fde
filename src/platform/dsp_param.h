#pragma once

#include <functional>
#include <map>
#include <string>

#include "utils/str_params.h"

namespace tarv {

// The parameter keys of the SoC DSP's own switches. Registered at load, then used from any thread.
class DspParam {
public:
    using GetFunc = std::function<std::string(const std::string& value)>;
    using SetFunc = std::function<void(const std::string& value)>;

    static DspParam& Instance();

    void RegGetFunc(const std::string& name, GetFunc function);
    void RegSetFunc(const std::string& name, SetFunc function);

    std::string GetParameters(const StrParams& params) const;

    // Only the first key in name order is served; hosts send one at a time.
    void SetParameters(const StrParams& params) const;

private:
    std::map<std::string, GetFunc> getters;
    std::map<std::string, SetFunc> setters;
};

}  // namespace tarv
