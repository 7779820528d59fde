/*
 * Sends the sound-zone algorithm's messages and logs the DSP's answer to the two queries it knows.
 * A missing result gives -1, and a failed send gives the transport's status.
 */
#include "dsp/dsp_algo.h"
#include "platform/tarv_platform.h"
#include "utils/log.h"

namespace tarv {

// The sound-zone algorithm. It logs the DSP's answers about its scene and its status.
class DspPszAlgo : public DspAlgo {
public:
    DspPszAlgo() : DspAlgo("DspPszAlgo", MODULE_ID) {}
    // Called here because in the base destructor a virtual call would no longer reach this class's
    // SendMsg.
    ~DspPszAlgo() override { SetIdleMode(); }

    int SendMsg(std::unique_ptr<DspAlgoMsg>& message) override;

private:
    static constexpr uint32_t MODULE_ID = 11;
    static constexpr uint32_t CMD_GET_SCENE = 0;
    static constexpr uint32_t CMD_GET_STATUS = 1;
};

TARV_REGISTER_CLASS(DspAlgoRegister, DspPszAlgo);

int DspPszAlgo::SendMsg(std::unique_ptr<DspAlgoMsg>& message) {
    const DspMsgResult* result = message->Send();
    if (result == nullptr) {
        TARV_LOGE("res is null");
        return -1;
    }
    if (result->status != 0) {
        return result->status;
    }
    // The answer is read only after status 0. Other messages are sent the same way, but their
    // answers are not logged.
    if (message->GetMsgId() == DspMsgId(DSP_SMARTPA, 0, CMD_GET_SCENE)) {
        TARV_LOGI("dsp algo scene is %{public}d", result->GetInt());
    } else if (message->GetMsgId() == DspMsgId(DSP_SMARTPA, 0, CMD_GET_STATUS)) {
        TARV_LOGI("dsp algo status is %{public}d", result->GetInt());
    }
    return 0;
}

}  // namespace tarv
