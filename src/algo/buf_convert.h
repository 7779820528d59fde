#pragma once

#include <array>
#include <functional>
#include <vector>

#include "algo/algo_config.h"
#include "stream/raw_buf.h"
#include "tarv/algo_module.h"

namespace tarv {

// Spreads a period's raw channels onto ports. Channels pair by name, and the n-th "ec" with the n-th "ec". An input
// channel without a partner is skipped. Nothing is read outside a raw buffer or written outside a port.
class BufConvert {
public:
    using ChannelMap = tarv::ChannelMap;
    using FormatFunc = std::function<AlgoFormat(bool in, int port)>;

    BufConvert(int stream, FormatFunc getFormat) : stream(stream), getFormat(std::move(getFormat)) {}
    virtual ~BufConvert() = default;

    // Once, with the raw channels and the ports' channels; 0 or -1.
    virtual int InitMap(const ChannelMap& in, const ChannelMap& out) = 0;

    virtual void Convert(RawBufs raws, buffer_t* ports) const = 0;

    // Writes ports laid out as Convert fills them back into the channels that it took them from, and answers true. A
    // second raw buffer, the echo reference's, is never written. False: this converter cannot.
    virtual bool PutBack(const buffer_t& /*ports*/, RawBufs /*raws*/) const { return false; }

    // The bytes from one channel's block to the next in a planar period that is longer than its ports, but less than a
    // frame past their milliseconds: such a period keeps the host's own blocks. 0 where the blocks lie a port long, one
    // after the other.
    virtual size_t BlockBytes(const RawBuf& /*raw*/) const { return 0; }

protected:
    // The indices in `out` that input channel `index` goes to.
    std::vector<int> FindPartners(const ChannelMap& in, int index, const ChannelMap& out, bool firstOnly) const;

    void PrintBufMap(size_t count, const std::string& items) const;

    const int stream;  // the io handle, for the log
    const FormatFunc getFormat;
};

// For a planar chain: the first raw buffer holds one block for each channel, and each port takes one block.
class NormalBufConvert : public BufConvert {
public:
    using SizeFunc = std::function<int(int inPort)>;

    // `tooLong`: the bytes from which a longer period no longer keeps the host's blocks.
    NormalBufConvert(int stream, FormatFunc getFormat, SizeFunc getSize, size_t tooLong)
        : BufConvert(stream, std::move(getFormat)), getSize(std::move(getSize)), tooLong(tooLong) {}

    int InitMap(const ChannelMap& in, const ChannelMap& out) override;
    void Convert(RawBufs raws, buffer_t* ports) const override;
    size_t BlockBytes(const RawBuf& raw) const override;

private:
    struct Block {
        int port;
        size_t bytes;
        size_t rawOffset;
        size_t channel;  // in the input map
    };

    int PushMap(int inPort, int outPort, size_t rawOffset);

    std::vector<Block> blocks;
    std::vector<int> portsWithoutSource;  // silenced in every period, because later steps write to the same memory
    size_t portsBytes = 0;                // of the whole input map
    size_t channels = 0;                  // of the input map
    size_t sample = 0;                    // bytes of a sample of the first channel
    const SizeFunc getSize;
    const size_t tooLong;
};

// For an interleaved chain. A single raw buffer holds frames of all the channels of the input map. With two raw
// buffers, the first holds the frames of the microphones and the second those of the echo reference.
class InterlacedBufConvert : public BufConvert {
public:
    // Neighbouring channels that are copied together, once a frame. Offsets and sizes are in bytes.
    struct Position {
        int port;
        size_t portOffset;
        size_t bytes;
        bool dup;            // an earlier run has placed this channel too
        size_t rawOffset;    // in a frame of one raw buffer
        size_t splitOffset;  // in a frame of the port's own raw buffer, when there are two
    };

    using BufConvert::BufConvert;

    int InitMap(const ChannelMap& in, const ChannelMap& out) override;
    void Convert(RawBufs raws, buffer_t* ports) const override;
    bool PutBack(const buffer_t& ports, RawBufs raws) const override;

private:
    // The bytes of one kind of channel: microphones or echo reference.
    struct Layout {
        size_t sample = 0;
        size_t rawFrame = 0;
        size_t portFrame = 0;
    };

    int CheckLayout(const ChannelMap& in, const ChannelMap& out) const;
    void CreateBufMap(const ChannelMap& in, const ChannelMap& out);
    void PushMap(const Position& run);

    // Calls `copy(run, port, raw, rawFrame, frames)` for each run that has whole frames in both its port and its raw
    // buffer, with the addresses of its first frame in each.
    template <typename Copy>
    void ForeachRun(RawBufs raws, const buffer_t& ports, Copy copy) const;

    std::vector<Position> runs;
    std::array<Layout, ALGO_PORT_EC + 1> layouts;  // by port
    size_t frameSize = 0;                          // of the whole input map
    bool singleCopy = false;                       // a raw frame is a frame of port 0
};

}  // namespace tarv
