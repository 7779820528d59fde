/* An algorithm library with one module: SpeexDSP's echo canceller, for an interleaved 16-bit capture chain. It takes
 * the microphones on port 0 and the reference on port 1, and gives the cleaned microphones on port 0. */
#include <speex/speex_echo.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdlib.h>

#include "tarv/algo_module.h"

enum { TAIL_MS = 50, MS_PER_SECOND = 1000 };

typedef struct Aec {
    SpeexEchoState* state;
    atomic_bool routeChanged; /* set beside the periods, so only Process touches the filter */
} Aec;

static bool SamePeriod(const algo_port_format_t* a, const algo_port_format_t* b) {
    return a->rate == b->rate && a->frameMs == b->frameMs && a->bitWidth == b->bitWidth;
}

static int Create(void** handle) {
    *handle = calloc(1, sizeof(Aec));
    return *handle != NULL ? 0 : -1;
}

static int Destroy(void* handle) {
    free(handle);
    return 0;
}

static int Init(void* handle, const algo_io_format_t* format, uint32_t inDevice, uint32_t outDevice, uint32_t sceneNo,
                void* reserved) {
    Aec* aec = handle;
    const algo_port_format_t* mic = &format->inPorts[ALGO_PORT_MAIN];
    const algo_port_format_t* reference = &format->inPorts[ALGO_PORT_EC];
    const algo_port_format_t* cleaned = &format->outPorts[ALGO_PORT_MAIN];
    const int frames = (int)((int64_t)mic->rate * mic->frameMs / MS_PER_SECOND);
    if (!format->inInterlaced || format->inPortNum != 2 || format->outPortNum != 1 || mic->bitWidth != 16 ||
        frames <= 0 || !SamePeriod(mic, reference) || !SamePeriod(mic, cleaned) || cleaned->channels != mic->channels) {
        return -1;
    }
    int rate = (int)mic->rate;
    aec->state = speex_echo_state_init_mc(frames, rate / MS_PER_SECOND * TAIL_MS, mic->channels, reference->channels);
    return aec->state != NULL ? speex_echo_ctl(aec->state, SPEEX_ECHO_SET_SAMPLING_RATE, &rate) : -1;
}

static int Deinit(void* handle) {
    speex_echo_state_destroy(((Aec*)handle)->state);
    return 0;
}

/* Another device means another echo path, which is learnt faster from nothing than from the old one. */
static int RefreshDevices(void* handle, uint32_t inDevice, uint32_t outDevice) {
    ((Aec*)handle)->routeChanged = true;
    return 0;
}

static int Process(void* handle, const algo_io_format_t* format, buffer_t* in, buffer_t* out) {
    Aec* aec = handle;
    if (atomic_exchange(&aec->routeChanged, false)) {
        speex_echo_state_reset(aec->state);
    }
    speex_echo_cancellation(aec->state, in->data[ALGO_PORT_MAIN], in->data[ALGO_PORT_EC], out->data[ALGO_PORT_MAIN]);
    return 0;
}

static const algo_api_t API = {
    .create = Create,
    .destroy = Destroy,
    .init = Init,
    .deinit = Deinit,
    .refresh_devices = RefreshDevices,
    .process = Process,
};

const algo_module_t aec_module = {.uid = 0x616563, .api = &API};
