#pragma once

#include <mutex>

#include "host/tarv_interface.h"
#include "sound_unit_hub/module_manager.h"

namespace tarv {

// The library's module for the primary audio HAL. It turns each hook into calls of the entry points, under their rules
// for threads. A null record makes a hook do nothing.
class AudioTarvWrap : public AudioBase {
public:
    // These register the one module and its listeners with the HAL's managers at load, and unregister them at unload.
    static void AudioTarvWrapInit();
    static void AudioTarvWrapExit();

    int Init(audio_device* adev) override;
    int DeInit(audio_device* adev) override;

    // Declines: the library takes its settings through SetParametersBypass.
    int SetParameters(audio_device* /*adev*/, StrParms* /*parms*/, const char* /*kv*/) override { return -1; }
    int SetParametersBypass(audio_device* adev, StrParms* parms, const char* kv) override;
    char* GetParameters(audio_device* adev, StrParms* parms, const char* keys) override;
    int SetMode(audio_device* adev, audio_mode_t mode) override;

    void ApplyVolume(audio_device* adev, const char*, const char*) override;
    void ApplyRoute(audio_device* adev, const char*, const char*) override;
    unsigned GetOutDevice(audio_device* adev, unsigned dev) override;
    int SetOutputPath(audio_device* adev) override;
    int SetInputPath(audio_device* adev) override;

    void OutStart(stream_out* out) override;
    void OutOpen(stream_out* out) override;
    void OutClose(stream_out* out) override;
    void OutStop(stream_out* out) override;
    void InOpen(stream_in* in) override;
    void InClose(stream_in* in) override;
    void InStart(stream_in* in) override;
    void InStop(stream_in* in) override;

private:
    using KeyBuffer = char[CUSTOM_KEY_SIZE];

    static void ApplyPathInner(audio_device* adev, audio_route* route);
    int PublishKey(const DeviceChoice& choice, KeyBuffer& buffer, std::atomic<const char*>& halKey);

    // The HAL keeps pointers to these, and reads them under its own routing lock.
    std::mutex keyLock;  // keeps two writers apart
    KeyBuffer outPathKey = {};
    KeyBuffer inPathKey = {};
};

// The listeners for a change of devices. -1 for a null argument.
int TarvPreUpdateDevices(audio_device* adev, const void* data);
int TarvAftUpdateDevices(audio_device* adev, const void* data);

}  // namespace tarv
