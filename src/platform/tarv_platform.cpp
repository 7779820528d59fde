#include "platform/tarv_platform.h"

#include <bit>

#include "platform/vesk_platform.h"

namespace tarv {

static_assert(std::endian::native == std::endian::little, "DSP messages are sent as they lie in memory");

std::atomic<TarvPlatform*> TarvPlatform::singleton;

// Of two threads that come at once, one makes its platform in vain.
TarvPlatform* TarvPlatform::CreateInstance() {
    auto made = std::make_unique<VeskPlatform>();
    TarvPlatform* existing = nullptr;
    return singleton.compare_exchange_strong(existing, made.get()) ? made.release() : existing;
}

void TarvPlatform::DestroyInstance() {
    delete singleton.exchange(nullptr);
}

int TarvPlatform::Init(const PlatformInfo* info) {
    platformInfo = info;
    return 0;
}

}  // namespace tarv
