/*
 * Passes each detector call on to the observer that is set, and answers 0 with or without one.
 */
#include "adm/adm.h"

#include <atomic>

#include "adm/workstation.h"

namespace {

std::atomic<const AdmObserver*> currentObserver;

template <typename Entry, typename... Args>
int Forward(Entry AdmObserver::*entry, Args... args) {
    // Loaded once, so that the test and the call use the same observer even if another thread
    // replaces it in between.
    if (const AdmObserver* observer = currentObserver) {
        (observer->*entry)(args...);
    }
    return 0;
}

}  // namespace

int EnableADM() {
    return Forward(&AdmObserver::enable);
}

int DisableADMByHandle(int handle) {
    return Forward(&AdmObserver::disable, handle);
}

int ADMDetect(int handle, const char* point, const AdmFormat* format, const void* data, size_t size) {
    return Forward(&AdmObserver::detect, handle, point, format, data, size);
}

void SetAdmObserver(const AdmObserver* observer) {
    currentObserver = observer;
}
