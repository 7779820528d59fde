#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tarv {

// Owns one open file of the phone. Unbuffered, so what was written survives a crash. After a failure errno says why.
class File {
public:
    // `flags` are those of open(2).
    File(std::string_view path, int flags);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    // A new, empty file to write.
    static File Create(std::string_view path);

    static bool Remove(std::string_view path);

    bool IsOpen() const { return fd >= 0; }
    int Descriptor() const { return fd; }
    void Close();

    // The bytes read: 0 at the end, negative on failure.
    ssize_t Read(void* data, size_t size) const;

    // Fails for a file of more than a mebibyte, which no node or record is.
    bool ReadAll(std::string& content) const;

    bool WriteAll(const void* data, size_t size) const;

private:
    int fd;
};

}  // namespace tarv
