#include "utils/log.h"

#include "utils/property_switch.h"

namespace tarv {
namespace {

constinit PropertySwitch debugProperty(TarvLog::DEBUG_PROPERTY);
std::atomic<long> count;

}  // namespace

std::atomic<bool> TarvLog::debug;

void TarvLog::RefDebug() {
    // Every audio thread comes here every period; storing only a change keeps the cache line shared among them.
    const bool wanted = debugProperty.Read() == PropertySwitch::ON;
    if (GetDebug() != wanted) {
        debug = wanted;
    }
}

long TarvLog::GetCnt() {
    return count++;
}

}  // namespace tarv
