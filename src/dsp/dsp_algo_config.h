#pragma once

#include <map>
#include <string>
#include <vector>

#include "dsp/chain_condition.h"

namespace tarv {

// One algorithm on the DSP, by its class name, in one of its configured modes.
class DspAlgoConfig {
public:
    static const DspAlgoConfig null;

    DspAlgoConfig() = default;
    DspAlgoConfig(std::string name, std::string mode) : name(std::move(name)), mode(std::move(mode)) {}

    // From a DspAlgo element; 0 or -1.
    int Init(const ParseXml& node);

    const std::string& Name() const { return name; }
    const std::string& Mode() const { return mode; }
    bool IsNull() const { return name.empty() || mode.empty(); }
    void Print() const;

private:
    std::string name;
    std::string mode;
};

// One entry of a request to the DSP. The smallest priority wins.
struct AlgoInfo {
    int32_t priority;
    DspAlgoConfig config;
};

// One DSP chain of a scene, and the table of them all. The table grows only during initialisation and never shrinks, so
// any thread may read it and keep references into it.
class DspAlgoChainConfig : public ChainCondition {
public:
    static const DspAlgoChainConfig null;

    // Stores the DspAlgoChain element that `node` has matched. Answers its uid, or NO_CHAIN.
    static int Create(const ParseXml& node);

    // `null` for a uid that was never given out.
    static const DspAlgoChainConfig& Get(int uid);

    // 0 or -1.
    int Init(const ParseXml& node);

    const std::vector<DspAlgoConfig>& GetAlgoConfig() const { return algos; }
    std::vector<AlgoInfo> ToRequest(int32_t priority) const;
    bool IsNull() const { return uid == NO_CHAIN || algos.empty(); }
    void Print() const;

private:
    int ParseAttr(const ParseXml& node);
    int ParseAlgos(const ParseXml& node);

    static std::map<int, DspAlgoChainConfig> chainMaps;
    static int maxUid;

    int uid = NO_CHAIN;
    std::vector<DspAlgoConfig> algos;
};

}  // namespace tarv
