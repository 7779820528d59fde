/*
 * Creates the steps of a software chain by class name and works out their ports, formats and
 * period sizes. Registrars fill one shared registry, from which Create takes the factory for the
 * configured class. A step holds references into its chain's configuration, and its port methods
 * derive their answers from the channel maps there on each call.
 */
#include "algo/algo.h"

#include <algorithm>
#include <climits>

#include "algo/algo_lib.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

auto IsInInterlacedPort(int port) {
    return
        [port](const std::string& channel) { return port == (channel == EC_CHANNEL ? ALGO_PORT_EC : ALGO_PORT_MAIN); };
}

}  // namespace

AlgoRegister::AlgoRegister(const std::string& name, Algo::NewAlgoFunc func) {
    if (func) {
        TARV_LOGI("register algo class func for %s", name);
        Algo::RegisterClassFunc(name, std::move(func));
    }
}

// Built on first use, so registrars that run during static initialisation find it ready, whatever
// the order of the source files.
Algo::Registry& Algo::GetClassMap() {
    static Registry registry;
    return registry;
}

void Algo::RegisterClassFunc(const std::string& name, NewAlgoFunc func) {
    GetClassMap().Register(name, std::move(func));
}

std::unique_ptr<Algo> Algo::Create(int chainUid, const AlgoConfig& config, int stream, const AlgoFormat& streamFormat) {
    const Registry::Entry* entry = GetClassMap().Find(config.Class());
    if (entry == nullptr) {
        TARV_LOGE("invalid algo class %s", config.Class());
        return nullptr;
    }
    return entry->factory(chainUid, config, stream, streamFormat);
}

int Algo::Invoke(uint64_t src, uint64_t dst, void* data, int size) {
    return AlgoLib::Invoke(src, dst, data, size);
}

// The parameter config gives only the name and module. The member config is the chain's own entry
// found by these two, so chain, name and module must be declared ahead of it.
Algo::Algo(int chainUid, const AlgoConfig& config, int stream, AlgoFormat streamFormat)
    : stream(stream),
      name(config.Name()),
      module(config.Module()),
      chain(AlgoChainConfig::Get(chainUid)),
      config(chain.GetAlgoConfig(name, module)),
      streamFormat(std::move(streamFormat)) {}

int Algo::GetPortNum(bool in) const {
    if (!IsInterlaced()) {
        return static_cast<int>(GetMap(in).size());
    }
    return (GetPortChannels(in, ALGO_PORT_EC) != 0 ? ALGO_PORT_EC : ALGO_PORT_MAIN) + 1;
}

int Algo::GetPortChannels(bool in, int port) const {
    return IsInterlaced() ? static_cast<int>(std::ranges::count_if(GetMap(in), IsInInterlacedPort(port))) : 1;
}

AlgoFormat Algo::GetPortFormat(bool in, int port) const {
    const ChannelMap& map = GetMap(in);
    // An interleaved port takes the format of its first channel. Without one the index equals the
    // map's size, for which the configuration gives its empty format.
    const int channel =
        IsInterlaced() ? static_cast<int>(std::ranges::find_if(map, IsInInterlacedPort(port)) - map.begin()) : port;
    const AlgoFormat& format = in ? config.GetInFormat(channel) : config.GetOutFormat(channel);
    return format.SupportRates().size() > 1 ? streamFormat : format;
}

int Algo::GetPortBufferSize(bool in, int port) const {
    if (port < 0 || port >= GetPortNum(in)) {
        return 0;
    }
    const AlgoFormat format = GetPortFormat(in, port);
    const int channels = GetPortChannels(in, port);

    // A module is told these three in 16 bits, and counts its frames from the rate times the milliseconds in 32.
    const int64_t rateTimesMs = int64_t{format.Rate()} * format.FrameTms();
    if (std::max<int64_t>({format.BitWidth(), format.FrameTms(), channels}) > INT16_MAX || rateTimesMs > INT32_MAX) {
        return TOO_LARGE;
    }
    // Whole frames, as a module counts them, also where the milliseconds end within a frame.
    int bytes = static_cast<int>(format.BitWidth() / CHAR_BIT) * channels;
    // For 48000 Hz, 20 ms, 16 bits and 2 channels: 960000 / 1000 = 960 frames of 4 bytes, 3840 in
    // all. At 11025 Hz and 10 ms, 110250 gives 110 frames.
    if (__builtin_mul_overflow(bytes, rateTimesMs / MS_PER_SECOND, &bytes) || bytes < 0) {
        return TOO_LARGE;
    }
    return bytes;
}

}  // namespace tarv
