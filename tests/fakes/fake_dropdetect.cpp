// A pop-noise plug-in that negates 16-bit samples, and whose calls go to the journal as "pop.<entry> <arguments>". A
// result other than 0 makes an open or a period answer null. The incomplete one cannot process.
#include <algorithm>
#include <functional>

#include "support/journal.h"
#include "tarv/pop_elim.h"

using namespace tarv::test;
using Period = std::vector<int16_t>;

void pop_version_type_check() {
    Called("pop.version_check");
}

void* pop_device_open(const pop_open_record* record) {
    const int result =
        Called("pop.open", record->channels, record->sampleBytes, record->periodBytes, record->pcmType, record->format);
    return result == 0 ? new Period(record->periodBytes / sizeof(int16_t)) : nullptr;
}

void pop_device_close(void* device) {
    Called("pop.close");
    delete static_cast<Period*>(device);
}

#ifndef INCOMPLETE

const void* pop_device_process(void* device, void* data, int64_t size) {
    if (Called("pop.process", size) != 0) {
        return nullptr;
    }
    Period& processed = *static_cast<Period*>(device);
    const auto* samples = static_cast<const int16_t*>(data);
    std::transform(samples, samples + processed.size(), processed.begin(), std::negate<int16_t>());
    return processed.data();
}

#endif
