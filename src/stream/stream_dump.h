#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "stream/raw_buf.h"
#include "utils/file.h"

namespace tarv {

// One file of a dump. After a failure, which is logged once, it takes no more.
class DumpFile {
public:
    // Text and binary files are written alike.
    DumpFile(std::string_view key, const std::string& dirName, bool binary, std::string_view suffix);
    ~DumpFile();

    void Write(const void* data, size_t len);
    void Delete();

private:
    const std::string path;
    File file;
    uint64_t total = 0;
};

// One stream's dump directory, with a file for each key. At most 50 such directories stay on disk. Any thread.
class StreamDump {
public:
    ~StreamDump() { Stop(false); }

    // Makes a new directory. `dir` is the stream's direction.
    void Start(int handle, const std::string& dir);
    void Stop(bool deleteFiles);

    bool IsStarted() const { return started.load(std::memory_order_relaxed); }

    // Appends to the key's file, which its first dump makes. Nothing while the dump is not started.
    void Dump(std::string_view key, const void* data, size_t len, bool binary, std::string_view suffix);

    void DumpAudio(std::string_view key, RawBuf audio) {
        if (IsStarted()) [[unlikely]] {
            Dump(key, audio.data, audio.size, true, ".pcm");
        }
    }

    void DumpText(std::string_view key, std::string_view text, std::string_view suffix) {
        Dump(key, text.data(), text.size(), false, suffix);
    }

private:
    static void InitDumpList();
    static void RecordDumpFile(const std::string& path);
    static void DelDumpFile(const std::string& path);

    static std::once_flag initFlag;
    static std::mutex dumpListLock;           // guards dumpList; taken inside a dump's own lock
    static std::deque<std::string> dumpList;  // oldest first

    std::mutex lock;  // guards the rest
    std::string dirName;
    std::map<std::string, std::unique_ptr<DumpFile>, std::less<>> files;
    std::atomic<bool> started = false;
};

}  // namespace tarv
