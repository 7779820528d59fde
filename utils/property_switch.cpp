#include "utils/property_switch.h"

#include <climits>

#include "portbase/osal.h"

namespace tarv {
namespace {

[[gnu::noinline]] PropertySwitch::State LookUp(const char* key) {
    std::string text;
    osal::GetProperty(key, text);
    if (text == "true") {
        return PropertySwitch::ON;
    }
    return text == "false" ? PropertySwitch::OFF : PropertySwitch::UNSET;
}

}  // namespace

PropertySwitch::State PropertySwitch::Read() {
    // The serial is read first, so a change during the look-up leads to another one.
    const uint64_t serial = osal::GetPropertySerial();
    uint64_t current = known;
    if (current >> CHAR_BIT != serial) {
        current = serial << CHAR_BIT | LookUp(key);
        known = current;
    }
    return static_cast<State>(current & UINT8_MAX);
}

}  // namespace tarv
