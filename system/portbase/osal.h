// The operating-system abstraction. Any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace osal {

// Makes a system call only the first time that a thread asks.
uint32_t GetTid();

// What to hand to the C library for one of the phone's paths. Every file, node and algorithm library goes through it.
std::string ResolvePath(std::string_view path);

// write(2) and ioctl(2) on a kernel node.
ssize_t WriteNode(int fd, const void* data, size_t size);
int IoctlNode(int fd, uint32_t request, void* argument);

// System properties. Reading makes no system call, and allocates only if `value` has to grow.
bool GetProperty(std::string_view key, std::string& value);
void SetProperty(std::string_view key, std::string_view value);

// Differs after every change of a property, and is never 0.
uint64_t GetPropertySerial();

}  // namespace osal
