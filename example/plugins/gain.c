/* An algorithm library with one module: a gain for 16-bit audio, planar or interleaved. The parameter "gain_percent"
 * (0 to 800) sets it, and asks for it. */
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarv/algo_module.h"

#define GAIN_KEY "gain_percent"

enum { UNITY = 100, MAX_GAIN = 800, TEXT_SIZE = 16, MS_PER_SECOND = 1000 };

typedef struct Gain {
    atomic_int percent; /* parameters arrive while periods run */
} Gain;

/* Every instance is handed the same callback, on whichever thread builds its chain. */
static _Atomic(algo_get_param_t) getParam;

/* What follows the key in a text such as "a=1;gain_percent=50", or null. */
static const char* AfterKey(const char* kv) {
    const size_t length = strlen(GAIN_KEY);
    for (const char* at = kv; (at = strstr(at, GAIN_KEY)) != NULL; at += length) {
        if ((at == kv || at[-1] == ';') && strchr("=;", at[length]) != NULL) {
            return at + length;
        }
    }
    return NULL;
}

static int SetPercent(Gain* gain, const char* text) {
    char* end = NULL;
    const long percent = strtol(text, &end, 10);
    if (end == text || (*end != '\0' && *end != ';') || percent < 0 || percent > MAX_GAIN) {
        return -1;
    }
    gain->percent = (int)percent;
    return 0;
}

static int Create(void** handle) {
    Gain* gain = malloc(sizeof *gain);
    if (gain == NULL) {
        return -1;
    }
    atomic_init(&gain->percent, UNITY);
    *handle = gain;
    return 0;
}

static int Destroy(void* handle) {
    free(handle);
    return 0;
}

static int SetGetParamCallback(algo_get_param_t callback) {
    getParam = callback;
    return 0;
}

/* Refuse here what Process cannot do: the chain then leaves the audio alone. */
static int Init(void* handle, const algo_io_format_t* format, uint32_t inDevice, uint32_t outDevice, uint32_t sceneNo,
                void* reserved) {
    if (format->inPortNum != format->outPortNum ||
        memcmp(format->inPorts, format->outPorts, sizeof format->inPorts) != 0) {
        return -1;
    }
    for (int port = 0; port < format->inPortNum; ++port) {
        if (format->inPorts[port].bitWidth != 16) {
            return -1;
        }
    }
    /* The host may have set the gain before this stream existed. */
    char text[TEXT_SIZE];
    if (getParam(GAIN_KEY, text, sizeof text) == 0) {
        SetPercent(handle, text);
    }
    return 0;
}

static int SetParameters(void* handle, const char* kv) {
    const char* rest = AfterKey(kv);
    if (rest == NULL) {
        return 0;
    }
    return *rest == '=' ? SetPercent(handle, rest + 1) : -1;
}

static char* GetParameters(void* handle, const char* keys) {
    const Gain* gain = handle;
    char* answer = AfterKey(keys) != NULL ? malloc(TEXT_SIZE) : NULL;
    if (answer != NULL) {
        snprintf(answer, TEXT_SIZE, "%d", gain->percent);
    }
    return answer;
}

/* The format says how long a period is; a port may be larger. */
static int Process(void* handle, const algo_io_format_t* format, buffer_t* in, buffer_t* out) {
    const int percent = ((const Gain*)handle)->percent;
    for (int port = 0; port < format->inPortNum; ++port) {
        const algo_port_format_t* layout = &format->inPorts[port];
        const size_t samples = (size_t)layout->rate * layout->frameMs * layout->channels / MS_PER_SECOND;
        const int16_t* from = in->data[port];
        int16_t* to = out->data[port];
        for (size_t i = 0; i < samples; ++i) {
            const int scaled = from[i] * percent / UNITY;
            to[i] = (int16_t)(scaled > INT16_MAX ? INT16_MAX : (scaled < INT16_MIN ? INT16_MIN : scaled));
        }
    }
    return 0;
}

static const algo_api_t API = {
    .create = Create,
    .destroy = Destroy,
    .init = Init,
    .set_parameters = SetParameters,
    .get_parameters = GetParameters,
    .process = Process,
    .set_get_param_callback = SetGetParamCallback,
};

const algo_module_t gain_module = {.uid = 0x6761696E, .api = &API};
