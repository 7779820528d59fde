// The HAL's side of the module manager.
#pragma once

#include <string_view>
#include <vector>

#include "sound_unit_hub/module_manager.h"

// Let go of them before their library is unloaded.
std::vector<std::shared_ptr<AudioBase>> GetAudioModules();

// Answers whether a handler of that name is registered.
bool DispatchMessage(const std::string& name, audio_device* adev, std::string_view message);
