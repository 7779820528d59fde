#include "host/hifi_faults_process.h"

#include "platform/hifi_log_dump.h"
#include "sound_unit_hub/module_manager.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr const char* FAULT_REPORT = "hifi_faults_report";

std::shared_ptr<handler_node> node;

}  // namespace

void InitHifiFaultsPorcess() {
    node = std::make_shared<handler_node>(handler_node{FAULT_REPORT, ProcessMsg});
    HandlerRegister(node);
}

void DeInitHifiFaultsPorcess() {
    if (node != nullptr) {
        HandlerUnregister(node);
        node.reset();
    }
}

// A kernel message separates its fields with zero bytes, so the search does not stop at one.
int ProcessMsg(audio_device* /*adev*/, const char* msg, size_t len) {
    if (msg == nullptr || len == 0) {
        return 0;
    }
    const std::string text(msg, len);
    TARV_LOGI("%{public}s process message %{public}s start", "ProcessMsg", text);
    if (text.find(FAULT_REPORT) != std::string::npos && text.find("mic_silent") != std::string::npos) {
        HifiLogDump::Instance().SetParameters(StrParams("dsp_dump_log=on"));
    }
    return 0;
}

}  // namespace tarv
