// Reads and validates an AlgoChain element.
#include <algorithm>
#include <numeric>

#include "algo/algo_config.h"
#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

// Says which element of the configuration is wrong, after the lines that say what is. `element` is "" for the Algo
// element itself.
int RefuseStep(const char* element, const std::string& where) {
    TARV_LOGE("in %{public}s%{public}s", element, where);
    return -1;
}

// Such a format is kept as it is. No stream has it, so a chain whose first step takes it is never chosen.
void ReportUnfitFormat(const ParseXml& node, const AlgoFormat& format, const std::string& where) {
    // Both checks below only report: the caller gets no result and goes on with the format.
    constexpr uint32_t BIT_WIDTHS[] = {8, 16, 24, 32};
    const std::vector<int>& rates = format.SupportRates();
    const std::pair<const char*, bool> attributes[] = {
        {"bit_width", std::ranges::count(BIT_WIDTHS, format.BitWidth()) == 0},
        {"frame_tms", format.FrameTms() == 0},
        {"sample_rate", rates.empty() || std::ranges::count(rates, 0) != 0},
    };
    // The attribute is read a second time so that the line quotes the text as configured. With
    // bit_width="20" the width is not among the four, and the line shows "20"; a rate list that
    // holds a 0 is reported too, even if its other rates are usable.
    for (const auto& [attribute, unfit] : attributes) {
        if (std::string value; unfit && node.GetPropValue(attribute, value) == 0) {
            TARV_LOGE("invalid %{public}s=\"%{public}s\" in format of %{public}s", attribute, value, where);
        }
    }
}

}  // namespace

// The order matters. The names come first because FullName() in the later error lines is made of
// them, and the channel maps come before the formats because ParseFormat checks its channel
// numbers against both maps.
int AlgoConfig::Init(const ParseXml& node, const ChannelMap& defaultInMap, const std::string& where) {
    for (const auto& [attribute, field] : {std::pair{"class", &algoClass}, {"name", &name}, {"module", &module}}) {
        if (node.GetPropValue(attribute, *field) != 0) {
            TARV_LOGE("get algo %{public}s prop value fail", attribute);
            return RefuseStep("", where);
        }
    }
    // The result is not looked at, so a step whose flag cannot be read is still accepted, unlike
    // one that lacks a name above.
    node.GetPropValueBool("submodule", subModule);
    if (ParseChannelMaps(node, defaultInMap, where) != 0) {
        return -1;
    }
    for (const ParseXml& child : node.Children("-Tformat")) {
        if (ParseFormat(child, where) != 0) {
            TARV_LOGE("parse format fail for %{public}s", FullName());
            return RefuseStep("format of ", where);
        }
    }
    return 0;
}

// Each channels element sets the map of the direction it names, and a later element for the same
// direction replaces the earlier one. Defaults are filled in only after the loop, since until then
// a map may still be given.
int AlgoConfig::ParseChannelMaps(const ParseXml& node, const ChannelMap& defaultInMap, const std::string& where) {
    for (const ParseXml& child : node.Children("-Tchannels")) {
        if (ParseChannelMap(child) != 0) {
            TARV_LOGE("parse channels fail for %{public}s", FullName());
            return RefuseStep("channels of ", where);
        }
    }
    return CheckChannelMap(defaultInMap) == 0 ? 0 : RefuseStep("", where);
}

int AlgoConfig::ParseChannelMap(const ParseXml& node) {
    Direction dir;
    if (ParseDir(node, dir) != 0) {
        return -1;
    }
    std::string text;
    if (node.GetPropValue("map", text) != 0) {
        TARV_LOGE("get algo %{public}s map prop value fail", FullName());
        return -1;
    }
    const ChannelMap map = MiscHelps::SplitString(text, ",");
    // With both directions named, the step gets the same list on each side.
    if (dir.in) {
        inMap = map;
    }
    if (dir.out) {
        outMap = map;
    }
    return 0;
}

// The input map has to be settled first, because a missing output map copies it. With a default of
// left,right and only an output map of left configured, the step takes left,right and gives left;
// with neither configured, both are left,right. A sub-module gets no defaults and must state both
// maps.
int AlgoConfig::CheckChannelMap(const ChannelMap& defaultInMap) {
    if (subModule && (inMap.empty() || outMap.empty())) {
        TARV_LOGE("algo %{public}s is sub module in and out chmap must be config", FullName());
        return -1;
    }
    if (inMap.empty()) {
        inMap = defaultInMap;
    }
    if (outMap.empty()) {
        outMap = inMap;
    }
    return 0;
}

// The format is stored per channel number and per direction, so a later element replaces an
// earlier one for the channels both name. It has no effect on the channels it leaves out.
int AlgoConfig::ParseFormat(const ParseXml& node, const std::string& where) {
    Direction dir;
    std::vector<uint32_t> channels;
    if (ParseDir(node, dir) != 0 || ParseChannelNo(node, dir, channels) != 0) {
        return -1;
    }
    AlgoFormat format;
    if (format.Init(node) != 0) {
        TARV_LOGE("parse algo %{public}s format failed", FullName());
        return -1;
    }
    ReportUnfitFormat(node, format, where);
    // A channel number may fit only one of the two maps. With three inputs, one output and a
    // format for both directions of all channels, the numbers are 0, 1 and 2: all three go to the
    // inputs, but only 0 goes to the outputs.
    for (const uint32_t channel : channels) {
        if (dir.in && channel < inMap.size()) {
            inFormats[channel] = format;
        }
        if (dir.out && channel < outMap.size()) {
            outFormats[channel] = format;
        }
    }
    return 0;
}

// Serves the channels elements as well as the format elements. `dir` is written only on success.
int AlgoConfig::ParseDir(const ParseXml& node, Direction& dir) const {
    constexpr std::pair<std::string_view, Direction> DIRECTIONS[] = {
        {"in", {true, false}},
        {"out", {false, true}},
        {"in,out", {true, true}},
        {"out,in", {true, true}},
    };
    std::string text;
    if (node.GetPropValue("dir", text) != 0) {
        TARV_LOGE("get algo %{public}s format dir prop value fail", FullName());
        return -1;
    }
    const std::optional<Direction> known = Lookup(DIRECTIONS, text);
    if (!known) {
        TARV_LOGE("algo %{public}s format dir value %{public}s is invalid", FullName(), text);
        return -1;
    }
    dir = *known;
    return 0;
}

// Fills `channels` with numbers that are all below GetMaxChannels(dir), or answers -1. The list
// may be partly filled on failure, so the caller must not use it then.
int AlgoConfig::ParseChannelNo(const ParseXml& node, Direction dir, std::vector<uint32_t>& channels) const {
    const uint32_t count = GetMaxChannels(dir);
    std::string text;
    if (node.GetPropValue("channel_no", text) != 0) {
        TARV_LOGW("algo %{public}s format for all channels", FullName());
    }
    // An attribute that is there but empty also means all channels, only without the warning. For
    // three channels the list becomes 0, 1, 2.
    if (text.empty()) {
        channels.resize(count);
        std::iota(channels.begin(), channels.end(), 0);
        return 0;
    }
    for (const std::string& item : MiscHelps::SplitString(text, ",")) {
        const std::optional<uint32_t> channel = ParseNumber<uint32_t>(item);
        // Formats are later asked for by an int channel, so a number that does not fit one is
        // refused like text that is no number.
        if (!channel || *channel > INT32_MAX) {
            TARV_LOGE("algo %{public}s format channel_no prop value %{public}s not number", FullName(), item);
            return -1;
        }
        // Numbers start at 0: with two channels, 0 and 1 pass and 2 is refused.
        if (*channel >= count) {
            TARV_LOGE("algo %{public}s format channel_no prop value %{public}u over channels %{public}u", FullName(),
                      *channel, count);
            return -1;
        }
        channels.push_back(*channel);
    }
    return 0;
}

// The longer map sets the limit when both directions are named, so four inputs and two outputs
// allow 0 to 3. A direction that is not named counts as 0.
uint32_t AlgoConfig::GetMaxChannels(Direction dir) const {
    return static_cast<uint32_t>(std::max(dir.in ? inMap.size() : 0, dir.out ? outMap.size() : 0));
}

// The chain is built in a local object and enters the table only when everything in it was valid,
// so a refused element leaves no entry and uses up no uid.
int AlgoChainConfig::Create(const ParseXml& xml, const std::string& where) {
    AlgoChainConfig chain;
    if (chain.Init(xml.ToggleToChildren(), where) != 0) {
        TARV_LOGE("create algo chain fail");
        return NO_CHAIN;
    }
    const int newUid = chain.uid = maxUid++;
    chain.Print();
    // The move empties the local chain, so it has to be printed before this. Adding to a std::map
    // leaves references to the earlier chains valid.
    chainMaps[newUid] = std::move(chain);
    return newUid;
}

// The calls run from left to right and stop at the first failure. ParseAlgos must be last, since
// it needs the interlaced flag, the channels and the general format that the others read.
int AlgoChainConfig::Init(const ParseXml& node, const std::string& where) {
    AlgoFormat general;
    if (ParseAttr(node) != 0 || ParseMap(node) != 0 || ParseFormat(node, general, where) != 0 ||
        ParseAlgos(node, general, where) != 0) {
        return -1;
    }
    return CheckFormat();
}

// The interlaced flag is required, although the field has a default; ParseAlgos passes it to each
// step.
int AlgoChainConfig::ParseAttr(const ParseXml& node) {
    if (ParsePlayBack(node) != 0) {
        return -1;
    }
    if (node.GetPropValueBool("interlaced", interlaced) != 0) {
        TARV_LOGE("get algo chain interlaced prop value fail");
        return -1;
    }
    return ParseRestrictions(node, TarvLog::GetDebug());
}

// The map must not be empty: it is the input map of a first step that configures none.
int AlgoChainConfig::ParseMap(const ParseXml& node) {
    const ParseXml child = node.Child("-Tchannels");
    if (!child.IsValid()) {
        TARV_LOGE("get algo chain general channels node failed");
        return -1;
    }
    std::string text;
    if (child.GetPropValue("map", text) != 0 || text.empty()) {
        TARV_LOGE("get algo chain map prop value for fail channels");
        return -1;
    }
    channels = MiscHelps::SplitString(text, ",");
    return 0;
}

// Fills the caller's object, because the chain has no field for it; ParseAlgos hands it to the
// constructor of each step.
int AlgoChainConfig::ParseFormat(const ParseXml& node, AlgoFormat& general, const std::string& where) {
    const ParseXml child = node.Child("-Tformat");
    if (!child.IsValid()) {
        TARV_LOGE("get algo chain general format node failed");
        return -1;
    }
    if (general.Init(child) != 0) {
        TARV_LOGE("parse algo chain general format failed");
        return -1;
    }
    ReportUnfitFormat(child, general, where);
    return 0;
}

// The channels flow from step to step. If the chain has left,right,ec and the first step gives
// left,right, a second step without a map of its own takes left,right.
int AlgoChainConfig::ParseAlgos(const ParseXml& node, const AlgoFormat& general, const std::string& where) {
    ChannelMap defaultInMap = channels;
    for (const ParseXml& child : node.Children("-TAlgo")) {
        AlgoConfig algo(general, interlaced);
        if (algo.Init(child, defaultInMap, "Algo " + std::to_string(algos.size() + 1) + " of " + where) != 0) {
            TARV_LOGE("parse algo fail");
            return -1;
        }
        // A sub-module is run by the step before it, so its output is not what the next step
        // receives.
        if (!algo.IsSubModule()) {
            defaultInMap = algo.GetOutMap();
        }
        algos.push_back(std::move(algo));
    }
    if (algos.empty()) {
        TARV_LOGE("algo chan config is empty");
        return -1;
    }
    return 0;
}

int AlgoChainConfig::CheckFormat() const {
    return CheckNeighborAlgoFormat() == 0 ? CheckChainInOutFormat() : -1;
}

// Neighbours are joined port to port, so their channels are compared by index, not by name.
int AlgoChainConfig::CheckNeighborAlgoFormat() const {
    if (algos.size() < 2) {
        return 0;
    }
    const AlgoConfig* from = &algos.front();
    if (from->IsSubModule()) {
        TARV_LOGE("first algo is sub module");
        return -1;
    }
    // Sub-modules are passed over: in a chain of A, a sub-module and B, the output of A is
    // compared with the input of B.
    for (int next = GetNextAlgoModuleIndex(1); next >= 0; next = GetNextAlgoModuleIndex(next + 1)) {
        const AlgoConfig& to = algos[next];
        // Only the outputs are walked, so further inputs of the next step are not compared. An
        // output without a matching input meets the empty format: with three outputs and two
        // inputs, channel 2 is refused unless its own format is empty too.
        for (int channel = 0; channel < std::ssize(from->GetOutMap()); ++channel) {
            if (from->GetOutFormat(channel) != to.GetInFormat(channel)) {
                TARV_LOGE("algo %{public}s_%{public}s out format not match algo %{public}s_%{public}s in format",
                          from->Name(), from->Module(), to.Name(), to.Module());
                return -1;
            }
        }
        from = &to;
    }
    return 0;
}

// Matching neighbours do not imply this. A step may change the format between its input and
// output, and equality is not transitive: 48000 matches the list 16000,48000, which matches 16000,
// yet 48000 and 16000 differ.
int AlgoChainConfig::CheckChainInOutFormat() const {
    if (algos.empty()) {
        return 0;
    }
    const AlgoConfig& first = algos.front();
    const AlgoConfig& last = algos[GetLastAlgoModuleIndex()];
    for (int in = 0; in < std::ssize(first.GetInMap()); ++in) {
        const std::string& channel = first.GetInMap()[in];
        // Here channels are paired by name, so left may be input 0 and output 1. The echo
        // reference is exempt, and a channel found on one side only is not compared.
        for (int out = 0; channel != EC_CHANNEL && out < std::ssize(last.GetOutMap()); ++out) {
            if (last.GetOutMap()[out] == channel && first.GetInFormat(in) != last.GetOutFormat(out)) {
                TARV_LOGE(
                    "first algo %{public}s_%{public}s in format not match last algo %{public}s_%{public}s out format",
                    first.Name(), first.Module(), last.Name(), last.Module());
                return -1;
            }
        }
    }
    return 0;
}

}  // namespace tarv
