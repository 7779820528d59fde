/* The least that a pop-noise plug-in can be: it leaves every period as it is. */
#include <stdlib.h>

#include "plugin_log.h"
#include "tarv/pop_elim.h"

void pop_version_type_check(void) {}

void* pop_device_open(const pop_open_record* record) {
    PLUGIN_LOG("dropdetect", "open for periods of %{public}lu bytes", record->periodBytes);
    pop_open_record* device = malloc(sizeof *device);
    if (device != NULL) {
        *device = *record;
    }
    return device;
}

void pop_device_close(void* device) {
    PLUGIN_LOG("dropdetect", "close");
    free(device);
}

const void* pop_device_process(void* device, void* data, int64_t size) {
    return NULL;
}
