#include "coproc_bridge/dsp_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "coproc_bridge/workstation.h"
#include "portbase/osal.h"
#include "portbase/workstation.h"

namespace {

constexpr const char* DSP_NODE = "/dev/coproc";

std::atomic<const DspItef*> standIn;

int Record(const char* kind, uint32_t command, const void* request, uint32_t size) {
    const int fd = open(osal::ResolvePath(DSP_NODE).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    // Built whole first, so that the line goes out in a single write.
    const std::string line = kind + osal::RequestLine(command, request, size);
    // The error number is taken before close, which may change errno. The node is never created
    // here, so a missing one already failed at open.
    const int result = write(fd, line.data(), line.size()) < 0 ? -errno : 0;
    close(fd);
    return result;
}

constexpr DspItef FILE_DSP = {
    [](uint32_t command, const void* request, uint32_t size, void*, uint32_t) {
        return Record("sync ", command, request, size);
    },
    [](uint32_t command, const void* request, uint32_t size) { return Record("async ", command, request, size); },
};

}  // namespace

const DspItef* GetDspItef(DspType type) {
    if (type != DSP_SOC_AUDIO) {
        return nullptr;
    }
    if (const DspItef* itef = standIn) {
        return itef;
    }
    return access(osal::ResolvePath(DSP_NODE).c_str(), F_OK) == 0 ? &FILE_DSP : nullptr;
}

void SetDspItef(const DspItef* itef) {
    standIn = itef;
}

const DspItef* GetFileDspItef() {
    return &FILE_DSP;
}
