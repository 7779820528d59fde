// Kernel nodes: the device tree, sysfs, procfs and devices. A node is never created.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>

#include "utils/file.h"
#include "utils/text.h"

namespace tarv {

class Knode {
public:
    bool IsOpen() const { return file.IsOpen(); }

protected:
    Knode(std::string_view path, int flags) : path(path), file(path, flags) {}

    // Logs a failure to open the node. Writers and ioctls call it; readers have their own defaults and messages.
    void ReportIfClosed() const;

    const std::string path;
    const File file;
};

class KnodeReader : public Knode {
public:
    enum Base : int { DEC = 0, HEX = 1, OCT = 2 };

    explicit KnodeReader(std::string_view path);

    // The text without its trailing zero byte and line end. 0, or -1 with `text` left alone.
    int ReadRawStr(std::string& text) const;

    // The same, with a text of the caller's in place of the failure.
    std::string ReadOr(std::string_view fallback) const;

    // The number that the text starts with, 0 when it starts with none. An unreadable node, or a number that does not
    // fit, gives `def` and -1.
    template <std::same_as<int> T>
    int ReadStr2T(T& out, const T& def, int base) const {
        std::string text;
        T value = 0;
        const int radix = base == HEX ? HEXADECIMAL : (base == OCT ? OCTAL : DECIMAL);
        const bool ok =
            ReadRawStr(text) == 0 && ParseLeadingNumber(text, value, radix) != std::errc::result_out_of_range;
        out = ok ? value : def;
        return ok ? 0 : -1;
    }
};

class KnodeWriter : public Knode {
public:
    explicit KnodeWriter(std::string_view path);

    // One write of a text's characters, or of a whole character array with its terminator. 0 or -1.
    template <typename Characters>
    int Write(const Characters& characters) const {
        return WriteBytes(std::span<const char>(characters));
    }

private:
    int WriteBytes(std::span<const char> bytes) const;
};

class KnodeIoctl : public Knode {
public:
    explicit KnodeIoctl(std::string_view path);

    // The driver's result; negative on failure.
    int Ioctl(uint32_t cmd, void* arg) const;
};

// Whether `name` can only mean an entry directly inside a directory.
constexpr bool IsPlainName(std::string_view name) {
    return name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace tarv
