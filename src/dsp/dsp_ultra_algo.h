#pragma once

#include "dsp/dsp_algo.h"

namespace tarv {

// The ultrasonic proximity algorithm. After a standby command it holds its messages back, and sends them only if no
// wake-up follows within a second: a short pause need not close the algorithm on the DSP.
class DspUltraAlgo : public DspAlgo {
public:
    DspUltraAlgo();
    ~DspUltraAlgo() override { SetIdleMode(); }

    int SendMsg(std::unique_ptr<DspAlgoMsg>& message) override;

    // At unload. Whatever is still held back is dropped.
    static void StopStandbyThread();

private:
    static int Send(std::unique_ptr<DspAlgoMsg>& message);
    static void StandbythreadLoop();

    bool standby = false;
};

}  // namespace tarv
