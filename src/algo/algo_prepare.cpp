#include <climits>
#include <utility>

#include "algo/algo.h"
#include "algo/buf_convert.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {

// The first step of a chain: it spreads the raw buffers onto the ports that the modules read.
class AlgoPrepare : public Algo {
public:
    using Algo::Algo;

    int CreateHandle() override { return 0; }
    int Init(const std::string& scene, audio_devices_t inDevice, audio_devices_t outDevice) override;
    void DeInit() override { convert.reset(); }
    void Process(AlgoBuffer& in, AlgoBuffer& out) override;
    bool Accepts(RawBufs period) override;
    bool PutBack(const buffer_t& ports, RawBufs period) const override;
    size_t BlockBytes(const RawBuf& raw) const override { return convert != nullptr ? convert->BlockBytes(raw) : 0; }

private:
    // In bytes.
    struct Extent {
        size_t period = 0;  // whole frames
        size_t frame = 0;
        size_t tooLong = 0;  // a frame past the end of the milliseconds, rounded up to a byte
    };

    int InitConvert();
    Extent GetInExtent(int ports) const;

    std::unique_ptr<BufConvert> convert;

    // What the first raw buffer of an interleaved chain should hold. Both stay 0 in a planar one.
    Extent alone;
    Extent besideReference;
    bool reportedTooLong = false;
};

TARV_REGISTER_CLASS(AlgoRegister, AlgoPrepare);

int AlgoPrepare::Init(const std::string& /*scene*/, audio_devices_t /*inDevice*/, audio_devices_t /*outDevice*/) {
    const auto getFormat = [this](bool in, int port) { return GetPortFormat(in, port); };
    const Extent whole = GetInExtent(GetInPortNum());
    if (IsInterlaced()) {
        convert = std::make_unique<InterlacedBufConvert>(stream, getFormat);
        alone = whole;
        besideReference = GetInExtent(1);
    } else {
        convert = std::make_unique<NormalBufConvert>(
            stream, getFormat, [this](int port) { return GetInPortBufSize(port); }, whole.tooLong);
    }
    return InitConvert();
}

int AlgoPrepare::InitConvert() {
    TARV_LOGI("AlgoPrepare stream %{public}d: inMap Size=%{public}d;outMap Size=%{public}d", stream,
              static_cast<int>(config.GetInMap().size()), static_cast<int>(config.GetOutMap().size()));
    return convert->InitMap(config.GetInMap(), config.GetOutMap());
}

AlgoPrepare::Extent AlgoPrepare::GetInExtent(int ports) const {
    Extent extent;
    for (int port = 0; port < ports; ++port) {
        const AlgoFormat format = GetPortFormat(true, port);
        const size_t frame = size_t{format.BitWidth()} / CHAR_BIT * GetPortChannels(true, port);
        // The milliseconds end this many thousandths of a frame past the whole frames.
        const auto thousandths = static_cast<size_t>(int64_t{format.Rate()} * format.FrameTms() % MS_PER_SECOND);
        extent.period += GetInPortBufSize(port);
        extent.frame += frame;
        extent.tooLong += GetInPortBufSize(port) + (frame * thousandths + MS_PER_SECOND - 1) / MS_PER_SECOND + frame;
    }
    return extent;
}

// A chain is chosen without regard to the channel count, so a stream can bring more than the ports hold.
bool AlgoPrepare::Accepts(RawBufs period) {
    const Extent& wanted = period.size() > 1 ? besideReference : alone;
    if (wanted.frame == 0 || period.front().size < wanted.tooLong) {
        return true;
    }
    if (!std::exchange(reportedTooLong, true)) {
        TARV_LOGE("AlgoPrepare stream %{public}d: the period has %{public}zu bytes, but the chain takes %{public}zu",
                  stream, period.front().size, wanted.period);
    }
    return false;
}

bool AlgoPrepare::PutBack(const buffer_t& ports, RawBufs period) const {
    return convert != nullptr && convert->PutBack(ports, period);
}

void AlgoPrepare::Process(AlgoBuffer& in, AlgoBuffer& out) {
    if (convert != nullptr && HasAudio(in.GetRaw())) {
        convert->Convert(in.GetRaw(), out.GetPortBuffer());
    }
}

}  // namespace tarv
