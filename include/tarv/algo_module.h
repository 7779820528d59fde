/* The interface of an algorithm library.
 *
 * <Algo name="gain" module="gain_module"> loads /vendor/lib64/soundfx/libgain.so and looks for the exported
 * algo_module_t `gain_module`. An instance's periods come one at a time, but set_parameters, get_parameters and
 * refresh_devices may run beside them on other threads, and instances run beside each other. */
#ifndef TARV_ALGO_MODULE_H
#define TARV_ALGO_MODULE_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ALGO_MAX_PORTS = 32, ALGO_MAX_POSITIONS = 6, ALGO_POSITION_ABSENT = -1, ALGO_MAX_PARAM_SIZE = 1024 };

/* The ports of an interleaved step. A planar step has one port for each channel. */
enum { ALGO_PORT_MAIN = 0, ALGO_PORT_EC = 1 };

enum { ALGO_SCENE_VOIP = 3, ALGO_SCENE_RECORD = 4, ALGO_SCENE_PREPROCESS = 5 };

/* The steps of a chain share their ports, so a port can be larger than the period that algo_io_format_t describes. */
typedef struct buffer_t {
    void* data[ALGO_MAX_PORTS];
    int32_t size[ALGO_MAX_PORTS]; /* bytes */
} buffer_t;
static_assert(sizeof(buffer_t) == 384 && offsetof(buffer_t, size) == 256, "buffer_t");

typedef struct algo_port_format_t {
    uint32_t rate; /* Hz */
    int16_t channels;
    int16_t bitWidth;
    uint32_t reserved0;
    int16_t frameMs; /* the length of a period */
    int16_t reserved1;
} algo_port_format_t;
static_assert(sizeof(algo_port_format_t) == 16 && offsetof(algo_port_format_t, channels) == 4 &&
                  offsetof(algo_port_format_t, bitWidth) == 6 && offsetof(algo_port_format_t, frameMs) == 12,
              "algo_port_format_t");

/* Stays at one address for the life of an instance. */
typedef struct algo_io_format_t {
    algo_port_format_t inPorts[ALGO_MAX_PORTS];
    uint8_t inInterlaced;
    uint8_t reserved0;
    int16_t inPortNum;
    algo_port_format_t outPorts[ALGO_MAX_PORTS];
    uint8_t outInterlaced;
    uint8_t reserved1;
    int16_t outPortNum;
    /* Capture: where in the input map main, top, left top, right top, left bottom and right bottom are. */
    int32_t micPositionMap[ALGO_MAX_POSITIONS];
    /* Playback: where in the output map left, right, third, forth, fifth and sixth are. */
    int32_t outChannelMap[ALGO_MAX_POSITIONS];
} algo_io_format_t;
static_assert(sizeof(algo_io_format_t) == 1080 && offsetof(algo_io_format_t, inInterlaced) == 512 &&
                  offsetof(algo_io_format_t, inPortNum) == 514 && offsetof(algo_io_format_t, outPorts) == 516 &&
                  offsetof(algo_io_format_t, outInterlaced) == 1028 && offsetof(algo_io_format_t, outPortNum) == 1030 &&
                  offsetof(algo_io_format_t, micPositionMap) == 1032 &&
                  offsetof(algo_io_format_t, outChannelMap) == 1056,
              "algo_io_format_t");

/* Sends a message to the module `dstUid` and gives its answer, or -1. Never call it from inside `receive`. */
typedef int (*algo_transmit_t)(uint64_t srcUid, uint64_t dstUid, void* data, int size);

/* Copies a parameter declared in AlgoSetParameters, with its terminator; 0 or -1. `size` is 2 to 1024. */
typedef int (*algo_get_param_t)(const char* key, char* value, int size);

struct algo_module;

/* Every entry but `create` may be null. 0 is success. */
typedef struct algo_api_t {
    int (*create)(void** handle);
    int (*destroy)(void* handle);
    int (*init)(void* handle, const algo_io_format_t* format, uint32_t inDevice, uint32_t outDevice, uint32_t sceneNo,
                void* reserved);
    int (*deinit)(void* handle); /* only after a successful init */
    void* reserved0;
    int (*refresh_devices)(void* handle, uint32_t inDevice, uint32_t outDevice);
    void* reserved1;
    int (*set_parameters)(void* handle, const char* kv);
    char* (*get_parameters)(void* handle, const char* keys); /* null, or a text from malloc */
    int (*process)(void* handle, const algo_io_format_t* format, buffer_t* in, buffer_t* out);
    void* reserved2;
    void* reserved3;
    int (*set_transmit_callback)(algo_transmit_t transmit);   /* after init; a failure fails the chain */
    int (*set_get_param_callback)(algo_get_param_t getParam); /* before init */
    int (*receive)(uint64_t srcUid, void* data, int size);
    /* Offers the chain's next module. By answering 0 this instance takes over running it. */
    int (*register_sub_module)(void* handle, const struct algo_module* sub, const algo_io_format_t* subFormat);
} algo_api_t;
static_assert(sizeof(algo_api_t) == 128 && offsetof(algo_api_t, destroy) == 8 && offsetof(algo_api_t, init) == 16 &&
                  offsetof(algo_api_t, deinit) == 24 && offsetof(algo_api_t, refresh_devices) == 40 &&
                  offsetof(algo_api_t, set_parameters) == 56 && offsetof(algo_api_t, get_parameters) == 64 &&
                  offsetof(algo_api_t, process) == 72 && offsetof(algo_api_t, set_transmit_callback) == 96 &&
                  offsetof(algo_api_t, set_get_param_callback) == 104 && offsetof(algo_api_t, receive) == 112 &&
                  offsetof(algo_api_t, register_sub_module) == 120,
              "algo_api_t");

typedef struct algo_module {
    uint64_t reserved0;
    uint64_t uid; /* the address of messages to this module */
    uint64_t reserved1;
    const algo_api_t* api;
} algo_module_t;
static_assert(sizeof(algo_module_t) == 32 && offsetof(algo_module_t, uid) == 8 && offsetof(algo_module_t, api) == 24,
              "algo_module_t");

#ifdef __cplusplus
}
#endif

#endif
