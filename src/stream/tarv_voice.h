#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "hal/audio_hal.h"

namespace tarv {

// The audio mode and the voice call, and what a call asks of the devices. Any thread.
class TarvVoice {
public:
    static void Init() {}
    static void DeInit();

    static void SetMode(audio_mode_t newMode);
    static audio_mode_t Mode() { return mode; }

    static void StartSession(uint32_t id);
    // Whether this ended the call: the session was running and none is left.
    static bool StopSession(uint32_t id);

    // Hold sessionLock while reading it.
    static const std::map<uint32_t, int32_t>& GetSessions() { return activeSessions; }
    static std::mutex sessionLock;  // guards activeSessions; never held while a device is told

    // Held from looking at the mode and a call's route until the devices have been told. A modem call and a VoIP call
    // share it, because they tell the same devices.
    static std::mutex callLock;

    // A modem call's output devices; 0 outside one.
    static audio_devices_t GetAudioOutDevice();

    static void UpdateDevice(bool on);
    static void PreRouteDevice();

    // For these two, hold callLock.
    static void UpdateSensorDeviceReceiverStatus();
    static void UpdateSensorDeviceCallStatus();

private:
    static int SessionCount();

    static std::atomic<audio_mode_t> mode;
    static std::map<uint32_t, int32_t> activeSessions;  // by id; the values are 0
};

}  // namespace tarv
