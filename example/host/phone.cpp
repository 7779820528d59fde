#include "host/phone.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace tarv::example {

namespace fs = std::filesystem;

fs::path LibraryDirectory() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib";
}

// Links are followed and the copies made writable, so that what the library writes stays in the copy.
void CopyPhone(const fs::path& tree, const fs::path& root) {
    fs::create_directories(root);
    for (const auto& entry : fs::recursive_directory_iterator(tree, fs::directory_options::follow_directory_symlink)) {
        const fs::path copy = root / entry.path().lexically_relative(tree);
        if (entry.is_directory()) {
            fs::create_directory(copy);
        } else {
            fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
            fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    const fs::path algorithms = root / "vendor/lib64/soundfx";
    fs::create_directories(algorithms);
    fs::copy(LibraryDirectory() / "soundfx", algorithms, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// Once an example is loaded by its path, its soname answers the bare name that the library asks for.
void LoadPlugins() {
    for (const std::string name : {"libampkit.so", "libdropdetect.so", "libTarvAsd.so", "libechorange.so"}) {
        if (dlopen(name.c_str(), RTLD_NOW) != nullptr) {
            continue;
        }
        // The example must not hide a plug-in that was found but does not load. Its error names another file.
        if (const std::string error = dlerror(); !error.starts_with(name + ": cannot open")) {
            throw std::runtime_error(("cannot load " + name).append(": ").append(error));
        }
        if (dlopen((LibraryDirectory() / "plugins" / name).c_str(), RTLD_NOW) == nullptr) {
            throw std::runtime_error(dlerror());
        }
    }
}

}  // namespace tarv::example
