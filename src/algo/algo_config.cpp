/*
 * Holds the configured chains by uid and answers questions about their algos: formats, channel
 * maps and which of them are sub-modules. Lookups return references, and one that finds nothing
 * returns a shared empty object, so callers have no null to test for. Steps keep such references,
 * so an entry and its algos must stay in place while a chain built from it lives.
 */
#include "algo/algo_config.h"

#include <algorithm>
#include <utility>

#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

const AlgoFormat EMPTY_FORMAT;

}  // namespace

const AlgoConfig AlgoConfig::null;
const AlgoChainConfig AlgoChainConfig::null;
std::map<int, AlgoChainConfig> AlgoChainConfig::chainMaps;
int AlgoChainConfig::maxUid = 0;

AlgoConfig::AlgoConfig(const AlgoFormat& general, bool interlaced)
    : interlaced(interlaced), inFormats{{ALL_CHANNELS, general}}, outFormats(inFormats) {}

const AlgoFormat& AlgoConfig::FormatOf(int channel, const ChannelMap& map, const Formats& formats) {
    if (channel < 0 || std::cmp_greater_equal(channel, map.size())) {
        return EMPTY_FORMAT;
    }
    // A lone entry serves every channel, whatever its key. With entries for ALL_CHANNELS and 2,
    // channel 2 gets its own and channel 0 the general one; at() throws if that is missing.
    if (formats.size() == 1) {
        return formats.begin()->second;
    }
    const auto own = formats.find(channel);
    return own != formats.end() ? own->second : formats.at(ALL_CHANNELS);
}

std::string AlgoConfig::GetStrMap(const ChannelMap& map) {
    return Join(map, ",");
}

int AlgoConfig::CheckMapConfig(const ChannelMap& map) const {
    for (const std::string& channel : map) {
        // The echo reference may fill several channels under one name; any other name may stand
        // for one channel only.
        if (channel != EC_CHANNEL && std::ranges::count(map, channel) > 1) {
            TARV_LOGE("get algo %{public}s map has repeats value %{public}s", FullName(), channel);
            return -1;
        }
    }
    return 0;
}

void AlgoConfig::Print() const {
    TARV_LOGD("AlgoConfig %{public}s: interlaced=%{public}d, in channels=%{public}u out channels=%{public}u",
              FullName(), interlaced, static_cast<unsigned>(inMap.size()), static_cast<unsigned>(outMap.size()));
    for (const auto& [channel, format] : inFormats) {
        TARV_LOGD("AlgoConfig %{public}s in ch%{public}x: %{public}s", FullName(), channel, format.ToString());
    }
    for (const auto& [channel, format] : outFormats) {
        TARV_LOGD("AlgoConfig %{public}s out ch%{public}x: %{public}s", FullName(), channel, format.ToString());
    }
    TARV_LOGD("AlgoConfig %{public}s in map=%{public}s", FullName(), GetStrMap(inMap));
    TARV_LOGD("AlgoConfig %{public}s out map=%{public}s", FullName(), GetStrMap(outMap));
}

const AlgoChainConfig& AlgoChainConfig::Get(int uid) {
    // Uses find because operator[] would add an entry for an unknown uid.
    const auto found = chainMaps.find(uid);
    return found != chainMaps.end() ? found->second : null;
}

const AlgoConfig& AlgoChainConfig::GetAlgoConfig(const std::string& name, const std::string& module) const {
    const auto found = std::ranges::find_if(
        algos, [&](const AlgoConfig& algo) { return algo.Name() == name && algo.Module() == module; });
    return found != algos.end() ? *found : AlgoConfig::null;
}

int AlgoChainConfig::GetNextAlgoModuleIndex(int from) const {
    // The search includes from itself. With algos main, sub, sub, main, from 1 gives 3 and from 4
    // gives -1.
    for (int index = std::max(from, 0); index < std::ssize(algos); ++index) {
        if (!algos[index].IsSubModule()) {
            return index;
        }
    }
    return -1;
}

int AlgoChainConfig::GetLastAlgoModuleIndex() const {
    int last = 0;
    // The search goes on at next + 1, or it would find the same algo again for ever. Without any
    // main algo the answer stays 0.
    for (int next = GetNextAlgoModuleIndex(0); next >= 0; next = GetNextAlgoModuleIndex(next + 1)) {
        last = next;
    }
    return last;
}

void AlgoChainConfig::Print() const {
    TARV_LOGD("AlgoChainConfig-%{public}d", uid);
    for (const AlgoConfig& algo : algos) {
        algo.Print();
    }
}

}  // namespace tarv
