#pragma once

#include <cstdint>
#include <string>

namespace osal {

// A line such as "c00c4170 0edf0100\n": how a plain file records a request to a driver, and its bytes.
std::string RequestLine(uint32_t request, const void* data, size_t size);

}  // namespace osal
