// An amplifier's kit whose calls go to the journal as "kit.<entry> <arguments>". It keeps "kit.callbacks" and
// "kit.hal". The incomplete one has only its power-off.
#include <cstring>

#include "support/journal.h"
#include "tarv/amp_kit.h"

using namespace tarv::test;

void dev_power_off_v2(void*, uint32_t devices) {
    Called("kit.power_off", devices);
}

#ifndef INCOMPLETE

int dev_open(const PlatformAudioCapability* callbacks, void* halDevice) {
    Keep("kit.callbacks", callbacks);
    Keep("kit.hal", halDevice);
    return Called("kit.open");
}

void dev_close(void*) {
    Called("kit.close");
}

void dev_power_on_v2(void*, uint32_t devices, bool algoBypassed, bool force) {
    Called("kit.power_on", devices, algoBypassed, force);
}

void dev_set_parameters(StrParms* params) {
    Called("kit.set_parameters", params);
}

char* dev_get_parameter(StrParms* params) {
    Called("kit.get_parameter", params);
    return std::strstr(params, "show_RealTime_ChipModel") != nullptr ? strdup("chip_rev2") : nullptr;
}

int set_ampkit_calib(const char* data, unsigned long length) {
    return Called("kit.set_calib", std::string(data, length));
}

int get_ampkit_oeminfo(char** text) {
    *text = strdup("oem info");
    return Called("kit.get_oeminfo");
}

// These two fill their buffers to the last byte, with no terminator.
int get_ampkit_coef(char** buffer, uint32_t size) {
    std::memset(*buffer, 'c', size);
    return Called("kit.get_coef");
}

int GetSmartpaRunningStatus(char* buffer, uint32_t size) {
    std::memset(buffer, 'r', size);
    return Called("kit.get_running_status");
}

void dev_algo_bypass() {
    Called("kit.bypass");
}

void dev_algo_unbypass() {
    Called("kit.unbypass");
}

void battery_report() {
    Called("kit.battery_report");
}

void force_update_pa_algo(audio_mode_t mode, audio_source_t source, audio_devices_t devices) {
    Called("kit.update_algo", mode, source, devices);
}

#endif
