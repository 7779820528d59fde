/*
 * Follows voice calls and passes their state to the devices that depend on it. Starting or
 * stopping a session changes the session map first and then updates the amplifier, the TDD device
 * and the sensor from the platform's current voice output. One mutex guards the map and the other
 * keeps each group of device updates together; they are taken one after the other, not nested.
 */
#include "stream/tarv_voice.h"

#include "device/tarv_device.h"
#include "platform/tarv_platform.h"
#include "utils/log.h"

namespace tarv {
namespace {

constexpr std::string_view VOTER = "Voice";

}  // namespace

std::mutex TarvVoice::sessionLock;
std::mutex TarvVoice::callLock;
// As this starts at AUDIO_MODE_NORMAL, a first SetMode to that mode changes nothing and tells no
// device.
std::atomic<audio_mode_t> TarvVoice::mode = AUDIO_MODE_NORMAL;
std::map<uint32_t, int32_t> TarvVoice::activeSessions;

void TarvVoice::DeInit() {
    const std::lock_guard guard(sessionLock);
    activeSessions.clear();
    mode = AUDIO_MODE_INVALID;
}

void TarvVoice::SetMode(audio_mode_t newMode) {
    const std::lock_guard guard(callLock);
    const audio_mode_t oldMode = mode.exchange(newMode);
    if (oldMode == newMode) {
        return;
    }
    TARV_LOGI("mode change from %{public}u to %{public}u", oldMode, newMode);
    TarvDevice::UpdateDeviceStatus(THIRD_MODEM, status::NONE);
    TarvDevice::UpdateDeviceStatus(SMARTPA_DEVICE, status::UPDATE_PA_ALGO);
}

void TarvVoice::StartSession(uint32_t id) {
    // The guard lives only as long as this if statement. SessionCount below takes the same mutex,
    // which is not recursive. A repeated id ends here without touching the devices.
    if (const std::lock_guard guard(sessionLock); !activeSessions.emplace(id, 0).second) {
        return;
    }
    UpdateDevice(true);
    TARV_LOGI("start voice session %{public}x, active sessions=%{public}d", id, SessionCount());
}

bool TarvVoice::StopSession(uint32_t id) {
    bool callEnded = false;
    {
        const std::lock_guard guard(sessionLock);
        // True only for the stop that removes the last session. With sessions 1 and 2, stopping 1
        // gives false, stopping 2 gives true, and stopping 2 again gives false.
        callEnded = activeSessions.erase(id) != 0 && activeSessions.empty();
    }
    UpdateDevice(false);
    TARV_LOGI("stop voice session %{public}x, active sessions=%{public}d", id, SessionCount());
    return callEnded;
}

int TarvVoice::SessionCount() {
    const std::lock_guard guard(sessionLock);
    return static_cast<int>(activeSessions.size());
}

audio_devices_t TarvVoice::GetAudioOutDevice() {
    const audio_devices_t devices = TarvPlatform::Instance()->GetVoiceOutDevices();
    TARV_LOGD("tarv voice devices = 0x%{public}x", devices);
    return devices;
}

void TarvVoice::UpdateDevice(bool on) {
    // The two sensor methods called below rely on this lock and must not take it themselves.
    const std::lock_guard guard(callLock);
    TarvDevice::UpdateDeviceStatus(TDD_DEVICE, VOTER, VoteFor(GetAudioOutDevice() == AUDIO_DEVICE_OUT_EARPIECE));
    TarvDevice::UpdateDeviceStatus(SMARTPA_DEVICE, on ? status::FORCE_ON : status::NONE);
    UpdateSensorDeviceReceiverStatus();
    UpdateSensorDeviceCallStatus();
}

void TarvVoice::PreRouteDevice() {
    TarvDevice::UpdateDeviceStatus(SMARTPA_DEVICE, status::TRY_OFF);
}

void TarvVoice::UpdateSensorDeviceReceiverStatus() {
    TarvDevice::UpdateDeviceStatus(SENSOR_DEVICE, VOTER, VoteFor(GetAudioOutDevice() == AUDIO_DEVICE_OUT_EARPIECE));
}

void TarvVoice::UpdateSensorDeviceCallStatus() {
    const audio_devices_t devices = GetAudioOutDevice();
    // Compares whole values, not bits, so earpiece and speaker together count as neither.
    const bool builtin = devices == AUDIO_DEVICE_OUT_EARPIECE || devices == AUDIO_DEVICE_OUT_SPEAKER;
    TarvDevice::UpdateDeviceStatus(SENSOR_DEVICE, VOTER, builtin ? SENSOR_CALL_ON : SENSOR_CALL_OFF);
}

}  // namespace tarv
