/*
 * Declares the platform that CreateInstance makes by default, built on the primary HAL. Public
 * calls arrive through TarvPlatform's virtual interface; the private lookups turn a handle into a
 * HAL record, and the smart PA senders are steps of SendDspMsg. Operations not overridden here,
 * such as GetStreamPriority, keep the base class's defaults.
 */
#pragma once

#include <map>
#include <mutex>

#include "platform/slot_index.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_stream_config.h"

namespace tarv {

// The platform that answers from the primary audio HAL's own records. Any thread. Without a HAL device it answers 0
// and calls no hook.
class VeskPlatform : public TarvPlatform {
public:
    int Init(const PlatformInfo* info) override;
    void* GetPrimaryDev() override;
    void SetDeviceMute(bool state, const std::string& direction, const std::string& key) override;
    void ReSelectDevices() override;
    int SendDspMsg(int type, void* request, uint32_t requestLength, void* answer, uint32_t answerLength) override;
    void FillStreamIn(TarvStreamIn& stream) override;
    void FillStreamOut(TarvStreamOut& stream) override;
    audio_devices_t GetStreamDevices(int handle, bool playback) override;
    audio_devices_t GetVoiceOutDevices() override;
    audio_devices_t GetAdevPriamryOutDevice() override;
    audio_devices_t GetPlatformDeviceId(const std::string& name) override;
    void SetI2SClk(void* halDevice, bool on) override;
    void SetAdspDevice() override;
    std::string GetParameters(const StrParams& params) override;
    void SetParameters(const StrParams& params) override;
    void DumpAudioFile(const std::string& what) override;
    char* GetMMIOutput() override;
    void MockFillStream(const TarvStreamConfig& config) override;
    void ReleaseMockConfig(int handle) override;

private:
    audio_device* HalDevice() const;
    const stream_out* GetPrimaryOutStream(int handle, SlotSearch search) const;
    const stream_in* GetPrimaryInStream(int handle, SlotSearch search) const;
    // Returns true if a mock format was found and written, in which case FillStreamOut must stop
    // there.
    bool FillFromMock(TarvStreamConfig& config);

    // Reached through SendDspMsg, and sends through it again with a plain type. It changes the
    // head of the caller's request in place.
    int SendSmartpaCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);
    int SendSmartpaSyncCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);

    // Mutable so that the const lookups can search through them.
    mutable SlotIndex<stream_out, MAX_OUTPUT_STREAMS> outputIndex;
    mutable SlotIndex<stream_in, MAX_INPUT_STREAMS> inputIndex;

    std::mutex mockLock;  // guards mockConfigs
    // Keyed by the stream's IoHandle; holds copies, so the caller's configuration may go away.
    std::map<int, TarvStreamConfig> mockConfigs;
};

}  // namespace tarv
