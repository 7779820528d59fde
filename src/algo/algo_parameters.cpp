#include "algo/algo_parameters.h"

#include <algorithm>

#include "tarv/algo_module.h"
#include "tarv/bounds.h"
#include "utils/lazy.h"
#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {
namespace {

Lazy<AlgoParameters> instance;

}  // namespace

AlgoParameters* AlgoParameters::Instance() {
    return &instance.Get();
}

AlgoParameters::AlgoParameters() {
    if (const ParseXml section = OpenMainXmlAt("-TParameters"); !section.IsValid()) {
        TARV_LOGE("no parameters node in xml");
    } else if (const ParseXml items = section.Child("-TAlgoSetParameters"); !items.IsValid()) {
        TARV_LOGE("no algo parameters node in xml");
    } else {
        ParseItems(items);
    }
}

void AlgoParameters::ParseItems(const ParseXml& node) {
    for (const ParseXml& item : node.Children("-TItem")) {
        std::string key;
        if (item.GetPropValue("Key", key) != 0) {
            TARV_LOGE("get key fail");
            continue;
        }
        std::string value;
        item.GetPropValue("DefValue", value);
        parameters[key] = value;
        TARV_LOGD("init: %{public}s=%{public}s", key, value);
    }
}

void AlgoParameters::SetParameters(const StrParams& params) {
    const std::lock_guard guard(lock);
    for (auto& [key, value] : parameters) {
        if (params.Get(key, value) >= 0) {
            TARV_LOGI("refresh: %{public}s=%{public}s", key, value);
        }
    }
}

int AlgoParameters::GetParameters(std::string_view key, std::string& value) const {
    const std::lock_guard guard(lock);
    const auto found = parameters.find(key);
    if (found == parameters.end()) {
        return -1;
    }
    value = found->second;
    return value.empty() ? -1 : 0;
}

int AlgoParameters::CopyValue(std::string_view key, std::span<char> buffer) const {
    const std::lock_guard guard(lock);
    const auto found = parameters.find(key);
    if (found == parameters.end() || found->second.empty()) {
        return -1;
    }
    std::ranges::fill(buffer, '\0');
    if (memcpy_s(buffer.data(), buffer.size() - 1, found->second.data(), found->second.size()) != 0) {
        TARV_LOGE("memcpy_s fail");
        return -1;
    }
    return 0;
}

int AlgoGetParameters(const char* key, char* value, int size) {
    if (key == nullptr || value == nullptr || size < 2 || size > ALGO_MAX_PARAM_SIZE) {
        return -1;
    }
    return AlgoParameters::Instance()->CopyValue(key, {value, static_cast<size_t>(size)});
}

}  // namespace tarv
