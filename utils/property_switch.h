#pragma once

#include <atomic>
#include <cstdint>

namespace tarv {

// A "true" or "false" system property that the audio thread polls. It is looked up again only after some property has
// changed. Any thread.
class PropertySwitch {
public:
    enum State : uint8_t { UNSET, ON, OFF };  // UNSET is also any other text

    constexpr explicit PropertySwitch(const char* key) : key(key) {}

    State Read();

private:
    const char* const key;
    std::atomic<uint64_t> known = 0;  // the State in the low byte, and above it the GetPropertySerial of its reading
};

}  // namespace tarv
