#include "stream/stream_dump.h"

#include <cerrno>
#include <cstring>

#include "platform/hifi_log_dump.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr size_t MAX_DIRECTORIES = 50;

}  // namespace

std::once_flag StreamDump::initFlag;
std::mutex StreamDump::dumpListLock;
std::deque<std::string> StreamDump::dumpList;

DumpFile::DumpFile(std::string_view key, const std::string& dirName, bool /*binary*/, std::string_view suffix)
    : path(DUMP_DIRECTORY + dirName + std::string(key) + "-" + MiscHelps::GetStrTime() + std::string(suffix)),
      file(File::Create(path)) {
    if (!file.IsOpen()) {
        TARV_LOGE("open %{public}s fail, errno:%{public}s", path, std::strerror(errno));
    }
    TARV_LOGI("DumpFile open name is %{public}s", path);
}

DumpFile::~DumpFile() {
    if (file.IsOpen()) {
        TARV_LOGI("DumpFile close name is %{public}s", path);
    }
}

void DumpFile::Write(const void* data, size_t len) {
    if (!file.IsOpen()) {
        return;
    }
    if (!file.WriteAll(data, len)) {
        TARV_LOGE("write %{public}s fail, errno:%{public}s", path, std::strerror(errno));
        file.Close();
        return;
    }
    total += len;
}

void DumpFile::Delete() {
    file.Close();
    if (!File::Remove(path)) {
        TARV_LOGE("remove %{public}s fail, errno:%{public}s", path, std::strerror(errno));
    }
    TARV_LOGI("DumpFile delete name is %{public}s, write total=%{public}lu", path, total);
}

void StreamDump::Start(int handle, const std::string& dir) {
    std::call_once(initFlag, InitDumpList);
    const std::lock_guard guard(lock);
    const std::string name = "pcm_" + dir + "_" + std::to_string(handle) + "_" + MiscHelps::GetStrTime() + "/";
    const std::string path = DUMP_DIRECTORY + name;
    if (!MiscHelps::CreateDir(path)) {
        TARV_LOGE("create dir %{public}s failed", path);
        return;
    }
    RecordDumpFile(path);
    dirName = name;
    started = true;
    files.clear();
    TARV_LOGI("dump start");
}

void StreamDump::Stop(bool deleteFiles) {
    const std::lock_guard guard(lock);
    started = false;
    if (files.empty()) {
        return;
    }
    files.clear();
    if (deleteFiles) {
        const std::string path = DUMP_DIRECTORY + dirName;
        DelDumpFile(path);
        MiscHelps::DeleteDir(path);
    }
    TARV_LOGI("dump stop");
}

void StreamDump::Dump(std::string_view key, const void* data, size_t len, bool binary, std::string_view suffix) {
    const std::lock_guard guard(lock);
    if (!started || data == nullptr || key.empty()) {
        return;
    }
    auto found = files.find(key);
    if (found == files.end()) {
        found = files.emplace(key, std::make_unique<DumpFile>(key, dirName, binary, suffix)).first;
    }
    found->second->Write(data, len);
}

// Leaves room for the directory that is about to be made.
void StreamDump::InitDumpList() {
    const std::vector<std::string> existing = MiscHelps::GetSubDir(DUMP_DIRECTORY, "pcm");
    const std::lock_guard guard(dumpListLock);
    for (dumpList.assign(existing.begin(), existing.end()); dumpList.size() >= MAX_DIRECTORIES; dumpList.pop_front()) {
        MiscHelps::DeleteDir(dumpList.front());
    }
}

void StreamDump::RecordDumpFile(const std::string& path) {
    const std::lock_guard guard(dumpListLock);
    if (dumpList.size() >= MAX_DIRECTORIES) {
        TARV_LOGI("delete front %{public}s", dumpList.front());
        MiscHelps::DeleteDir(dumpList.front());
        dumpList.pop_front();
    }
    dumpList.push_back(path);
}

void StreamDump::DelDumpFile(const std::string& path) {
    const std::lock_guard guard(dumpListLock);
    std::erase(dumpList, path);
}

}  // namespace tarv
