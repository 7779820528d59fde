// The HAL's module manager, as an audio module sees it. Any thread; listeners and handlers run with no lock held.
#pragma once

#include <memory>
#include <string>

#include "hal/audio_hal.h"

// One audio module. The defaults take no part in anything.
class AudioBase {
public:
    virtual ~AudioBase();
    virtual int Init(audio_device*) { return 0; }
    virtual int DeInit(audio_device*) { return 0; }
    virtual int SetParameters(audio_device*, StrParms*, const char*) { return -1; }
    virtual int SetParametersBypass(audio_device*, StrParms*, const char*) { return -1; }
    virtual char* GetParameters(audio_device*, StrParms*, const char*) { return nullptr; }  // the caller frees it
    virtual int SetMode(audio_device*, audio_mode_t) { return 0; }
    virtual void ApplyVolume(audio_device*, const char*, const char*) {}
    virtual void ApplyRoute(audio_device*, const char*, const char*) {}
    virtual void Dump(audio_device*, char*, int) {}
    virtual unsigned GetOutDevice(audio_device*, unsigned device) { return device; }
    virtual unsigned GetInDevice(audio_device*, unsigned device) { return device; }
    virtual int SetOutputPath(audio_device*) { return -1; }
    virtual int SetInputPath(audio_device*) { return -1; }
    virtual void OutStart(stream_out*) {}
    virtual void OutOpen(stream_out*) {}
    virtual void OutClose(stream_out*) {}
    virtual void OutStop(stream_out*) {}
    virtual void InOpen(stream_in*) {}
    virtual void InClose(stream_in*) {}
    virtual void InStart(stream_in*) {}
    virtual void InStop(stream_in*) {}
    virtual void OutSetDevice(stream_out*) {}
    virtual void InSetDevice(stream_in*, audio_devices_t) {}
    virtual void InSetSource(stream_in*, audio_source_t) {}
};

void RegisterAudioModule(std::shared_ptr<AudioBase> module);

// A module's code must outlive the manager's reference to it.
void UnregisterAudioModule(const std::shared_ptr<AudioBase>& module);

enum AudioEvent : int { EVENT_BEFORE_DEVICE_UPDATE = 1, EVENT_AFTER_DEVICE_UPDATE = 2 };

class AudioEventManager {
public:
    using Listener = int (*)(audio_device* adev, const void* data);

    static AudioEventManager& GetInstance();

    int RegisterListener(AudioEvent event, Listener listener);
    int UnRegisterListener(AudioEvent event, Listener listener);  // -1 when it is not registered
    void Notify(AudioEvent event, audio_device* adev, const void* data);
};

// Receives the kernel's messages of one name. A message is `size` bytes and need not be terminated.
struct handler_node {
    std::string name;
    int (*handler)(audio_device* adev, const char* message, size_t size) = nullptr;
};

// A handler replaces an earlier one of its name.
int HandlerRegister(std::shared_ptr<handler_node> node);
int HandlerUnregister(const std::shared_ptr<handler_node>& node);
