// The primary audio HAL's constants, records and hooks, as far as the library uses them. The records belong to the
// HAL. Fields that it changes while streams run are atomic, and every pointer and hook may be null.
#pragma once

#include <atomic>
#include <cstdint>

#include "tarv/audio_types.h"

enum : audio_devices_t {
    AUDIO_DEVICE_NONE = 0x0,
    AUDIO_DEVICE_OUT_EARPIECE = 0x1,
    AUDIO_DEVICE_OUT_SPEAKER = 0x2,
    AUDIO_DEVICE_OUT_WIRED_HEADSET = 0x4,
    AUDIO_DEVICE_OUT_WIRED_HEADPHONE = 0x8,
    AUDIO_DEVICE_OUT_ALL_A2DP = 0x380,
    AUDIO_DEVICE_OUT_USB_ACCESSORY = 0x2000,
    AUDIO_DEVICE_OUT_USB_DEVICE = 0x4000,
    AUDIO_DEVICE_OUT_REMOTE_SUBMIX = 0x8000,
    AUDIO_DEVICE_OUT_USB_HEADSET = 0x4000000,
    AUDIO_DEVICE_OUT_ALL_BUILTIN = AUDIO_DEVICE_OUT_EARPIECE | AUDIO_DEVICE_OUT_SPEAKER,

    AUDIO_DEVICE_BIT_IN = 0x80000000,
    AUDIO_DEVICE_IN_BUILTIN_MIC = AUDIO_DEVICE_BIT_IN | 0x4,
    AUDIO_DEVICE_IN_WIRED_HEADSET = AUDIO_DEVICE_BIT_IN | 0x10,
    AUDIO_DEVICE_IN_BACK_MIC = AUDIO_DEVICE_BIT_IN | 0x80,
    AUDIO_DEVICE_IN_USB_DEVICE = AUDIO_DEVICE_BIT_IN | 0x1000,
};

enum : audio_mode_t {
    AUDIO_MODE_INVALID = -2,
    AUDIO_MODE_NORMAL = 0,
    AUDIO_MODE_IN_CALL = 2,
    AUDIO_MODE_IN_COMMUNICATION = 3,
};

enum : audio_source_t {
    AUDIO_SOURCE_DEFAULT = 0,
    AUDIO_SOURCE_MIC = 1,
    AUDIO_SOURCE_CAMCORDER = 5,
    AUDIO_SOURCE_VOICE_RECOGNITION = 6,
    AUDIO_SOURCE_VOICE_COMMUNICATION = 7,
    AUDIO_SOURCE_WHISPER = 1999,
    AUDIO_SOURCE_UNKNOWN = 0xFFFF,
};

enum : audio_format_t {
    AUDIO_FORMAT_DEFAULT = 0,
    AUDIO_FORMAT_PCM_16_BIT = 1,
    AUDIO_FORMAT_PCM_8_BIT = 2,
    AUDIO_FORMAT_PCM_32_BIT = 3,
    AUDIO_FORMAT_PCM_8_24_BIT = 4,
    AUDIO_FORMAT_PCM_FLOAT = 5,
    AUDIO_FORMAT_PCM_24_BIT_PACKED = 6,
    AUDIO_FORMAT_PASSTHROUGH = 0x0D000000,
    AUDIO_FORMAT_VENDOR_16_BIT = 0x3D000001,
    AUDIO_FORMAT_VENDOR_24_BIT_PACKED = 0x3D000002,
    AUDIO_FORMAT_VENDOR_32_BIT = 0x3D000003,
    AUDIO_FORMAT_VENDOR_32_BIT_ALT = 0x3D000004,
    AUDIO_FORMAT_INVALID = 0xFFFFFFFF,
};

enum : audio_channel_mask_t {
    AUDIO_CHANNEL_OUT_MONO = 0x1,
    AUDIO_CHANNEL_OUT_STEREO = 0x3,
    AUDIO_CHANNEL_OUT_ALL = 0x30FFFFFF,
    AUDIO_CHANNEL_IN_MONO = 0x10,
    AUDIO_CHANNEL_IN_STEREO = 0xC,
    AUDIO_CHANNEL_IN_ALL = 0x0077FFFC,

    // The two top bits say whether the others name positions or plain indices.
    AUDIO_CHANNEL_REPRESENTATION = 0xC0000000,
    AUDIO_CHANNEL_BY_POSITION = 0x00000000,
    AUDIO_CHANNEL_BY_INDEX = 0x80000000,
};

using audio_output_flags_t = uint32_t;
enum : audio_output_flags_t {
    AUDIO_OUTPUT_FLAG_NONE = 0x0,
    AUDIO_OUTPUT_FLAG_PRIMARY = 0x2,
    AUDIO_OUTPUT_FLAG_FAST = 0x4,
    AUDIO_OUTPUT_FLAG_OFFLOAD = 0x10,
    AUDIO_OUTPUT_FLAG_DIRECT_PCM = 0x2000,
    AUDIO_OUTPUT_FLAG_MMAP = 0x4000,
    AUDIO_OUTPUT_FLAG_VOIP_RX = 0x8000,
    AUDIO_OUTPUT_FLAG_MULTICHANNEL = 0x40000,
};

using audio_input_flags_t = uint32_t;
enum : audio_input_flags_t {
    AUDIO_INPUT_FLAG_NONE = 0x0,
    AUDIO_INPUT_FLAG_FAST = 0x1,
    AUDIO_INPUT_FLAG_VOIP_TX = 0x20,
};

// A playback stream's use case.
enum : uint32_t {
    OUTPUT_PRIMARY = 0,
    OUTPUT_FAST = 1,
    OUTPUT_DIRECT = 2,  // VoIP plays here
    OUTPUT_OFFLOAD = 3,
    OUTPUT_MMAP = 4,
    OUTPUT_MULTICHANNEL = 10,
    // The HAL only starts and stops the streams of this range; it announces neither their open nor their close.
    OUTPUT_TRANSIENT_FIRST = 13,
    OUTPUT_TRANSIENT_LAST = 17,
};

// A capture stream's input type. The two named here never run through an algorithm chain.
enum : uint32_t {
    INPUT_UNCHAINED_FIRST = 5,
    INPUT_UNCHAINED_LAST = 6,
};

enum pcm_format : int32_t {
    PCM_FORMAT_INVALID = -1,
    PCM_FORMAT_S16_LE = 0,
    PCM_FORMAT_S32_LE = 1,
    PCM_FORMAT_S24_LE = 3,
    PCM_FORMAT_S24_3LE = 4,
};

struct pcm;
struct mixer;
struct dsp_client;
struct dsp_routing;

struct pcm_config {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t period_size = 0;
    uint32_t period_count = 0;
    pcm_format format = PCM_FORMAT_S16_LE;
    uint32_t start_threshold = 0;
    uint32_t stop_threshold = 0;
    uint32_t silence_threshold = 0;
    uint32_t silence_size = 0;
    uint32_t avail_min = 0;
};

struct stream_out_config {
    uint32_t sample_rate = 0;
    audio_channel_mask_t channel_mask = 0;
    audio_format_t format = AUDIO_FORMAT_DEFAULT;
    audio_output_flags_t flags = AUDIO_OUTPUT_FLAG_NONE;
};

struct stream_out {
    audio_device* adev = nullptr;
    audio_io_handle_t io_handle = 0;
    uint32_t output_type = OUTPUT_PRIMARY;
    audio_format_t format = AUDIO_FORMAT_DEFAULT;
    uint32_t sample_rate = 0;
    audio_channel_mask_t channel_mask = 0;
    uint32_t period_size = 0;  // frames
    stream_out_config config;
};

struct stream_in {
    audio_device* adev = nullptr;
    audio_io_handle_t io_handle = 0;
    std::atomic<audio_devices_t> device = AUDIO_DEVICE_NONE;  // with or without AUDIO_DEVICE_BIT_IN
    std::atomic<audio_source_t> source = AUDIO_SOURCE_DEFAULT;
    audio_channel_mask_t channel_mask = 0;
    audio_channel_mask_t ec_channel_mask = 0;
    audio_channel_mask_t client_channel_mask = 0;
    audio_format_t format = AUDIO_FORMAT_DEFAULT;
    uint32_t sample_rate = 0;
    audio_input_flags_t flags = AUDIO_INPUT_FLAG_NONE;
    uint32_t input_type = 0;
    pcm_config config;
};

struct audio_route {
    mixer* card_mixer = nullptr;
};

struct codec_context {
    int card = 0;
};

struct audio_device_ops {
    void (*trigger_dsp_log)(audio_device* adev) = nullptr;
    void (*dump_codec_registers)(int first, int count, codec_context* codec) = nullptr;
    void (*list_mixer_controls)(mixer* card_mixer, char* buffer, int size) = nullptr;
    codec_context codec;
};

constexpr int MAX_OUTPUT_STREAMS = 18;
constexpr int MAX_INPUT_STREAMS = 21;

struct audio_device {
    std::atomic<audio_devices_t> out_devices = AUDIO_DEVICE_NONE;
    std::atomic<audio_devices_t> in_device = AUDIO_DEVICE_NONE;
    std::atomic<audio_mode_t> mode = AUDIO_MODE_NORMAL;
    std::atomic<audio_mode_t> modem_mode = AUDIO_MODE_NORMAL;  // may say "in call" while `mode` does not
    std::atomic<char*> mmi_output = nullptr;
    // tarv_audio.h says for how long a record must stay in its slot, and when it may be freed.
    std::atomic<stream_out*> outputs[MAX_OUTPUT_STREAMS] = {};
    std::atomic<stream_in*> inputs[MAX_INPUT_STREAMS] = {};
    audio_route* route = nullptr;
    audio_route* volume_route = nullptr;
    dsp_client* dsp = nullptr;
    dsp_routing* dsp_routes = nullptr;
    uint32_t chain_tag = 0;  // for the algorithm manager

    // Written by the audio modules.
    std::atomic<uint32_t> out_device_id = 0;
    std::atomic<const char*> out_path_key = nullptr;
    std::atomic<const char*> in_path_key = nullptr;

    void (*select_devices)(audio_device* adev, int force) = nullptr;  // calls back into the audio modules

    // The library may hold a lock of its own while it calls these five. They must not call back, nor wait for a lock
    // that the HAL holds while it calls the library.
    audio_devices_t (*get_primary_out_device)(audio_device* adev) = nullptr;
    void (*set_dsp_device)(dsp_client* dsp, dsp_routing* routes, audio_devices_t devices) = nullptr;
    void (*reset_route)(audio_route* route) = nullptr;
    void (*apply_path)(audio_route* route, const char* path) = nullptr;
    void (*update_mixer)(audio_route* route) = nullptr;

    audio_device_ops* ops = nullptr;
};
