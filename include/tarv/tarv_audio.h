/* The entry points of libTarvAudio.so.
 *
 * The host promises four things: InitTarvAudio and DeInitTarvAudio run alone, no other call is under way or begins
 * during the library's unload or the process's exit, opens of one handle do not overlap, and one stream's periods come
 * one at a time. Everything else may be called on any thread at any time.
 *
 * The HAL puts a stream's record in one of audio_device's `outputs` or `inputs` before the open, and leaves it in that
 * slot until the close has returned. For the playbacks whose open and close it never announces (`output_type` 13 to
 * 17), that is from before each start until the stop has returned. It may then clear the slot and free the record while
 * other streams run, except during the calls that read every record of that direction:
 * - an open;
 * - the start of one of those playbacks;
 * - the start, an update or the first playback period of a stream that has no record in the slots.
 *
 * The library may hold a lock of its own while it calls the HAL's get_primary_out_device, set_dsp_device, reset_route,
 * apply_path and update_mixer. These must not call back into the library, nor wait for a lock that the HAL holds while
 * it calls the library. It holds none while it calls select_devices, which may call back. */
#ifndef TARV_TARV_AUDIO_H
#define TARV_TARV_AUDIO_H

#include <stdbool.h>
#include <stddef.h>

#include "tarv/audio_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformInfo {
    struct audio_device* adev;
} PlatformInfo;

enum { TARV_ALL_STREAMS = -1, TARV_NO_DEVICE = -1 };

/* What the three dispatchers are asked to do. Each ignores the codes that are not its own. */
enum TarvOperation {
    TARV_OP_EARLY_OPEN = 0, /* capture; the data is a TarvEarlyOpenRecord */
    TARV_OP_OPEN = 1,
    TARV_OP_START = 2, /* for a voice call the data is its 32-bit session id */
    TARV_OP_STANDBY = 3,
    TARV_OP_NONE = 4,
    TARV_OP_READ = 5,        /* the data is one captured period, processed in place */
    TARV_OP_TRACE_POINT = 6, /* the data is the point's zero-terminated name */
    TARV_OP_WRITE = 7,       /* the data is one playback period, processed in place */
    TARV_OP_UPDATE = 8,
    TARV_OP_PRE_ROUTE = 9,
    TARV_OP_POST_ROUTE = 10, /* the same as TARV_OP_UPDATE */
    TARV_OP_STOP = 11,       /* for a voice call the data is its 32-bit session id */
    TARV_OP_CLOSE = 12
};

typedef struct TarvEarlyOpenRecord {
    audio_format_t format;
    uint32_t sampleRate;
    audio_channel_mask_t channelMask;
    uint32_t flags;
    audio_source_t source;
    uint32_t periodSize; /* frames */
    audio_devices_t device;
} TarvEarlyOpenRecord;

/* Answers 0 or -1. `info` may be null; otherwise it must stay valid while the library is in use. After a failure,
 * later calls answer -1 without trying again, until DeInitTarvAudio. */
int InitTarvAudio(const PlatformInfo* info);
void DeInitTarvAudio(void);

/* The device that an expression group ("primary" in the short forms) chooses, or TARV_NO_DEVICE. The custom key that
 * goes with it is copied to `key`, cut to `keyLen` bytes with its terminator; `key` may be null. */
int GetTarvOutDevice(audio_io_handle_t handle, audio_devices_t device, char* key, int keyLen);
int GetTarvOutDeviceByGroup(audio_io_handle_t handle, audio_devices_t device, const char* group, char* key, int keyLen);
int GetTarvInDevice(audio_io_handle_t handle, audio_devices_t device, char* key, int keyLen);
int GetTarvInDeviceByGroup(audio_io_handle_t handle, audio_devices_t device, const char* group, char* key, int keyLen);

/* Null past the last group. "primary" comes once for each of its expressions, and any other group once for each of its
 * ExpressionGroup elements. The text is valid until DeInitTarvAudio. */
const char* GetExprGroupName(int index);

/* Whether `name` is the scene that wins for the stream: the active one with the lowest priority number. */
bool IsSceneActive(audio_io_handle_t handle, const char* name);

/* The mask to capture with, by the device tree's channel count for the stream's scene. */
unsigned int GetTarvChannelMask(audio_io_handle_t handle, unsigned int channelMask, unsigned int defMask);

void SetTarvParameters(const char* kv);
void SetTarvMode(audio_mode_t mode);

/* Both answer null, or a text that the caller frees. In `keys`, '#' stands for '='. */
char* GetTarvExtraParameters(const char* keys);
char* GetInStreamPropValue(audio_io_handle_t handle, const char* key);

/* The three dispatchers: of playback streams, capture streams and the voice call. `op` is a TarvOperation. */
void RefOutStream(audio_io_handle_t handle, int op, void* data, size_t size);
void RefInStream(audio_io_handle_t handle, int op, void* data, size_t size);
void RefTarvVoice(int op, void* data, size_t size);

/* Processes one captured period in place. Without an echo reference it does nothing. */
void ReadInStreamData(audio_io_handle_t handle, void* buf, size_t size, void* ecBuf, size_t ecSize);

/* While zero volume is forced, sleeps as long as `bytes` would play and answers 1; otherwise answers 0. */
int MockOutStreamWrite(audio_io_handle_t handle, size_t bytes);

/* Sends a message to the loaded algorithm module `dstUid` and gives its answer, or -1. */
int InvokeAlgoFun(unsigned long srcUid, unsigned long dstUid, void* data, int size);

/* The value of a device-tree node that was cached at initialisation; `def` for any other path. */
int GetDtsIntValue(const char* path, int def);
bool GetDtsBoolValue(const char* path, bool def);

int64_t GetCurrentTimeMs(void);

/* The two modules that the algorithm manager runs in its chains. */
const struct alg_module* GetModuleStreamIn(void);
const struct alg_module* GetModuleStreamOut(void);

#ifdef __cplusplus
}
#endif

#endif
