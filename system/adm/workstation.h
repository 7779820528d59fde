#pragma once

#include "adm/adm.h"

// A workstation detects nothing itself. It passes every call on to an observer, if there is one.
struct AdmObserver {
    void (*enable)();
    void (*disable)(int handle);
    void (*detect)(int handle, const char* point, const AdmFormat* format, const void* data, size_t size);
};

extern "C" void SetAdmObserver(const AdmObserver* observer);
