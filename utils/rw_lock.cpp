#include "utils/rw_lock.h"

namespace tarv {

// A reader that only collided with another reader must not sleep.
void RwLock::RetryShared() {
    for (uint32_t seen = state; (seen & WRITER) == 0;) {
        if (state.compare_exchange_weak(seen, seen + 1)) {
            return;
        }
    }
    const std::lock_guard queue(turnstile);
    ++state;
}

}  // namespace tarv
