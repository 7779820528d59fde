/* The interface of the pop-noise plug-in, libdropdetect.so. It needs all four entries. Calls for one device come one at
 * a time. */
#ifndef TARV_POP_ELIM_H
#define TARV_POP_ELIM_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { POP_PCM_UNSUPPORTED = -1, POP_PCM_PRIMARY = 0, POP_PCM_DIRECT = 2 };

typedef struct pop_open_record {
    uint64_t channels;
    uint64_t sampleBytes;
    uint64_t periodBytes;
    int32_t pcmType;
    uint32_t format;
} pop_open_record;
static_assert(sizeof(pop_open_record) == 32 && offsetof(pop_open_record, sampleBytes) == 8 &&
                  offsetof(pop_open_record, periodBytes) == 16 && offsetof(pop_open_record, pcmType) == 24 &&
                  offsetof(pop_open_record, format) == 28,
              "pop_open_record");

void pop_version_type_check(void);
void* pop_device_open(const pop_open_record* record); /* null on failure */
void pop_device_close(void* device);

/* On the audio thread. Answers `size` bytes of processed audio, or null to leave the period as it is. */
const void* pop_device_process(void* device, void* data, int64_t size);

#ifdef __cplusplus
}
#endif

#endif
