#include "algo/algo_module_file.h"

#include <climits>
#include <cstdlib>

#include "portbase/osal.h"
#include "utils/log.h"
#include "utils/text.h"

namespace tarv {

AlgoModule::AlgoModule(const std::string& name) {
    Load(name);
    TARV_LOGI("AlgoModule: name=%{public}s, refCnts=%{public}d", name, refCnts);
}

AlgoModule::~AlgoModule() {
    if (library.IsOpen()) {
        library.Close();
        TARV_LOGI("AlgoModule: dlclose lib");
    }
}

void AlgoModule::Load(const std::string& name) {
    const std::string path = "/vendor/lib64/soundfx/lib" + name + ".so";
    char resolved[PATH_MAX];
    if (realpath(osal::ResolvePath(path).c_str(), resolved) == nullptr) {
        TARV_LOGE("so path %{public}s is invalid\n", path);
        return;
    }
    library = SharedLibrary(resolved);
    if (!library.IsOpen()) {
        TARV_LOGE("AlgoModule: %{public}s %{public}s", name, SharedLibrary::LastError());
        return;
    }
    TARV_LOGD("AlgoModule: dlopen %{public}s ok", name);
}

const algo_module_t* AlgoModule::GetModule(const std::string& symbol) {
    if (!library.IsOpen()) {
        return nullptr;
    }
    if (const auto cached = modules.find(symbol); cached != modules.end()) {
        return cached->second;
    }
    algo_module_t* module = nullptr;
    if (!library.Find(symbol.c_str(), module)) {
        TARV_LOGE("AlgoModule: dlsym %{public}s failed error is %{public}s", symbol, SharedLibrary::LastError());
        return nullptr;
    }
    TARV_LOGD("AlgoModule: dlsym module %{public}s ok, uid=%{public}llu", symbol, module->uid);
    return modules[symbol] = module;
}

const algo_module_t* AlgoModule::FindReceiver(uint64_t uid) const {
    for (const auto& [symbol, module] : modules) {
        if (module->uid == uid && module->api != nullptr && module->api->receive != nullptr) {
            return module;
        }
    }
    return nullptr;
}

std::string AlgoModule::ToString() const {
    return Join(modules, ",", [](const auto& named) { return named.first + "-" + std::to_string(named.second->uid); });
}

}  // namespace tarv
