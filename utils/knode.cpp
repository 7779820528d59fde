#include "utils/knode.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "portbase/osal.h"
#include "utils/log.h"

namespace tarv {

void Knode::ReportIfClosed() const {
    if (!IsOpen()) {
        TARV_LOGE("open node %{public}s fail: %{public}s", path, std::strerror(errno));
    }
}

KnodeReader::KnodeReader(std::string_view path) : Knode(path, O_RDONLY) {}

int KnodeReader::ReadRawStr(std::string& text) const {
    std::string content;
    if (!IsOpen() || !file.ReadAll(content)) {
        return -1;
    }
    while (content.ends_with('\0') || content.ends_with('\n') || content.ends_with('\r')) {
        content.pop_back();
    }
    text = std::move(content);
    return 0;
}

std::string KnodeReader::ReadOr(std::string_view fallback) const {
    std::string text(fallback);
    ReadRawStr(text);
    return text;
}

KnodeWriter::KnodeWriter(std::string_view path) : Knode(path, O_WRONLY) {
    ReportIfClosed();
}

int KnodeWriter::WriteBytes(std::span<const char> bytes) const {
    if (!IsOpen()) {
        return -1;
    }
    const ssize_t written = osal::WriteNode(file.Descriptor(), bytes.data(), bytes.size());
    if (std::cmp_not_equal(written, bytes.size())) {
        TARV_LOGE("write file %s len %d failed, error is %s", path, static_cast<int>(written), std::strerror(errno));
        return -1;
    }
    return 0;
}

KnodeIoctl::KnodeIoctl(std::string_view path) : Knode(path, O_RDWR) {
    ReportIfClosed();
}

int KnodeIoctl::Ioctl(uint32_t cmd, void* arg) const {
    if (!IsOpen()) {
        return -1;
    }
    const int result = osal::IoctlNode(file.Descriptor(), cmd, arg);
    if (result < 0) {
        TARV_LOGE("ioctl 0x%{public}x on %{public}s fail: %{public}s", cmd, path, std::strerror(errno));
    }
    return result;
}

}  // namespace tarv
