/*
 * Turns XML elements into DSP chains, kept in a table under a uid, and turns a chain into a
 * request. Create reads the conditions first and the algorithms second, and stores the chain only
 * when both succeed, so the table holds no half-read chain.
 */
#include "dsp/dsp_algo_config.h"

#include "utils/log.h"

namespace tarv {

const DspAlgoConfig DspAlgoConfig::null;
const DspAlgoChainConfig DspAlgoChainConfig::null;
std::map<int, DspAlgoChainConfig> DspAlgoChainConfig::chainMaps;
int DspAlgoChainConfig::maxUid = 0;

int DspAlgoConfig::Init(const ParseXml& node) {
    if (node.GetPropValue("name", name) != 0) {
        TARV_LOGE("get algo name prop value fail");
        return -1;
    }
    if (node.GetPropValue("mode", mode) != 0) {
        TARV_LOGE("get algo mode prop value fail");
        return -1;
    }
    return 0;
}

void DspAlgoConfig::Print() const {
    TARV_LOGI("name=%{public}s,module=%{public}s", name, mode);
}

int DspAlgoChainConfig::Create(const ParseXml& node) {
    DspAlgoChainConfig chain;
    if (chain.Init(node.ToggleToChildren()) != 0) {
        TARV_LOGE("create dsp algo chain fail");
        return NO_CHAIN;
    }
    // Uids count up from 0 and a failed chain uses none: if the second of three elements fails,
    // the other two get 0 and 1. The local copy spares reading `chain` after it is moved into the
    // table.
    const int newUid = chain.uid = maxUid++;
    chain.Print();
    chainMaps[newUid] = std::move(chain);
    return newUid;
}

const DspAlgoChainConfig& DspAlgoChainConfig::Get(int uid) {
    const auto found = chainMaps.find(uid);
    // The conditional yields an lvalue, so the caller gets a reference to the table's own entry or
    // to the static `null`, not to a temporary.
    return found != chainMaps.end() ? found->second : null;
}

int DspAlgoChainConfig::Init(const ParseXml& node) {
    return ParseAttr(node) == 0 ? ParseAlgos(node) : -1;
}

int DspAlgoChainConfig::ParseAttr(const ParseXml& node) {
    return ParsePlayBack(node) == 0 ? ParseRestrictions(node, true) : -1;
}

int DspAlgoChainConfig::ParseAlgos(const ParseXml& node) {
    for (const ParseXml& child : node.Children("-TDspAlgo")) {
        DspAlgoConfig algo;
        // One unreadable algorithm rejects the whole chain, as does a chain without any.
        if (algo.Init(child) != 0) {
            TARV_LOGE("parse algo fail");
            return -1;
        }
        algos.push_back(std::move(algo));
    }
    if (algos.empty()) {
        TARV_LOGE("dsp algo chan config is empty");
        return -1;
    }
    return 0;
}

std::vector<AlgoInfo> DspAlgoChainConfig::ToRequest(int32_t priority) const {
    std::vector<AlgoInfo> request;
    request.reserve(algos.size());
    for (const DspAlgoConfig& algo : algos) {
        // The one priority goes to every algorithm of the chain, in the chain's order.
        request.push_back({priority, algo});
    }
    return request;
}

void DspAlgoChainConfig::Print() const {
    TARV_LOGI("uid=%{public}d,%{public}s,customKey=%{public}s,devices=0x%{public}x", uid,
              PlayBack() ? "playBack" : "capture", GetCustomKey().empty() ? "null" : GetCustomKey().c_str(),
              GetDevices());
    for (const DspAlgoConfig& algo : algos) {
        algo.Print();
    }
}

}  // namespace tarv
