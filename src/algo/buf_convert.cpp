#include "algo/buf_convert.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "algo/algo_buffer.h"
#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {
namespace {

int PortOf(const std::string& channel) {
    return channel == EC_CHANNEL ? ALGO_PORT_EC : ALGO_PORT_MAIN;
}

// How many of the first `end` channels belong to an interleaved port.
size_t CountInPort(const ChannelMap& map, size_t end, int port) {
    return std::ranges::count(std::span(map).first(end), port, PortOf);
}

// The caller has checked the bounds for all frames at once.
struct StridedCopy {
    std::byte* to;
    size_t toStride;
    const std::byte* from;
    size_t fromStride;
    size_t frames;

    // With a constant `bytes`, each copy is one load and one store.
    template <typename Size>
    void Loop(Size bytes) const {
        const StridedCopy copy = *this;  // the bytes written could alias the fields, for all that the compiler knows
        for (size_t frame = 0; frame < copy.frames; ++frame) {
            std::memcpy(copy.to + frame * copy.toStride, copy.from + frame * copy.fromStride, bytes);
        }
    }

    template <size_t... COMMON>
    bool LoopIfOneOf(size_t bytes) const {
        return ((bytes == COMMON && (Loop(std::integral_constant<size_t, COMMON>()), true)) || ...);
    }

    void Run(size_t bytes) const {
        if (bytes == toStride && bytes == fromStride) {
            std::memcpy(to, from, bytes * frames);
        } else if (!LoopIfOneOf<2, 3, 4, 6, 8>(bytes)) {
            Loop(bytes);
        }
    }
};

}  // namespace

std::vector<int> BufConvert::FindPartners(const ChannelMap& in, int index, const ChannelMap& out,
                                          bool firstOnly) const {
    TARV_LOGD("stream %{public}d: inMap[%{public}d]=%{public}s", stream, index, in[index]);
    const bool isEc = in[index] == EC_CHANNEL;
    std::vector<int> partners;
    for (int slot = 0; slot < std::ssize(out); ++slot) {
        TARV_LOGD("stream %{public}d: outMap[%{public}d]=%{public}s", stream, slot, out[slot]);
        if (out[slot] != in[index] ||
            (isEc && CountInPort(out, slot, ALGO_PORT_EC) != CountInPort(in, index, ALGO_PORT_EC))) {
            continue;
        }
        partners.push_back(slot);
        if (firstOnly || isEc) {
            break;
        }
    }
    return partners;
}

void BufConvert::PrintBufMap(size_t count, const std::string& items) const {
    TARV_LOGI("stream %{public}d: covert map %{public}s", stream,
              "buf map size=" + std::to_string(count) + "," + items);
}

int NormalBufConvert::InitMap(const ChannelMap& in, const ChannelMap& out) {
    if (!getFormat || !getSize) {
        TARV_LOGE("AlgoPrepare stream %{public}d: format or size func is null", stream);
        return -1;
    }
    size_t rawOffset = 0;
    for (int index = 0; index < std::ssize(in); ++index) {
        for (const int partner : FindPartners(in, index, out, true)) {
            if (PushMap(index, partner, rawOffset) != 0) {
                return -1;
            }
        }
        rawOffset += std::max(getSize(index), 0);
    }
    portsBytes = rawOffset;
    channels = in.size();
    sample = in.empty() ? 0 : getFormat(true, 0).BitWidth() / CHAR_BIT;
    for (int port = 0; port < std::ssize(out); ++port) {
        if (std::ranges::count(blocks, port, &Block::port) == 0) {
            portsWithoutSource.push_back(port);
        }
    }
    PrintBufMap(blocks.size(), Join(blocks, "", [](const Block& block) {
                    return std::to_string(block.port) + "-" + std::to_string(block.bytes) + ",";
                }));
    return 0;
}

int NormalBufConvert::PushMap(int inPort, int outPort, size_t rawOffset) {
    if (getFormat(true, inPort) != getFormat(false, outPort)) {
        TARV_LOGE("AlgoPrepare stream %{public}d: in port %{public}d format != out port %{public}d format", stream,
                  inPort, outPort);
        return -1;
    }
    blocks.push_back(
        {outPort, static_cast<size_t>(std::max(getSize(inPort), 0)), rawOffset, static_cast<size_t>(inPort)});
    return 0;
}

// The host's block is its share of the period in whole samples. Less than a frame past its milliseconds, that is at
// most a sample more than a port.
size_t NormalBufConvert::BlockBytes(const RawBuf& raw) const {
    return raw.size > portsBytes && raw.size < tooLong && sample != 0 ? raw.size / channels / sample * sample : 0;
}

void NormalBufConvert::Convert(RawBufs raws, buffer_t* ports) const {
    if (ports == nullptr || raws.empty()) {
        return;
    }
    for (const int port : portsWithoutSource) {
        Silence(*ports, port);
    }
    const RawBuf& raw = raws.front();
    const size_t hostBlock = BlockBytes(raw);
    for (const Block& block : blocks) {
        const size_t offset = hostBlock != 0 ? block.channel * hostBlock : block.rawOffset;
        const size_t bytes = hostBlock != 0 ? std::min(block.bytes, hostBlock) : block.bytes;
        if (offset >= raw.size || block.port >= ALGO_MAX_PORTS || ports->data[block.port] == nullptr) {
            return;
        }
        if (memcpy_s(ports->data[block.port], ports->size[block.port], static_cast<std::byte*>(raw.data) + offset,
                     std::min(bytes, raw.size - offset)) != 0) {
            TARV_LOGE("memcpy_s fail");
        }
    }
}

int InterlacedBufConvert::InitMap(const ChannelMap& in, const ChannelMap& out) {
    if (!getFormat) {
        TARV_LOGE("AlgoPrepare stream %{public}d: get format func is null", stream);
        return -1;
    }
    bool formatsMatch = true;
    for (const int port : {ALGO_PORT_MAIN, ALGO_PORT_EC}) {
        const size_t portChannels = CountInPort(out, out.size(), port);
        const AlgoFormat format = getFormat(true, port);
        if ((port == ALGO_PORT_MAIN || portChannels != 0) && format != getFormat(false, port)) {
            TARV_LOGE("AlgoPrepare stream %{public}d: in format != out format for port %d", stream, port);
            formatsMatch = false;
        }
        const size_t sample = format.BitWidth() / CHAR_BIT;
        layouts[port] = {sample, sample * CountInPort(in, in.size(), port), sample * portChannels};
        frameSize += layouts[port].rawFrame;
    }
    if (!formatsMatch || CheckLayout(in, out) != 0) {
        return -1;
    }
    CreateBufMap(in, out);
    singleCopy = runs.size() == 1 && runs.front().port == ALGO_PORT_MAIN && runs.front().bytes == frameSize;
    PrintBufMap(
        runs.size(), Join(runs, "", [](const Position& run) {
            const size_t fields[] = {static_cast<size_t>(run.port), run.portOffset, run.bytes, run.dup, run.rawOffset};
            return Join(fields, "-", [](size_t field) { return std::to_string(field); }) + ",";
        }));
    return 0;
}

// A slot that nothing fills would carry whatever a later step left in the port.
int InterlacedBufConvert::CheckLayout(const ChannelMap& in, const ChannelMap& out) const {
    for (size_t slot = 0; slot < out.size(); ++slot) {
        const int port = PortOf(out[slot]);
        const size_t sources = std::ranges::count(in, out[slot]);
        if (layouts[port].sample == 0 || sources <= (port == ALGO_PORT_EC ? CountInPort(out, slot, port) : 0)) {
            TARV_LOGE("AlgoPrepare stream %{public}d: cannot map out channel %{public}s", stream, out[slot]);
            return -1;
        }
    }
    return 0;
}

void InterlacedBufConvert::CreateBufMap(const ChannelMap& in, const ChannelMap& out) {
    const auto bytesBefore = [this](const ChannelMap& map, size_t index, int port) {
        return layouts[port].sample * CountInPort(map, index, port);
    };
    for (int index = 0; index < std::ssize(in); ++index) {
        const int port = PortOf(in[index]);
        // Of two microphones with one name, the first is heard.
        const size_t source = port == ALGO_PORT_EC ? index : std::ranges::find(in, in[index]) - in.begin();
        const size_t rawOffset = bytesBefore(in, source, ALGO_PORT_MAIN) + bytesBefore(in, source, ALGO_PORT_EC);
        bool dup = false;
        for (const int slot : FindPartners(in, index, out, false)) {
            PushMap({port, bytesBefore(out, slot, port), layouts[port].sample, dup, rawOffset,
                     bytesBefore(in, source, port)});
            dup = true;
        }
    }
}

void InterlacedBufConvert::PushMap(const Position& run) {
    Position* last = runs.empty() ? nullptr : &runs.back();
    if (last != nullptr && !last->dup && !run.dup && last->port == run.port &&
        run.portOffset == last->portOffset + last->bytes && run.rawOffset == last->rawOffset + last->bytes) {
        last->bytes += run.bytes;
    } else {
        runs.push_back(run);
    }
}

void InterlacedBufConvert::Convert(RawBufs raws, buffer_t* ports) const {
    if (ports == nullptr || raws.empty()) {
        return;
    }
    if (singleCopy) {
        // The whole frames that both hold, as the runs take them.
        const size_t bytes = std::min(raws[0].size, static_cast<size_t>(std::max(ports->size[ALGO_PORT_MAIN], 0))) /
                             frameSize * frameSize;
        if (memcpy_s(ports->data[ALGO_PORT_MAIN], ports->size[ALGO_PORT_MAIN], raws[0].data, bytes) != 0) {
            TARV_LOGE("AlgoPrepare: memcpy_s fail");
        }
        return;
    }
    ForeachRun(raws, *ports,
               [this](const Position& run, std::byte* port, std::byte* raw, size_t rawFrame, size_t frames) {
                   StridedCopy{port, layouts[run.port].portFrame, raw, rawFrame, frames}.Run(run.bytes);
               });
}

bool InterlacedBufConvert::PutBack(const buffer_t& ports, RawBufs raws) const {
    const bool split = raws.size() > 1;
    ForeachRun(raws, ports, [&](const Position& run, std::byte* port, std::byte* raw, size_t rawFrame, size_t frames) {
        // A run that places a channel once more holds a copy of it.
        if (!run.dup && !(split && run.port == ALGO_PORT_EC)) {
            StridedCopy{raw, rawFrame, port, layouts[run.port].portFrame, frames}.Run(run.bytes);
        }
    });
    return true;
}

template <typename Copy>
void InterlacedBufConvert::ForeachRun(RawBufs raws, const buffer_t& ports, Copy copy) const {
    const bool split = raws.size() > 1;
    for (const Position& run : runs) {
        const Layout& layout = layouts[run.port];
        const RawBuf& raw = raws[split ? run.port : 0];
        const size_t rawFrame = split ? layout.rawFrame : frameSize;
        const size_t frames =
            std::min(raw.size / rawFrame, static_cast<size_t>(ports.size[run.port]) / layout.portFrame);
        if (frames != 0 && ports.data[run.port] != nullptr) {
            copy(run, static_cast<std::byte*>(ports.data[run.port]) + run.portOffset,
                 static_cast<std::byte*>(raw.data) + (split ? run.splitOffset : run.rawOffset), rawFrame, frames);
        }
    }
}

}  // namespace tarv
