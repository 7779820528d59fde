/*
 * Wraps system calls so that a regular file can take the place of a kernel node. WriteNode and
 * IoctlNode first ask what the descriptor is: a plain file records the data or the request, and
 * anything else gets the real call.
 */
#include "portbase/osal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "portbase/workstation.h"

namespace osal {
namespace {

bool IsPlainFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

uint32_t GetTid() {
    // 0 marks a thread that has not asked yet, as no thread has that id.
    static thread_local uint32_t tid = 0;
    if (tid == 0) {
        tid = static_cast<uint32_t>(syscall(SYS_gettid));
    }
    return tid;
}

std::string ResolvePath(std::string_view path) {
    const char* root = std::getenv("TARV_ROOT");
    if (root == nullptr || *root == '\0') {
        return std::string(path);
    }
    // With the root "/r", both "/etc/x" and "etc/x" become "/r/etc/x".
    return std::string(root).append(path.starts_with('/') ? "" : "/").append(path);
}

ssize_t WriteNode(int fd, const void* data, size_t size) {
    // Empties and rewinds the file, so that it holds the latest value alone.
    if (IsPlainFile(fd) && (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)) {
        return -1;
    }
    return write(fd, data, size);
}

int IoctlNode(int fd, uint32_t request, void* argument) {
    if (!IsPlainFile(fd)) {
        return ioctl(fd, request, argument);
    }
    // The request number encodes the size, so `argument` must hold at least that many bytes.
    const std::string line = RequestLine(request, argument, _IOC_SIZE(request));
    return lseek(fd, 0, SEEK_END) < 0 || write(fd, line.data(), line.size()) < 0 ? -1 : 0;
}

std::string RequestLine(uint32_t request, const void* data, size_t size) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    char head[sizeof "ffffffff "];
    std::snprintf(head, sizeof head, "%08x ", request);
    std::string line = head;
    for (const uint8_t byte : std::span(static_cast<const uint8_t*>(data), size)) {
        line += DIGITS[byte / DIGITS.size()];
        line += DIGITS[byte % DIGITS.size()];
    }
    return line + '\n';
}

}  // namespace osal
