#pragma once

#include "adm/workstation.h"
#include "stream/stream_rig.h"

namespace tarv::test {

// Puts the playback data detector's calls in the journal as "adm.<call> <arguments>"; a period is noted with its
// format, its size and its first 16-bit sample.
inline void WatchAdm() {
    static constexpr AdmObserver OBSERVER = {
        [] { Note("adm.enable"); },
        [](int handle) { Note("adm.disable", handle); },
        [](int handle, const char* point, const AdmFormat* format, const void* data, size_t size) {
            Note("adm.detect", handle, point, format->channels, format->rate, format->format, size,
                 *static_cast<const int16_t*>(data));
        },
    };
    SetAdmObserver(&OBSERVER);
}

}  // namespace tarv::test
