/*
 * Wraps the system calls for one descriptor, passing each path through osal::ResolvePath first.
 * Reads and writes go through Uninterrupted, and ReadAll is a loop over Read.
 */
#include "utils/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "portbase/osal.h"

namespace tarv {
namespace {

// Dumps hold what the microphones heard, so they are not for others to read.
constexpr mode_t NEW_FILE_MODE = S_IRUSR | S_IWUSR | S_IRGRP;
constexpr size_t MAX_WHOLE_FILE = size_t{1} << 20;

// Repeats a call that a signal broke off before it did anything; other errors go to the caller
// with errno intact.
template <typename Call>
ssize_t Uninterrupted(Call call) {
    ssize_t result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

// A failed open leaves -1, which IsOpen reports. The mode takes effect only when a file is
// created.
File::File(std::string_view path, int flags)
    : fd(open(osal::ResolvePath(path).c_str(), flags | O_CLOEXEC, NEW_FILE_MODE)) {}

File File::Create(std::string_view path) {
    return {path, O_WRONLY | O_CREAT | O_TRUNC};
}

bool File::Remove(std::string_view path) {
    return unlink(osal::ResolvePath(path).c_str()) == 0;
}

void File::Close() {
    if (IsOpen()) {
        // Sets -1 as it closes, so a second Close or the destructor does nothing.
        close(std::exchange(fd, -1));
    }
}

ssize_t File::Read(void* data, size_t size) const {
    return Uninterrupted([&] { return read(fd, data, size); });
}

bool File::ReadAll(std::string& content) const {
    content.clear();
    char block[512];
    // With `<=` a file of exactly 1048576 bytes still reaches the read that returns 0.
    while (content.size() <= MAX_WHOLE_FILE) {
        const ssize_t size = Read(block, sizeof block);
        if (size <= 0) {
            return size == 0;
        }
        content.append(block, size);
    }
    errno = EFBIG;
    return false;
}

bool File::WriteAll(const void* data, size_t size) const {
    // A write may take only a part: if 4 of 10 bytes went out, the next starts at 4 with 6 left.
    for (size_t done = 0; done < size;) {
        const ssize_t written =
            Uninterrupted([&] { return write(fd, static_cast<const char*>(data) + done, size - done); });
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace tarv
