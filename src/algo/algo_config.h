#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "algo/algo_format.h"
#include "dsp/chain_condition.h"

namespace tarv {

// The names of channels, in the order in which they lie.
using ChannelMap = std::vector<std::string>;

// The echo reference, in every channel map.
constexpr std::string_view EC_CHANNEL = "ec";

// One step of a software chain, as configured.
class AlgoConfig {
public:
    static const AlgoConfig null;

    AlgoConfig() : AlgoConfig(AlgoFormat(), true) {}
    AlgoConfig(const AlgoFormat& general, bool interlaced);

    // From an Algo element; 0 or -1. `where` names the element in error lines, such as "Algo 2 of an AlgoChain".
    int Init(const ParseXml& node, const ChannelMap& defaultInMap, const std::string& where);

    const std::string& Class() const { return algoClass; }
    const std::string& Name() const { return name; }
    const std::string& Module() const { return module; }
    bool Interlaced() const { return interlaced; }
    bool IsSubModule() const { return subModule; }
    const ChannelMap& GetInMap() const { return inMap; }
    const ChannelMap& GetOutMap() const { return outMap; }

    // The channel's own format, or else the chain's. Empty for a channel that the map does not have.
    const AlgoFormat& GetInFormat(int channel) const { return FormatOf(channel, inMap, inFormats); }
    const AlgoFormat& GetOutFormat(int channel) const { return FormatOf(channel, outMap, outFormats); }

    bool IsNull() const { return name.empty() || module.empty() || inMap.empty() || outMap.empty(); }
    std::string FullName() const { return algoClass + "->" + name + "->" + module; }
    static std::string GetStrMap(const ChannelMap& map);
    void Print() const;

    // -1 when a name other than "ec" repeats. Chains are accepted without this check.
    int CheckMapConfig(const ChannelMap& map) const;

private:
    using Formats = std::map<uint32_t, AlgoFormat>;  // by channel
    static constexpr uint32_t ALL_CHANNELS = 0xFFFF;

    struct Direction {
        bool in = false;
        bool out = false;
    };

    static const AlgoFormat& FormatOf(int channel, const ChannelMap& map, const Formats& formats);

    int ParseChannelMaps(const ParseXml& node, const ChannelMap& defaultInMap, const std::string& where);
    int ParseChannelMap(const ParseXml& node);
    int CheckChannelMap(const ChannelMap& defaultInMap);
    int ParseFormat(const ParseXml& node, const std::string& where);
    int ParseDir(const ParseXml& node, Direction& dir) const;
    int ParseChannelNo(const ParseXml& node, Direction dir, std::vector<uint32_t>& channels) const;
    uint32_t GetMaxChannels(Direction dir) const;

    std::string algoClass;
    std::string name;
    std::string module;  // with the name, identifies the step in its chain
    bool interlaced;
    bool subModule = false;  // it has no instance; the step before it runs it
    ChannelMap inMap;
    ChannelMap outMap;
    Formats inFormats;
    Formats outFormats;
};

// One software chain of a scene, and the table of them all. The table grows only during initialisation and never
// shrinks, so any thread may read it and keep references into it.
class AlgoChainConfig : public ChainCondition {
public:
    static const AlgoChainConfig null;

    // Validates and stores the AlgoChain element that `xml` has matched. Answers its uid, or NO_CHAIN. `where` names
    // the element in error lines, such as "AlgoChain 1 of scene VoipScene".
    static int Create(const ParseXml& xml, const std::string& where = "an AlgoChain");

    // `null` for a uid that was never given out.
    static const AlgoChainConfig& Get(int uid);

    bool IsNull() const { return uid == NO_CHAIN || algos.empty(); }

    // The first step with that name and module, or AlgoConfig::null.
    const AlgoConfig& GetAlgoConfig(const std::string& name, const std::string& module) const;

    // The index of the first step from `from` on that is no sub-module, or -1; and of the last such step, or 0.
    int GetNextAlgoModuleIndex(int from) const;
    int GetLastAlgoModuleIndex() const;

    // Whether every step takes what the one before gives, and the chain gives back what it took; 0 or -1.
    int CheckFormat() const;

    void Print() const;

    std::vector<AlgoConfig> algos;

private:
    int Init(const ParseXml& node, const std::string& where);
    int ParseAttr(const ParseXml& node);
    int ParseMap(const ParseXml& node);
    static int ParseFormat(const ParseXml& node, AlgoFormat& general, const std::string& where);
    int ParseAlgos(const ParseXml& node, const AlgoFormat& general, const std::string& where);
    int CheckNeighborAlgoFormat() const;
    int CheckChainInOutFormat() const;

    static std::map<int, AlgoChainConfig> chainMaps;
    static int maxUid;

    int uid = NO_CHAIN;
    bool interlaced = true;
    ChannelMap channels;  // the stream's
};

}  // namespace tarv
