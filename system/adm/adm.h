// The playback data detector, which watches what the library does to the audio. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct AdmFormat {
    uint64_t channels;
    uint64_t rate;
    uint64_t format;
};
static_assert(sizeof(AdmFormat) == 24 && offsetof(AdmFormat, rate) == 8 && offsetof(AdmFormat, format) == 16);

extern "C" {

int EnableADM();
int DisableADMByHandle(int handle);
int ADMDetect(int handle, const char* point, const AdmFormat* format, const void* data, size_t size);
}
