/*
 * Supplies the table of functions through which the smart amplifier code asks about audio state
 * and sends messages to the DSP. Most of them forward to the platform or stream classes, and the
 * only data kept here is the product name. Slots without a function are null.
 */
#include "device/smartpa_callbacks.h"

#include "platform/tarv_platform.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "utils/lazy.h"
#include "utils/log.h"
#include "utils/tarv_config.h"

using namespace tarv;

namespace {

// Keeps the name in an object that outlives the call, so the pointer that GetProductName hands out
// stays valid. A temporary string would be gone on return.
struct Product {
    const std::string name = TarvConfig::Instance()->GetProductIdentifier();
};

Lazy<Product> product;

}  // namespace

// Designated initialisers must stand in the order in which the struct declares its members.
const PlatformAudioCapability tarv::PLATFORM_AUDIO_CAPABILITY = {
    .getProductName = GetProductName,
    .getMMIOutput = GetMMIOutput,
    .getAudioMode = GetAudioMode,
    .getInputSource = GetInputSource,
    .setI2SClk = SetI2SClk,
    .reserved0 = nullptr,
    .codecDspSendSyncCmd = CodecDspSendSyncCmd,
    .socDspSendSyncCmd = SocDspSendSyncCmd,
    .enableSmartpaAlgo = EnableSmartpaAlgo,
    .copySmartpaParamToAdsp = CopySmartpaParamToAdsp,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
};

const char* GetProductName() {
    return product.Get().name.c_str();
}

char* GetMMIOutput() {
    // Null while no output stream is active, so a caller has to be ready for that.
    return TarvStreamOut::pool.ActiveCount() != 0 ? TarvPlatform::Instance()->GetMMIOutput() : nullptr;
}

audio_mode_t GetAudioMode() {
    return TarvVoice::Mode();
}

audio_source_t GetInputSource() {
    return TarvStreamIn::GetSource();
}

void SetI2SClk(void* halDevice, bool on) {
    TarvPlatform::Instance()->SetI2SClk(halDevice, on);
}

// This platform's codec has no DSP.
int CodecDspSendSyncCmd(void* /*request*/, uint32_t requestLength, void* /*answer*/, uint32_t answerLength) {
    TARV_LOGI("in cmd size=%{public}d,out cmd size=%{public}d", requestLength, answerLength);
    // Reports success with the answer buffer left as it was.
    return 0;
}

int SocDspSendSyncCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength) {
    return TarvPlatform::Instance()->SendDspMsg(DSP_SMARTPA, request, requestLength, answer, answerLength);
}

// Logs the request and reports success; nothing is sent to the DSP.
int EnableSmartpaAlgo(bool enable, int paNum, int algoIn) {
    TARV_LOGI("enable=%{public}d,pa_num=%{public}d,algo_in=%{public}d", enable, paNum, algoIn);
    return 0;
}

int CopySmartpaParamToAdsp(void* data, uint32_t length) {
    // No answer is expected, hence the null buffer with a length of 0.
    return TarvPlatform::Instance()->SendDspMsg(DSP_PARAM_BLOCK, data, length, nullptr, 0);
}
