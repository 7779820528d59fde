#include "algo/algo.h"
#include "algo/buf_convert.h"
#include "utils/log.h"

namespace tarv {

// The first step of a chain: it spreads the raw buffers onto the ports that the modules read.
class AlgoPrepare : public Algo {
public:
    using Algo::Algo;

    int CreateHandle() override { return 0; }
    int Init(const std::string& scene, audio_devices_t inDevice, audio_devices_t outDevice) override;
    void DeInit() override { convert.reset(); }
    void Process(AlgoBuffer& in, AlgoBuffer& out) override;

private:
    int InitConvert();

    std::unique_ptr<BufConvert> convert;
};

TARV_REGISTER_CLASS(AlgoRegister, AlgoPrepare);

int AlgoPrepare::Init(const std::string& /*scene*/, audio_devices_t /*inDevice*/, audio_devices_t /*outDevice*/) {
    const auto getFormat = [this](bool in, int port) { return GetPortFormat(in, port); };
    if (IsInterlaced()) {
        convert = std::make_unique<InterlacedBufConvert>(stream, getFormat);
    } else {
        convert =
            std::make_unique<NormalBufConvert>(stream, getFormat, [this](int port) { return GetInPortBufSize(port); });
    }
    return InitConvert();
}

int AlgoPrepare::InitConvert() {
    TARV_LOGI("AlgoPrepare stream %{public}d: inMap Size=%{public}d;outMap Size=%{public}d", stream,
              static_cast<int>(config.GetInMap().size()), static_cast<int>(config.GetOutMap().size()));
    return convert->InitMap(config.GetInMap(), config.GetOutMap());
}

void AlgoPrepare::Process(AlgoBuffer& in, AlgoBuffer& out) {
    if (convert != nullptr && HasAudio(in.GetRaw())) {
        convert->Convert(in.GetRaw(), out.GetPortBuffer());
    }
}

}  // namespace tarv
