#pragma once

#include <memory>
#include <string>

#include "algo/algo_buffer.h"
#include "algo/algo_config.h"
#include "utils/class_registry.h"
#include "utils/str_params.h"

namespace tarv {

// One step of a software chain. The chain calls CreateHandle, then offers this step to the one before it with Merge.
// Unless that takes it over, Init follows. Then Process runs once a period, and the parameter and device calls may run
// beside it.
//
// A planar step has a port for each channel. An interleaved one has the echo reference in port 1 and the rest in 0.
class Algo {
public:
    using Registry = ClassRegistry<Algo, int /*chainUid*/, const AlgoConfig&, int /*stream*/, const AlgoFormat&>;
    using NewAlgoFunc = Registry::Factory;

    static constexpr int TOO_LARGE = -1;

    static Registry& GetClassMap();
    static void RegisterClassFunc(const std::string& name, NewAlgoFunc func);

    // Null for a class that is not registered.
    static std::unique_ptr<Algo> Create(int chainUid, const AlgoConfig& config, int stream,
                                        const AlgoFormat& streamFormat);

    // Sends a message to the loaded module `dst`, and gives its answer or -1.
    static int Invoke(uint64_t src, uint64_t dst, void* data, int size);

    Algo(int chainUid, const AlgoConfig& config, int stream, AlgoFormat streamFormat);
    virtual ~Algo() = default;

    // Both answer 0 on success.
    virtual int CreateHandle() = 0;
    virtual int Init(const std::string& scene, audio_devices_t inDevice, audio_devices_t outDevice) = 0;

    virtual void DeInit() = 0;
    virtual void Process(AlgoBuffer& in, AlgoBuffer& out) = 0;
    virtual std::string GetParameters(const StrParams& /*params*/) { return {}; }
    virtual void SetParameters(const StrParams& /*params*/) {}
    virtual void RefDevices(audio_devices_t /*inDevice*/, audio_devices_t /*outDevice*/) {}

    // True when this step has taken `sub` over.
    virtual bool Merge(std::unique_ptr<Algo>& /*sub*/) { return false; }
    virtual void SetSubModule() {}

    // Asked of a chain's first step before every period. False makes the chain leave that period untouched.
    virtual bool Accepts(RawBufs /*period*/) { return true; }

    // Asked of a chain's first step, with ports that carry the channels that it gave out: puts each channel back where
    // it took it from in the period, and answers true; false leaves the copy back to the chain.
    virtual bool PutBack(const buffer_t& /*ports*/, RawBufs /*period*/) const { return false; }

    // Asked of a chain's first step: the bytes from one channel's block to the next in the first raw buffer, where the
    // copy back must keep them; 0 puts the last step's ports one after the other.
    virtual size_t BlockBytes(const RawBuf& /*raw*/) const { return 0; }

    const std::string& Name() const { return name; }
    const std::string& Module() const { return module; }
    bool IsPlayBack() const { return chain.PlayBack(); }
    bool IsInterlaced() const { return config.Interlaced(); }

    int GetInPortNum() const { return GetPortNum(true); }
    int GetOutPortNum() const { return GetPortNum(false); }
    int GetPortChannels(bool in, int port) const;

    // A port that is configured with several rates takes the stream's format.
    AlgoFormat GetPortFormat(bool in, int port) const;

    // The bytes of one period: 0 for a port that is not there, TOO_LARGE for a format that a module cannot be given.
    int GetInPortBufSize(int port) const { return GetPortBufferSize(true, port); }
    int GetOutPortBufSize(int port) const { return GetPortBufferSize(false, port); }

protected:
    int GetPortNum(bool in) const;

    const int stream;  // the io handle, for the log
    const std::string name;
    const std::string module;
    const AlgoChainConfig& chain;
    const AlgoConfig& config;

private:
    const ChannelMap& GetMap(bool in) const { return in ? config.GetInMap() : config.GetOutMap(); }
    int GetPortBufferSize(bool in, int port) const;

    const AlgoFormat streamFormat;
};

// For TARV_REGISTER_CLASS.
struct AlgoRegister {
    using Registry = Algo::Registry;
    AlgoRegister(const std::string& name, Algo::NewAlgoFunc func);
};

}  // namespace tarv
