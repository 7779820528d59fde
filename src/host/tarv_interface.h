// What the entry points and the dispatchers share. Any thread.
#pragma once

#include <string_view>

#include "stream/tarv_stream.h"
#include "tarv/tarv_audio.h"

namespace tarv {

// The HAL's buffers for a custom key, with the terminator.
constexpr int CUSTOM_KEY_SIZE = 128;

struct DeviceChoice {
    int id = TARV_NO_DEVICE;
    std::string_view customKey;  // valid until shutdown
};

DeviceChoice ChooseOutDevice(int handle, audio_devices_t device, std::string_view group);
DeviceChoice ChooseInDevice(int handle, audio_devices_t device, std::string_view group);

// Cut to fit, and terminated.
void CopyCustomKey(char* dst, int dstLen, std::string_view key);

// The chains of the stream's active scene, then the common scene's, which it gets even when no scene is active.
TarvStream::SceneInfo GetActiveSceneInfo(int handle, std::string_view key);
TarvStream::SceneInfo GetOutActiveSceneInfo(int handle);

}  // namespace tarv
