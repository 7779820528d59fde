/* The interface of the scene-detection plug-in, libTarvAsd.so. It is called on several threads at once. */
#ifndef TARV_ASD_H
#define TARV_ASD_H

#include <assert.h>
#include <stddef.h>

#include "tarv/audio_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum AsdTypeIdEm { ASD_TYPE_PLAYBACK = 4, ASD_TYPE_CAPTURE = 5 } AsdTypeIdEm;

enum {
    ASD_CMD_PROCESS = 8, /* on the audio thread, with an AsdData that is valid during the call */
    ASD_CMD_STOP = 9
};

typedef struct AsdData {
    uint32_t reserved;
    uint32_t size; /* bytes */
    void* data;
} AsdData;
static_assert(sizeof(AsdData) == 16 && offsetof(AsdData, size) == 4 && offsetof(AsdData, data) == 8, "AsdData");

/* Any entry may stay null. */
typedef struct AsdOperations {
    int (*start)(AsdTypeIdEm type, uint16_t channels, uint32_t bitsPerSample);
    void* reserved;
    int (*control)(AsdTypeIdEm type, int command, void* argument);
    int (*setMode)(audio_mode_t mode);
    int (*setParameters)(const char* kv); /* 0 is success */
    int (*setOutputDevice)(audio_devices_t device);
} AsdOperations;
static_assert(sizeof(AsdOperations) == 48 && offsetof(AsdOperations, control) == 16 &&
                  offsetof(AsdOperations, setMode) == 24 && offsetof(AsdOperations, setParameters) == 32 &&
                  offsetof(AsdOperations, setOutputDevice) == 40,
              "AsdOperations");

/* Fills the table. */
int AsdDevOpen(AsdOperations* operations);

#ifdef __cplusplus
}
#endif

#endif
