// An amplifier's kit that uses its callbacks from inside every entry. It has no lock and no journal, which would order
// the threads that call it and so hide their races. "callback_rounds" asks how often it has called back.
#include <atomic>
#include <cstring>
#include <string>

#include "tarv/amp_kit.h"

namespace {

const PlatformAudioCapability* callbacks;
void* hal;
std::atomic<int> rounds;

int CallBack() {
    uint32_t packet[6] = {};
    uint16_t answer[4] = {0, 4};
    callbacks->getProductName();
    callbacks->getMMIOutput();
    callbacks->getAudioMode();
    callbacks->getInputSource();
    callbacks->enableSmartpaAlgo(true, 2, 0);
    callbacks->codecDspSendSyncCmd(packet, sizeof packet, answer, sizeof answer);
    callbacks->socDspSendSyncCmd(packet, sizeof packet, answer, sizeof answer);
    callbacks->copySmartpaParamToAdsp(packet, sizeof packet);

    // Seldom, because the HAL's mixer has a lock.
    if (rounds.fetch_add(1, std::memory_order_relaxed) % 16 == 0) {
        callbacks->setI2SClk(hal, true);
    }
    return 0;
}

}  // namespace

int dev_open(const PlatformAudioCapability* table, void* halDevice) {
    callbacks = table;
    hal = halDevice;
    return CallBack();
}

char* dev_get_parameter(StrParms* params) {
    CallBack();
    if (std::strstr(params, "callback_rounds") != nullptr) {
        return strdup(std::to_string(rounds.load(std::memory_order_relaxed)).c_str());
    }
    return std::strstr(params, "show_RealTime_ChipModel") != nullptr ? strdup("example") : nullptr;
}

#define ENTRY(Result, name, ...)                \
    Result name(__VA_ARGS__) {                  \
        return static_cast<Result>(CallBack()); \
    }

ENTRY(void, dev_close, void*)
ENTRY(void, dev_power_on_v2, void*, uint32_t, bool, bool)
ENTRY(void, dev_power_off_v2, void*, uint32_t)
ENTRY(void, dev_set_parameters, StrParms*)
ENTRY(void, dev_algo_bypass, void)
ENTRY(void, dev_algo_unbypass, void)
ENTRY(void, battery_report, void)
ENTRY(void, force_update_pa_algo, audio_mode_t, audio_source_t, audio_devices_t)
ENTRY(int, set_ampkit_calib, const char*, unsigned long)
ENTRY(int, get_ampkit_oeminfo, char**)
ENTRY(int, get_ampkit_coef, char**, uint32_t)
ENTRY(int, GetSmartpaRunningStatus, char*, uint32_t)
