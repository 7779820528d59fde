#pragma once

#include <memory>
#include <mutex>

#include "stream/tarv_stream_config.h"

namespace tarv {

// Passes one playback stream's periods through the pop-noise plug-in, which all streams share. Any thread. Without the
// plug-in, or for a kind of stream that it does not serve, the audio stays as it is.
class AlgoPopElim {
public:
    explicit AlgoPopElim(const TarvStreamConfig& config);
    AlgoPopElim(const AlgoPopElim&) = delete;
    AlgoPopElim& operator=(const AlgoPopElim&) = delete;
    ~AlgoPopElim();

    // In place, and only a whole period.
    void Process(void* data, size_t size);

    // Lets the plug-in unload once no eliminator uses it. Otherwise it stays loaded between streams.
    void DestroyModule() const;

private:
    struct PopElimModule;

    std::shared_ptr<PopElimModule> CreateModule() const;
    void OpenDevice(const TarvStreamConfig& config);
    void CloseDevice();

    static std::mutex moduleLock;  // guards sharedModule and its count of users
    static std::shared_ptr<PopElimModule> sharedModule;

    std::shared_ptr<PopElimModule> module;
    const int handle;
    std::mutex lock;  // one call of the plug-in at a time for `device`
    void* device = nullptr;
    size_t periodBytes = 0;
};

}  // namespace tarv
