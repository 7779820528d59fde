// The platform's algorithm manager, which runs a chain of modules on every stream. Its records are fixed by their
// bytes; fields that no module here uses are only kept as room.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hal/audio_hal.h"

// Filled by a chain-matching callback, then handed to the init command of the chain's modules.
struct alg_chain_info {
    char name[256];
    uint8_t reserved0[168];
    uint32_t flags;
    uint32_t reserved1;
    audio_devices_t device;
    uint32_t chain_tag;
    uint8_t reserved2[20];
    audio_channel_mask_t channel_mask;
    uint32_t reserved3;
    uint32_t match_rate;
    audio_channel_mask_t match_channel_mask;
    audio_format_t match_format;
    uint8_t reserved4[12];
    uint8_t direct;
    audio_format_t format;
    audio_io_handle_t io_handle;
};
static_assert(sizeof(alg_chain_info) == 504 && offsetof(alg_chain_info, flags) == 424);
static_assert(offsetof(alg_chain_info, device) == 432 && offsetof(alg_chain_info, chain_tag) == 436);
static_assert(offsetof(alg_chain_info, channel_mask) == 460 && offsetof(alg_chain_info, match_rate) == 468);
static_assert(offsetof(alg_chain_info, match_channel_mask) == 472 && offsetof(alg_chain_info, match_format) == 476);
static_assert(offsetof(alg_chain_info, direct) == 492 && offsetof(alg_chain_info, format) == 496);
static_assert(offsetof(alg_chain_info, io_handle) == 500);

struct alg_buffer_cfg {
    uint32_t rate;
    uint32_t channels;
    audio_format_t format;
    uint8_t reserved0[12];
    uint32_t period_size;  // frames
    uint32_t reserved1;
};
static_assert(sizeof(alg_buffer_cfg) == 32 && offsetof(alg_buffer_cfg, channels) == 4);
static_assert(offsetof(alg_buffer_cfg, format) == 8 && offsetof(alg_buffer_cfg, period_size) == 24);

struct alg_module_cfg {
    alg_buffer_cfg in;
    alg_buffer_cfg out;
};
static_assert(sizeof(alg_module_cfg) == 64 && offsetof(alg_module_cfg, out) == 32);

struct alg_buffer {
    uint64_t size;  // bytes
    uint64_t reserved;
    void* data;
};
static_assert(offsetof(alg_buffer, data) == 16);

struct alg_buffer_holder {
    alg_buffer* buffer;
    uint32_t reserved;
    alg_buffer_cfg cfg;
};
static_assert(offsetof(alg_buffer_holder, buffer) == 0 && offsetof(alg_buffer_holder, cfg) == 12);

struct alg_descriptor {
    uint8_t reserved0[24];
    const char* name;
    uint8_t reserved1[8];
};
static_assert(sizeof(alg_descriptor) == 40 && offsetof(alg_descriptor, name) == 24);

enum alg_command : uint32_t {
    ALG_CMD_INIT = 0,  // an alg_chain_info
    ALG_CMD_RESET = 1,
    ALG_CMD_ENABLE = 2,
    ALG_CMD_DISABLE = 3,
    ALG_CMD_SET_DEVICE = 7,
    ALG_CMD_SET_CONFIG = 8,          // an alg_module_cfg
    ALG_CMD_SET_CONFIG_REVERSE = 9,  // an alg_module_cfg for ProcessReverse
};

// One instance of a module. The manager calls it from one thread at a time.
struct alg_interface {
    int32_t (*Command)(const alg_interface* self, uint32_t command, uint32_t size, const void* data,
                       uint32_t* replySize, void* reply);
    int32_t (*GetDesc)(const alg_interface* self, alg_descriptor* descriptor);
    int32_t (*Process)(const alg_interface* self, alg_buffer* first, alg_buffer* second);
    int32_t (*ProcessReverse)(const alg_interface* self, alg_buffer* first, alg_buffer* second);
};
static_assert(sizeof(alg_interface) == 32 && offsetof(alg_interface, GetDesc) == 8);
static_assert(offsetof(alg_interface, Process) == 16 && offsetof(alg_interface, ProcessReverse) == 24);

struct alg_module {
    int32_t (*create)(const alg_interface** instance);
    void (*release)(const alg_interface* instance);
    const char* id;
    const char* name;
};
static_assert(sizeof(alg_module) == 32 && offsetof(alg_module, release) == 8);
static_assert(offsetof(alg_module, id) == 16 && offsetof(alg_module, name) == 24);

enum alg_chain_kind : int { ALG_CHAIN_CAPTURE = 0, ALG_CHAIN_PLAYBACK = 1 };

// Stands for a stream_in or a stream_out, by the kind that the callback was registered for.
struct audio_stream;
using alg_chain_matcher = bool (*)(audio_stream* stream, alg_chain_info* info);

extern "C" {

int alg_chain_register(alg_chain_matcher matcher, alg_chain_kind kind);
int alg_chain_unregister(alg_chain_matcher matcher, alg_chain_kind kind);
int alg_chain_set_lib_info(alg_chain_info* info, audio_device* adev);

int copy_alg_cfg(alg_buffer_cfg* to, const alg_buffer_cfg* from);
int copy_alg_module_cfg(alg_module_cfg* to, const alg_module_cfg* from);
size_t get_alg_buffer_size(const alg_buffer_cfg* cfg);

// Gives the holder a buffer of its format, with undefined content. Negative on failure.
int create_alg_buffer(alg_buffer_holder* holder);
void destroy_alg_buffer(alg_buffer_holder* holder);

// Copies as much as both hold.
int copy_alg_buffer(alg_buffer* to, const alg_buffer* from);
}
