#pragma once

#include "stream/pooled_stream.h"

namespace tarv {

// A capture stream. The static operations take the locks that they need, on any thread; the queries for devices, flags
// and source never wait for a period.
class TarvStreamIn : public PooledStream<TarvStreamIn> {
public:
    static TarvStreamPool<TarvStreamIn> pool;

    // Opens the stream from these values, without reading a record of the HAL's. The channel mask given here is the one
    // that its client asked for.
    static void EarlyOpen(const TarvStreamConfig& config, audio_source_t source, audio_devices_t device);

    // Builds the chain on a thread of its own, so that the first period need not wait for libraries to load.
    static void Open(int handle, const SceneInfo& info);

    static void Start(int handle);
    static void Stop(int handle);
    static void Close(int handle);

    // TARV_ALL_STREAMS updates every running stream.
    static void Update(int handle);

    // One period, in place. A stream that stood by is moved to the running ones, without the work of Start.
    static void Read(int handle, RawBufs bufs, const SceneInfo& info);
    static void Read(int handle, void* data, size_t size, const SceneInfo& info);

    // Waits for the chain builds, then destroys every stream.
    static void Clear();

    // Waits for the chain builds at unload, when the library must no longer drop a reference to itself.
    static void AwaitBuildsAtUnload();

    static audio_devices_t GetAudioDevice();

    // For TARV_ALL_STREAMS, the flags or the source of the first running stream in which they are set.
    static audio_input_flags_t GetFlag(int handle = TARV_ALL_STREAMS);
    static audio_source_t GetSource(int handle = TARV_ALL_STREAMS);

    static std::string GetPropValue(int handle, const std::string& key);
    static std::string GetParameters(const StrParams& params);
    static void SetParameters(const StrParams& params);
    static void RefChainDevices();

    explicit TarvStreamIn(int handle) : PooledStream(handle, DIR_IN) {}

    // These need no lock of the stream's.
    audio_source_t Source() const { return source; }
    void SetSource(audio_source_t newSource) { source = newSource; }
    std::string GetPropValue(const std::string& key) override;

    using TarvStream::Process;
    void Process(RawBufs bufs, const SceneInfo& info, audio_devices_t otherDevice) override;
    std::string ToString() const override;
    void Print(const char* prefix) const override;

private:
    static void OpenAlgoChain(int handle, const SceneInfo& info);
    static void RefAllChainDevices();

    void Refill(const char* occasion);
    void BufferConvertByChannelMask(void* data, size_t size);

    std::atomic<audio_source_t> source = AUDIO_SOURCE_UNKNOWN;
    audio_channel_mask_t requestedMask = 0;
    std::atomic<int64_t> firstProcessTimeUs = 0;  // since the last stop
};

}  // namespace tarv
