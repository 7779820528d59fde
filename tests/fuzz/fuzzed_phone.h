#pragma once

#include <dlfcn.h>

#include <string>

#include "coproc_bridge/workstation.h"
#include "host/hal.h"
#include "host/phone.h"
#include "support/temp_phone.h"

namespace tarv::test {

// The example phone with the library loaded, for the whole of a fuzzer's run.
class FuzzedPhone : public TempPhone {
public:
    FuzzedPhone() {
        DiscardLog();
        example::CopyPhone(TARV_EXAMPLE_PHONE, PathOf("/"));
        example::LoadPlugins();
        SetDspItef(&TOUCHING_DSP);

        // libFuzzer keeps reading the counters of a library that has been unloaded.
        dlopen((example::LibraryDirectory() / "libTarvAudio.so").c_str(), RTLD_NOW);
        for (const auto& algorithm : std::filesystem::directory_iterator(PathOf("/vendor/lib64/soundfx"))) {
            dlopen(algorithm.path().c_str(), RTLD_NOW);
        }
        hal.emplace();
    }

    std::optional<example::Hal> hal;

private:
    // Reads every request and fills every reply, for the sanitizer to check their sizes.
    static int Touch(uint32_t, const void* request, uint32_t size, void* reply, uint32_t replySize) {
        const size_t hash = std::hash<std::string>()(std::string(static_cast<const char*>(request), size));
        std::fill_n(static_cast<char*>(reply), replySize, static_cast<char>(hash % 2));
        return 0;
    }

    static constexpr DspItef TOUCHING_DSP = {Touch, [](uint32_t command, const void* request, uint32_t size) {
                                                 return Touch(command, request, size, nullptr, 0);
                                             }};
};

}  // namespace tarv::test
