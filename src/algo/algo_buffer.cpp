/*
 * Allocates, clears and frees the port memory that a chain's steps work in, and offers helpers
 * that silence or copy a single port.
 */
#include "algo/algo_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "utils/log.h"

namespace tarv {

int AlgoBuffer::SetPort(const std::vector<int>& sizes) {
    // Checked before anything is freed, so a refused list leaves the old ports in place. A size of
    // 0 is refused too, since calloc may answer null for it, which would pass for a failed
    // allocation.
    if (sizes.empty() || sizes.size() > ALGO_MAX_PORTS || std::ranges::min(sizes) <= 0) {
        return -1;
    }
    FreePortBuf();
    for (size_t port = 0; port < sizes.size(); ++port) {
        // Cleared, because what a module leaves unwritten goes to the loudspeaker or into a recording.
        ports.data[port] = std::calloc(sizes[port], 1);
        if (ports.data[port] == nullptr) {
            FreePortBuf();
            TARV_LOGE("alloc port buf fail port num=%{public}d size=%{public}d", static_cast<int>(sizes.size()),
                      sizes.front());
            return -1;
        }
        ports.size[port] = sizes[port];
    }
    portSizes = sizes;
    return 0;
}

void AlgoBuffer::FreePortBuf() {
    for (void* data : ports.data) {
        std::free(data);
    }
    // With the pointers null again, a second call is harmless, such as the destructor's after a
    // failed SetPort.
    ports = {};
}

std::string AlgoBuffer::ToString() const {
    std::string text = "ports=" + std::to_string(portSizes.size());
    for (size_t port = 0; port < portSizes.size(); ++port) {
        text += ",buf[" + std::to_string(port) + "]=" + std::to_string(ports.size[port]);
    }
    return text;
}

void Silence(const buffer_t& ports, int port) {
    if (port < ALGO_MAX_PORTS && ports.data[port] != nullptr) {
        std::memset(ports.data[port], 0, ports.size[port]);
    }
}

// The two sides of a chain's steps have the same ports.
void CopyPort(const buffer_t& from, const buffer_t& to, int port) {
    // The smaller size bounds the copy: from a port of 3840 bytes into one of 1920, 1920 are
    // copied.
    if (port < ALGO_MAX_PORTS && from.data[port] != nullptr && to.data[port] != nullptr) {
        std::memcpy(to.data[port], from.data[port], static_cast<size_t>(std::min(from.size[port], to.size[port])));
    }
}

}  // namespace tarv
