#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "algo/algo.h"
#include "stream/stream_dump.h"
#include "utils/rw_lock.h"

namespace tarv {

// The steps of one stream's software chain, with the two buffers between which they pass a period. A build that fails
// leaves the chain empty, and an empty chain leaves the audio alone. One Process at a time; the rest on any thread.
class AlgoChain {
public:
    struct Info {
        int stream = -1;
        int uid = NO_CHAIN;
        std::string scene;
        AlgoFormat format;  // the stream's
        audio_devices_t inDevice = AUDIO_DEVICE_NONE;
        audio_devices_t outDevice = AUDIO_DEVICE_NONE;
    };

    explicit AlgoChain(const Info& info);
    AlgoChain(const AlgoChain&) = delete;
    AlgoChain& operator=(const AlgoChain&) = delete;
    ~AlgoChain();

    // The result overwrites the start of the first raw buffer.
    void Process(RawBufs raws, StreamDump& dump);

    std::string GetParameters(const StrParams& params) const;
    void SetParameters(const StrParams& params) const;
    void RefDevices(audio_devices_t in, audio_devices_t out);

    std::string GetDesc() const;
    std::string DumpInfo() const;
    const std::string& GetScene() const { return scene; }
    int GetUid() const { return uid; }
    bool IsEmpty() const { return steps.empty(); }

private:
    struct OutPort {
        std::string dumpKey;
        size_t bytes;
    };

    struct Step {
        std::unique_ptr<Algo> algo;
        std::vector<OutPort> outPorts;
    };

    int CreateAlgos(const AlgoFormat& format);
    int CheckPortSizes(const Algo& algo) const;
    int CreateAlgoBuffer();
    void DestroyAlgos();
    int GetMaxPortNum() const;
    int GetMaxPortBufSize(int port) const;
    std::vector<int> GetPortBufSize() const;
    std::vector<OutPort> GetOutPorts(const Algo& algo) const;
    std::string GetAlgoDumpTag(const Algo& algo) const;  // before the step joins `steps`
    static void DumpAlgoBuffer(StreamDump& dump, const Step& step, const buffer_t& ports);
    // `block`: the bytes from one port's place to the next, 0 for one port after the other.
    void CopyBackToRaw(const Step& step, const buffer_t& ports, const RawBuf& raw, size_t block);
    bool EndsWithTheSpreadChannels() const;

    const int stream;
    const int uid;
    const std::string scene;
    const bool playback;
    std::mutex devicesLock;  // guards the next two, and keeps their changes in order on their way to the steps
    audio_devices_t inDevice;
    audio_devices_t outDevice;
    std::vector<Step> steps;  // without the sub-modules, which belong to the step that took them over
    AlgoBuffer first;
    AlgoBuffer second;
    bool putBack = false;  // the first step puts the result back, channel by channel
    bool reportedOverflow = false;
};

// A stream's holder of its chain. Any thread: replacing the chain waits for everything that uses it.
class AlgoChainWrap {
public:
    // 0 or -1. The empty chain of a failed build is held too, so that the build is not tried again every period.
    int Create(const AlgoChain::Info& info);
    void Reset();

    // These two take no lock.
    int GetUid() const { return uid; }
    bool IsNull() const { return uid == NO_CHAIN; }

    void Process(RawBufs raws, StreamDump& dump) const;
    std::string GetParameters(const StrParams& params) const;
    void SetParameters(const StrParams& params) const;
    void RefDevices(audio_devices_t in, audio_devices_t out) const;
    std::string GetDesc() const;
    std::string GetScene() const;
    std::string DumpInfo() const;

private:
    // Calls `use` with the chain and gives its answer. Without a chain, the answer is empty.
    template <typename Use>
    auto WithChain(Use use) const {
        const std::shared_lock guard(lock);
        return chain != nullptr ? use(*chain) : decltype(use(*chain))();
    }

    mutable RwLock lock;  // guards chain
    std::unique_ptr<AlgoChain> chain;
    std::atomic<int> uid = NO_CHAIN;
};

}  // namespace tarv
