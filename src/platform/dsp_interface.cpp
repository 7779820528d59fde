#include "platform/dsp_interface.h"

#include <cerrno>

#include "utils/log.h"

namespace tarv {

int DspInterface::SendSyncCmd(DspType type, SyncCmdInfo info) {
    if (info.request == nullptr) {
        return -EINVAL;
    }
    const DspItef* dsp = GetDspItef(type);
    if (dsp == nullptr || dsp->sendSync == nullptr) {
        TARV_LOGE("soc hifi is not available");
        return -EFAULT;
    }
    uint32_t discarded = 0;
    if (info.reply == nullptr) {
        info.reply = &discarded;
        info.replyLength = sizeof discarded;
    }
    const int result = dsp->sendSync(info.command, info.request, info.requestLength, info.reply, info.replyLength);
    TARV_LOGD("send msg 0x%{public}x to dsp %{public}d cmd size=%{public}u res size=%{public}u, ret=%{public}d",
              info.command, type, info.requestLength, info.replyLength, result);
    return result;
}

int DspInterface::SendAsyncCmd(AsyncCmdInfo info) {
    if (info.request == nullptr) {
        return -EINVAL;
    }
    const DspItef* dsp = GetDspItef(DSP_SOC_AUDIO);
    if (dsp == nullptr || dsp->sendAsync == nullptr) {
        TARV_LOGE("soc hifi is not available");
        return -EFAULT;
    }
    const int result = dsp->sendAsync(info.command, info.request, info.requestLength);
    TARV_LOGI("send msg 0x%{public}x, cmd size=%{public}u, ret=%{public}d, cnt=%{public}ld", info.command,
              info.requestLength, result, TarvLog::GetCnt());
    return result;
}

}  // namespace tarv
