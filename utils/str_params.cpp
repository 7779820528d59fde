#include "utils/str_params.h"

#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {

StrParams::StrParams(std::string_view kv) {
    for (const std::string& pair : MiscHelps::SplitString(kv, ";")) {
        const size_t equals = pair.find('=');
        if (!pair.empty() && equals != 0) {
            values[pair.substr(0, equals)] = equals != std::string::npos ? pair.substr(equals + 1) : "";
            text.append(text.empty() ? "" : ";").append(pair);
        }
    }
}

std::optional<std::string> StrParams::Find(std::string_view key) const {
    const auto found = values.find(key);
    return found != values.end() ? std::optional(found->second) : std::nullopt;
}

int StrParams::Get(std::string_view key, std::string& value) const {
    std::optional<std::string> found = Find(key);
    if (!found) {
        return -1;
    }
    value = std::move(*found);
    return static_cast<int>(value.size());
}

int StrParams::Get(std::string_view key, bool& value) const {
    std::string valueText;
    const int length = Get(key, valueText);
    if (length >= 0) {
        value = valueText == "true";
    }
    return length;
}

void StrParams::Print(const char* tag) const {
    TARV_LOGD("%{public}s: %{public}s", tag, text);
}

}  // namespace tarv
