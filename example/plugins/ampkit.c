/* The least that an amplifier's kit can be: it takes every call, logs the rare ones and drives no hardware. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin_log.h"
#include "tarv/amp_kit.h"

#define KIT_LOG(...) PLUGIN_LOG("ampkit", __VA_ARGS__)

/* The copy includes the terminator and belongs to the caller, who must free it. The interface asks
   for malloc texts, so a string literal could not be returned directly. Null when memory runs out. */
static char* HeapText(const char* text) {
    const size_t size = strlen(text) + 1;
    char* copy = malloc(size);
    return copy != NULL ? memcpy(copy, text, size) : NULL;
}

/* Keeps neither the callbacks nor the device, so no later entry depends on state from here. */
int dev_open(const PlatformAudioCapability* callbacks, void* halDevice) {
    KIT_LOG("open for %{public}s", callbacks->getProductName());
    return 0;
}

void dev_close(void* dev) {
    KIT_LOG("close");
}

void dev_power_on_v2(void* dev, uint32_t devices, bool algoBypassed, bool force) {
    /* Devices 2 with both flags set logs "power on 0x2 bypassed forced". */
    KIT_LOG("power on 0x%{public}x%{public}s%{public}s", devices, algoBypassed ? " bypassed" : "",
            force ? " forced" : "");
}

void dev_power_off_v2(void* dev, uint32_t devices) {
    /* The mask holds the devices still in use, not those to switch off; 0 means that none stays
       on. */
    KIT_LOG("power off all but 0x%{public}x", devices);
}

void dev_mute(void* dev, bool mute) {
    KIT_LOG("mute %{public}d", mute);
}

void dev_algo_bypass(void) {
    KIT_LOG("bypass on");
}

void dev_algo_unbypass(void) {
    KIT_LOG("bypass off");
}

void force_update_pa_algo(audio_mode_t mode, audio_source_t source, audio_devices_t devices) {
    KIT_LOG("retune for mode %{public}d, source %{public}u, devices 0x%{public}x", mode, source, devices);
}

int set_ampkit_calib(const char* data, unsigned long length) {
    KIT_LOG("calibration of %{public}lu bytes", length);
    return 0;
}

/* The part before the underscore names the parameter files of the DSP algorithms that depend on the chip. */
char* dev_get_parameter(StrParms* params) {
    /* A plain substring search over the parameter text, so the key is found at any position, with
       or without a value. */
    return strstr(params, "show_RealTime_ChipModel") != NULL ? HeapText("example_v1") : NULL;
}

int GetSmartpaRunningStatus(char* buffer, uint32_t size) {
    return snprintf(buffer, size, "ok") < 0;
}

int get_ampkit_coef(char** buffer, uint32_t size) {
    /* Writes into the buffer that the caller already supplies; the pointer itself stays unchanged,
       unlike in get_ampkit_oeminfo. */
    return snprintf(*buffer, size, "none") < 0;
}

int get_ampkit_oeminfo(char** text) {
    *text = HeapText("not calibrated");
    return 0;
}

void dev_set_parameters(StrParms* params) {}

void battery_report(void) {}

double* dev_get_r0(void) {
    return NULL;
}

double* dev_get_f0(void) {
    return NULL;
}

int dev_pa_reg_dump(void) {
    return 0;
}
