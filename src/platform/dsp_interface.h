#pragma once

#include <cstdint>

#include "coproc_bridge/dsp_control.h"

namespace tarv {

// The way to the DSP control library. Any thread. Results are 0 or a negative error number: -EINVAL without a request,
// -EFAULT without the DSP.
class DspInterface {
public:
    enum Command : uint32_t {
        SYNC_MESSAGE = 0x40184171,
        ASYNC_MESSAGE = 0xC00C4170,
        SYNC_ALTERNATIVE = 0x40184184,
        PARAM_BLOCK = 0xC00C417D,
    };

    struct SyncCmdInfo {
        uint32_t command;
        const void* request;
        uint32_t requestLength;
        void* reply;  // null to discard it
        uint32_t replyLength;
    };

    struct AsyncCmdInfo {
        uint32_t command;
        const void* request;
        uint32_t requestLength;
    };

    static int SendSyncCmd(DspType type, SyncCmdInfo info);
    static int SendAsyncCmd(AsyncCmdInfo info);
};

}  // namespace tarv
