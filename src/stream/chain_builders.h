#pragma once

#include <functional>
#include <list>
#include <mutex>

#include "utils/named_thread.h"
#include "utils/shared_library.h"

namespace tarv {

// The threads that build capture chains ahead of the first period, one for each open. Any thread, with no pool locked.
//
// A build needs the loader's lock, and dlclose holds that lock while the library's destructors run, so waiting for a
// build there would never end. Until its thread has been joined, each build therefore holds a reference to the library:
// an unload without a shutdown is then put off until the process exits.
class ChainBuilders {
public:
    // A thread that cannot be started is logged; the first period then builds the chain itself.
    void Start(int handle, std::function<void()> build);

    // Waits for the builds of one handle, or of TARV_ALL_STREAMS.
    void Wait(int handle);

    // For the unload: the builds forget their references to the library, so that joining them calls no dlclose.
    void AbandonLibrary();

private:
    struct Build {
        int handle = 0;
        SharedLibrary self;
        NamedThread thread;
    };

    void Reap(const std::function<bool(const Build&)>& isDue);

    std::mutex lock;  // guards builds; never held while one is waited for
    std::list<Build> builds;
};

}  // namespace tarv
