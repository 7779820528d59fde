#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "algo/algo_chain.h"
#include "stream/stream_trace.h"

namespace tarv {

// What a playback and a capture stream share: the format, the software and DSP chains, the dump and the trace.
//
// A stream is reached through its pool, under the pool's lock. A period holds the stream's own lock from start to end,
// and so does whatever changes what a period uses: it sees one format, one chain and one dump throughout.
class TarvStream {
public:
    // What a period needs to know of the active scene. It only refers to the scene engine's tables, which last until
    // shutdown, so making and copying one costs nothing.
    struct SceneInfo {
        std::string_view name;  // empty when no scene applies
        int32_t priority = 0;
        std::span<const int> algoChains;
        std::span<const int> dspAlgoChains;
        std::string_view customKey;
    };

    // The host's parameters, for the streams of both directions.
    static std::string GetParameters(const StrParams& params);
    static void SetParameters(const StrParams& params);

    // Whether that is a running playback stream.
    static bool IsPlayBack(int handle);

    // Starts or stops the dumps as the system property says.
    static void RefDumpProperty();

    TarvStream(int handle, std::string_view dir);
    virtual ~TarvStream();

    // These need no lock of the stream's.

    int Handle() const { return handle; }
    uint32_t Flags() const { return flags; }

    // Asks the platform. Chains are matched against the answer that UpdateDevice last stored, not against this one.
    audio_devices_t GetDevice() const;

    AlgoChainWrap& Chain() { return chain; }
    virtual std::string GetPropValue(const std::string& /*key*/) { return {}; }

    // Whether StartDump or an unforced StopDump would do anything.
    bool WantsDumpStart() const;
    bool WantsDumpStop() const { return dumping && dumpSign == 0; }

    // For the rest, hold the stream's lock. `otherDevice` is always the devices of the other direction.

    // Change it only from inside Reformat.
    TarvStreamConfig& GetConfig() { return config; }

    // Lets `fill` write the format record, then updates the values that are derived from it.
    template <typename Fill>
    void Reformat(Fill fill) {
        fill();
        algoFormat = config.ToAlgoFormat();
        flags = config.Flags();
    }

    virtual void Process(void* data, size_t size, const SceneInfo& info, audio_devices_t otherDevice);
    virtual void Process(RawBufs bufs, const SceneInfo& info, audio_devices_t otherDevice);
    virtual std::string ToString() const;
    virtual void Print(const char* prefix) const;

    // Stores the platform's devices for this stream. If the platform answers none, the stored ones stay.
    void UpdateDevice();

    // The first uid that fits the stream, or NO_CHAIN.
    int MatchAlgoChain(std::span<const int> uids, std::string_view key) const;
    int MatchDspAlgoChain(const SceneInfo& info) const;
    bool MatchDevice(audio_devices_t chainDevices) const;
    static bool MatchCustomKey(const std::string& chainKey, std::string_view streamKey);
    bool MatchFormat(const AlgoChainConfig& chainConfig) const;

    void TryCreateAlgoChain(const SceneInfo& info, audio_devices_t otherDevice);
    void CreateAlgoChain(std::string_view scene, int uid, audio_devices_t otherDevice);
    void DelAlgoChain();
    void TryOpenDspAlgoChain(const SceneInfo& info);
    void TryCloseDspAlgoChain();

    void StartDump();
    void StopDump(bool deleteFiles, bool force);

protected:
    enum DumpRequest : int { DUMP_BY_PARAMETER = 1, DUMP_BY_PROPERTY = 2 };

    static constexpr uint64_t REPORT_PERIODS = 100;

    bool IsReportDue() const { return periodCount % REPORT_PERIODS == 0; }

    static std::atomic<int> dumpSign;  // the DumpRequests in force

    std::mutex turnstile;  // see PooledStream::Locked
    std::mutex lock;
    TarvStreamConfig config;
    StreamDump dump;
    StreamTrace trace;
    AlgoChainWrap chain;
    std::atomic<audio_devices_t> device = AUDIO_DEVICE_NONE;

private:
    static void RequestDumps(DumpRequest request);
    static void WithdrawDumps(DumpRequest request, bool deleteFiles);
    static bool HasDumpsToStart();
    static void SetDumpParameters(const StrParams& params);

    bool MatchCondition(const ChainCondition& condition) const;
    void DumpRaw(RawBufs bufs);
    void DumpAlgoChainInfo();

    static std::atomic<int> dumpingStreams;

    const int handle;
    const bool playback;
    AlgoFormat algoFormat;
    AlgoFormat chainFormat;  // what algoFormat was when the held chain was built
    std::atomic<uint32_t> flags = 0;
    std::atomic<bool> dumping = false;
    uint64_t periodCount = 0;
    int dspChainId = NO_CHAIN;
};

}  // namespace tarv
