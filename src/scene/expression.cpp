#include "scene/expression.h"

#include "utils/log.h"
#include "utils/text.h"

namespace tarv {

int Expression::AddFactor(const std::string& key, const std::string& opr, const std::string& valueText,
                          const Word* word) {
    Factor factor(key, opr, word);
    if (factor.PushValue(valueText) != 0) {
        TARV_LOGE("pushvalue for factor %{public}s%{public}s%{public}s fail", key, opr, valueText);
        return -1;
    }
    factors.push_back(std::move(factor));
    return 0;
}

void Expression::Print() const {
    TARV_LOGD("%{public}s:%{public}s;in=%{public}d;out=%{public}d", name,
              Join(factors, ",", std::mem_fn(&Factor::Format)), inDevice, outDevice);
}

}  // namespace tarv
