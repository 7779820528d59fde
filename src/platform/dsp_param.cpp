#include "platform/dsp_param.h"

namespace tarv {

DspParam& DspParam::Instance() {
    static DspParam instance;
    return instance;
}

void DspParam::RegGetFunc(const std::string& name, GetFunc function) {
    if (function) {
        getters[name] = std::move(function);
    }
}

void DspParam::RegSetFunc(const std::string& name, SetFunc function) {
    if (function) {
        setters[name] = std::move(function);
    }
}

std::string DspParam::GetParameters(const StrParams& params) const {
    return FirstAnswer(getters, [&](const auto& getter) {
        const std::optional<std::string> value = params.Find(getter.first);
        return value ? getter.second(*value) : std::string();
    });
}

void DspParam::SetParameters(const StrParams& params) const {
    for (const auto& [name, setter] : setters) {
        if (const std::optional<std::string> value = params.Find(name)) {
            setter(*value);
            return;
        }
    }
}

}  // namespace tarv
