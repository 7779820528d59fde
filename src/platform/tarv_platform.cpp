#include "platform/tarv_platform.h"

#include <bit>

#include "platform/vesk_platform.h"

namespace tarv {

static_assert(std::endian::native == std::endian::little, "DSP messages are sent as they lie in memory");

std::atomic<TarvPlatform*> TarvPlatform::singleton;

TarvPlatform* TarvPlatform::Instance() {
    TarvPlatform* platform = singleton;
    if (platform == nullptr) [[unlikely]] {
        auto made = std::make_unique<VeskPlatform>();
        if (singleton.compare_exchange_strong(platform, made.get())) {
            platform = made.release();
        }
    }
    return platform;
}

void TarvPlatform::DestroyInstance() {
    delete singleton.exchange(nullptr);
}

int TarvPlatform::Init(const PlatformInfo* info) {
    platformInfo = info;
    return 0;
}

}  // namespace tarv
