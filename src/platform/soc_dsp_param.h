// The SoC DSP's mutes and uplink mixing. Any thread. A message that cannot be sent is only logged.
#pragma once

#include <string>

namespace tarv {

enum DspMuteId : int { DSP_OUTPUT_MUTE = 0xDF0B, DSP_INPUT_MUTE = 0xDF0C, DSP_STREAM_MUTE = 0xDF0E };

void SocDspSetDeviceMute(int id, bool state);
void SocDspSetCallMute(bool state);

// Mutes both directions of a call and plays the music into its uplink.
void SocDspSetRideModeMute(bool state);

// The setters of DspParam.
void SocDspSetOutStreamUnMute(const std::string& value);
void SocDspSetTtsMute(const std::string& value);
void SocDspSetAudio2VoiceTx(const std::string& value);
void SocDspSetAudioMix2VoiceTx(const std::string& value);

}  // namespace tarv
