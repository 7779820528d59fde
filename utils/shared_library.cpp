#include "utils/shared_library.h"

#include <dlfcn.h>

namespace tarv {

SharedLibrary::SharedLibrary(const char* name) : handle(dlopen(name, RTLD_NOW)) {}

SharedLibrary SharedLibrary::Containing(const void* address) {
    SharedLibrary library;
    if (Dl_info info{}; dladdr(address, &info) != 0) {
        library.handle.reset(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
    }
    return library;
}

std::string SharedLibrary::LastError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown";
}

void* SharedLibrary::Lookup(const char* symbol) const {
    return IsOpen() ? dlsym(handle.get(), symbol) : nullptr;
}

void SharedLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
}

}  // namespace tarv
