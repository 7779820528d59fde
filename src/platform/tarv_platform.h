#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>

#include "hal/audio_hal.h"
#include "platform/tarv_loop_stream.h"
#include "tarv/tarv_audio.h"
#include "utils/str_params.h"

namespace tarv {

class TarvStreamConfig;
class TarvStreamIn;
class TarvStreamOut;
template <typename T>
class TarvStreamPool;

// How a message travels to the DSP. The configuration gives these numbers as a message's type, but cannot give 0,
// which its parser takes for a missing type.
enum DspTransport : int {
    DSP_SYNC = 0,
    DSP_ASYNC = 1,
    DSP_EFFECT_SYNC = 2,   // travels as DSP_SYNC
    DSP_EFFECT_ASYNC = 3,  // travels as DSP_ASYNC
    DSP_SYNC_ALTERNATIVE = 4,
    DSP_SMARTPA = 5,
    DSP_PARAM_BLOCK = 6,
};

// The hardware side of the audio system. Every operation has a default that means "nothing here", and may be called on
// any thread. GetStreamPriority and GetStreamDevices run on the audio thread and must not ask the streams anything.
class TarvPlatform {
public:
    using StreamFlags = std::pmr::map<int, audio_output_flags_t>;

    // The name of no device. GetPlatformDeviceId also gives AUDIO_DEVICE_NONE for a name that it does not know.
    static constexpr std::string_view NO_DEVICE_NAME = "AUDIO_DEVICE_NONE";

    // Never null.
    static TarvPlatform* Instance() {
        TarvPlatform* platform = singleton;
        return platform != nullptr ? platform : CreateInstance();
    }
    static void DestroyInstance();

    // Keeps the pointer, which may be null.
    virtual int Init(const PlatformInfo* info);

    virtual void* GetPrimaryDev() { return nullptr; }
    virtual bool IsUsbSupportSampleRates(uint32_t /*rate*/) { return false; }
    virtual bool IsHiresPlayStream(int /*handle*/) { return false; }
    virtual void SetDeviceMute(bool /*state*/, const std::string& /*direction*/, const std::string& /*key*/) {}

    // The handle of the running playback stream whose devices stand for all playback, or -1 to merge those of all.
    virtual int GetStreamPriority(const StreamFlags& /*actives*/) const { return -1; }

    virtual void UpdateStreamHandle(int /*handle*/, const std::string& /*event*/, TarvStreamPool<TarvStreamOut>&) {}

    // Has the HAL choose devices again. It calls straight back into the library, so the caller must hold no lock.
    virtual void ReSelectDevices() {}

    // `type` is a DspTransport. 0 is success.
    virtual int SendDspMsg(int /*type*/, void* /*request*/, uint32_t /*requestLength*/, void* /*answer*/,
                           uint32_t /*answerLength*/) {
        return 0;
    }

    // Write the stream's format record. The caller holds the stream's lock.
    virtual void FillStreamIn(TarvStreamIn& /*stream*/) {}
    virtual void FillStreamOut(TarvStreamOut& /*stream*/) {}

    virtual audio_devices_t GetStreamDevices(int /*handle*/, bool /*playback*/) { return AUDIO_DEVICE_NONE; }
    virtual audio_devices_t GetVoiceOutDevices() { return AUDIO_DEVICE_NONE; }
    virtual audio_devices_t GetAdevPriamryOutDevice() { return AUDIO_DEVICE_NONE; }
    virtual audio_devices_t GetPlatformDeviceId(const std::string& /*name*/) { return AUDIO_DEVICE_NONE; }
    virtual pcm* PcmOpenOut(int /*deviceId*/, pcm_config* /*config*/) { return nullptr; }
    virtual pcm* PcmOpenIn(int /*deviceId*/, pcm_config* /*config*/) { return nullptr; }
    virtual int PcmStart(pcm* /*handle*/) { return 0; }
    virtual int PcmClose(pcm* /*handle*/) { return 0; }
    virtual int AudioRouteReset(const std::string& /*route*/) { return 0; }
    virtual int AudioRouteApply(const std::string& /*route*/) { return 0; }
    virtual int EnableLvmMode(StrParams& /*params*/) { return 0; }
    virtual void RefreshSmartpaAlgoStatus() {}
    virtual std::unique_ptr<TarvLoopStream> CreateLoopStream(const std::string& /*name*/) { return nullptr; }
    virtual void SetI2SClk(void* /*halDevice*/, bool /*on*/) {}
    virtual void SetAdspDevice() {}
    virtual std::string GetParameters(const StrParams& /*params*/) { return {}; }
    virtual void SetParameters(const StrParams& /*params*/) {}
    virtual void DumpAudioFile(const std::string& /*what*/) {}
    virtual char* GetMMIOutput() { return nullptr; }

    // Until it is released, FillStreamOut takes this format in place of the one in the HAL's record. The algorithm
    // manager may have converted the audio before it reaches the library.
    virtual void MockFillStream(const TarvStreamConfig& /*config*/) {}
    virtual void ReleaseMockConfig(int /*handle*/) {}

    virtual ~TarvPlatform() = default;

    // Sends one record that gets no answer.
    template <typename Message>
    requires std::has_unique_object_representations_v<Message>
    int PostDspMsg(Message message, DspTransport type = DSP_ASYNC) {
        return SendDspMsg(type, &message, sizeof message, nullptr, 0);
    }

    // The handle of a playback stream whose stops are ignored, or -1.
    int GetReservedHandle() const { return reservedHandle; }

protected:
    TarvPlatform() = default;

    // Owned. CreateInstance makes it, unless a derived class has put itself here before the first use.
    static std::atomic<TarvPlatform*> singleton;

    int reservedHandle = -1;
    std::atomic<const PlatformInfo*> platformInfo = nullptr;

private:
    static TarvPlatform* CreateInstance();
};

}  // namespace tarv
