#pragma once

#include <map>
#include <string>

#include "tarv/algo_module.h"
#include "utils/shared_library.h"

namespace tarv {

// One algorithm library, and how many steps use it. One that failed to load has no modules. Guarded by
// AlgoLib::libsMutex.
class AlgoModule {
public:
    explicit AlgoModule(const std::string& name);
    AlgoModule(const AlgoModule&) = delete;
    AlgoModule& operator=(const AlgoModule&) = delete;
    ~AlgoModule();

    // Null when the library does not export it.
    const algo_module_t* GetModule(const std::string& symbol);

    // Among the modules that have been looked up, the first with that uid that takes messages.
    const algo_module_t* FindReceiver(uint64_t uid) const;

    void IncrRefCnts() { ++refCnts; }
    void DecrRefCnts() { refCnts = refCnts > 0 ? refCnts - 1 : 0; }
    int GetRefCnts() const { return refCnts; }

    std::string ToString() const;

private:
    void Load(const std::string& name);

    SharedLibrary library;
    std::map<std::string, const algo_module_t*> modules;  // by symbol
    int refCnts = 1;
};

}  // namespace tarv
