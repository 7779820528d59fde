#include "support/fake_hal.h"

#include <cstdio>

#include "support/journal.h"

namespace tarv::test {

FakeHal::FakeHal() {
    adev.out_devices = AUDIO_DEVICE_OUT_SPEAKER;
    adev.in_device = AUDIO_DEVICE_IN_BUILTIN_MIC;
    adev.route = &route;
    adev.volume_route = &volumeRoute;
    adev.ops = &ops;
    Keep("hal.volume_route", &volumeRoute);

    adev.select_devices = [](audio_device*, int force) { Called("hal.select_devices", force); };
    adev.get_primary_out_device = [](audio_device* self) { return self->out_devices.load(); };
    adev.set_dsp_device = [](dsp_client*, dsp_routing*, audio_devices_t devices) {
        Called("hal.set_dsp_device", devices);
    };
    adev.reset_route = [](audio_route*) { Called("hal.reset_route"); };
    adev.update_mixer = [](audio_route*) { Called("hal.update_mixer"); };
    adev.apply_path = [](audio_route* on, const char* path) {
        Called(on == Kept("hal.volume_route") ? "hal.apply_volume_path" : "hal.apply_path", path);
    };
    ops.trigger_dsp_log = [](audio_device*) { Called("hal.trigger_dsp_log"); };
    ops.dump_codec_registers = [](int first, int count, codec_context*) {
        Called("hal.dump_codec_registers", first, count);
    };
    ops.list_mixer_controls = [](mixer*, char* buffer, int size) {
        Called("hal.list_mixer_controls", size);
        std::snprintf(buffer, size, "mixer listing");
    };
}

stream_out& FakeHal::AddOutput(int handle) {
    stream_out& out = outputs.emplace_back();
    out.adev = &adev;
    out.io_handle = handle;
    out.format = AUDIO_FORMAT_PCM_16_BIT;
    out.sample_rate = RATE;
    out.channel_mask = AUDIO_CHANNEL_OUT_STEREO;
    out.period_size = PERIOD_FRAMES;
    adev.outputs[outputs.size() - 1] = &out;
    return out;
}

stream_out& FakeHal::AddVoipOutput(int handle) {
    stream_out& out = AddOutput(handle);
    out.output_type = OUTPUT_DIRECT;
    out.config = {RATE, AUDIO_CHANNEL_OUT_MONO, AUDIO_FORMAT_PCM_16_BIT, AUDIO_OUTPUT_FLAG_VOIP_RX};
    return out;
}

stream_in& FakeHal::AddInput(int handle, audio_source_t source) {
    stream_in& in = inputs.emplace_back();
    in.adev = &adev;
    in.io_handle = handle;
    in.device = AUDIO_DEVICE_IN_BUILTIN_MIC;
    in.source = source;
    in.channel_mask = AUDIO_CHANNEL_IN_MONO;
    in.format = AUDIO_FORMAT_PCM_16_BIT;
    in.sample_rate = RATE;
    in.config = {.channels = 1, .rate = RATE, .period_size = PERIOD_FRAMES};
    adev.inputs[inputs.size() - 1] = &in;
    return in;
}

}  // namespace tarv::test
