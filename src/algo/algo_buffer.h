#pragma once

#include <string>
#include <vector>

#include "stream/raw_buf.h"
#include "tarv/algo_module.h"

namespace tarv {

// One side of a chain's steps: the ports, which it owns, and a view of the period's raw buffers.
class AlgoBuffer {
public:
    AlgoBuffer() = default;
    AlgoBuffer(const AlgoBuffer&) = delete;
    AlgoBuffer& operator=(const AlgoBuffer&) = delete;
    ~AlgoBuffer() { FreePortBuf(); }

    // Replaces the ports with silent ones. -1, with nothing changed, unless there are 1 to 32 sizes, all positive.
    int SetPort(const std::vector<int>& sizes);
    void FreePortBuf();
    buffer_t* GetPortBuffer() { return &ports; }

    // Valid for the period only.
    void SetRaw(RawBufs period) { raws = period; }
    RawBufs GetRaw() const { return raws; }

    std::string ToString() const;

private:
    std::vector<int> portSizes;
    buffer_t ports{};
    RawBufs raws;
};

// Both do nothing for a port that is not there.
void Silence(const buffer_t& ports, int port);
void CopyPort(const buffer_t& from, const buffer_t& to, int port);

}  // namespace tarv
