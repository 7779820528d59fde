#include "algo/algo_lib.h"
#include "device/tarv_device.h"
#include "dsp/dsp_ultra_algo.h"
#include "dsp/virtual_dsp.h"
#include "host/alg_chain_tarv.h"
#include "host/audio_tarv_wrap.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"

namespace tarv {
namespace {

// Makes the library known to its hosts at load. At unload or exit, with or without a shutdown before, it takes the
// library apart from the top down. It is linked after every table, so all of them are still there.
struct LibraryLifetime {
    LibraryLifetime() {
        AlgChainTarvRecord::AudioRecordChainRegister();
        AlgChainTarvPlay::AudioPlayChainRegister();
        AudioTarvWrap::AudioTarvWrapInit();
    }

    ~LibraryLifetime() {
        AlgChainTarvPlay::AudioPlayChainUnregister();
        AlgChainTarvRecord::AudioRecordChainUnregister();
        AudioTarvWrap::AudioTarvWrapExit();

        // The HAL's records may be gone by now.
        TarvPlatform::Instance()->TarvPlatform::Init(nullptr);

        TarvStreamIn::AwaitBuildsAtUnload();
        if (TarvStreamIn::pool.IsBusy() || TarvStreamOut::pool.IsBusy()) {
            // No other call is under way, so a module has called exit() on this very thread. Waiting for the pool would
            // never end, and neither might a call into a module that stopped half-way with a lock of its own held.
            TarvStreamIn::pool.Abandon();
            TarvStreamOut::pool.Abandon();
            AlgoLib::AbandonLibraries();
        } else {
            TarvStreamIn::Clear();
            TarvStreamOut::Clear();
        }
        TarvScene::DeInitAllScenes();
        VirtualDsp::Instance()->CloseAll();
        DspUltraAlgo::StopStandbyThread();
        TarvDevice::DestroyAllDevices();
        TarvPlatform::DestroyInstance();
    }
};

const LibraryLifetime lifetime;

}  // namespace
}  // namespace tarv
