// Plays the primary audio HAL and its algorithm manager. It reaches libTarvAudio.so only as a phone does: through the
// registered audio module, the events, the chain-matching callbacks and the two algorithm modules. A step that fails
// throws std::runtime_error.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "effect_chain_host/alg_manager.h"
#include "sound_unit_hub/module_manager.h"

namespace tarv::example {

// Streams carry interleaved 16-bit samples in periods of this length.
constexpr uint32_t PERIOD_MS = 10;

constexpr uint32_t PeriodFrames(uint32_t rate) {
    return rate * PERIOD_MS / 1000;
}

// What a choice of devices came to.
struct Route {
    audio_devices_t outDevice = AUDIO_DEVICE_NONE;
    std::string outKey;
    std::string inKey;
    std::vector<std::string> extraPaths;  // those of the other expression groups
};

// The library, loaded for as long as this lives, and the HAL's device. Init and DeInit run alone, with no stream open;
// the rest may run on any thread at any time.
class Hal {
public:
    Hal();
    Hal(const Hal&) = delete;
    Hal& operator=(const Hal&) = delete;
    ~Hal();

    // Answers whether the library took the phone's configuration. The phone starts on the earpiece.
    [[nodiscard]] bool Init();
    void DeInit();

    // Both choose the route again.
    Route SetOutDevices(audio_devices_t devices);
    void SetMode(audio_mode_t mode);

    void SetParameters(const std::string& kv);
    std::optional<std::string> GetParameters(const std::string& keys);

    audio_device* Device() { return &device; }

    // One of the library's exported functions, such as Entry<decltype(RefTarvVoice)>("RefTarvVoice").
    template <typename Function>
    Function* Entry(const char* name) const {
        return reinterpret_cast<Function*>(Lookup(name));
    }

private:
    friend class Playback;
    friend class Capture;

    struct HalDevice : audio_device {
        Hal* hal = nullptr;
    };

    // The amplifier's kit sets paths too, on any thread.
    struct Mixer : audio_route {
        std::mutex lock;  // guards paths; nothing is called under it
        std::vector<std::string> paths;
    };

    void* Lookup(const char* name) const;
    void SetHooks();
    Route SelectDevices(std::optional<audio_devices_t> devices);

    std::unique_ptr<void, int (*)(void*)> library;
    std::shared_ptr<AudioBase> module;
    bool initialised = false;

    std::mutex routeLock;  // one choice of devices at a time; guards the texts of the path keys
    HalDevice device;
    audio_device_ops ops;
    Mixer mixer;

    // An open may be reading any record that was in a slot, and here opens run beside closes. So a handle's record
    // outlives its stream.
    std::mutex recordsLock;  // guards the two maps
    std::map<audio_io_handle_t, stream_out> outputs;
    std::map<audio_io_handle_t, stream_in> inputs;
};

// An instance of one of the library's algorithm modules, configured for a stream. One thread at a time.
class ModuleInstance {
public:
    ModuleInstance(const alg_module& module, const alg_chain_info& chain, const alg_buffer_cfg& format,
                   const alg_buffer_cfg& reverseFormat);

    const alg_interface* Get() const { return instance.get(); }

private:
    std::unique_ptr<const alg_interface, void (*)(const alg_interface*)> instance;
};

// The defaults are a VoIP call's.
struct PlaybackConfig {
    uint32_t type = OUTPUT_DIRECT;
    audio_output_flags_t flags = AUDIO_OUTPUT_FLAG_VOIP_RX;
    uint32_t rate = 48000;
    audio_channel_mask_t channels = AUDIO_CHANNEL_OUT_MONO;
};

struct CaptureConfig {
    audio_source_t source = AUDIO_SOURCE_VOICE_COMMUNICATION;
    audio_input_flags_t flags = AUDIO_INPUT_FLAG_VOIP_TX;
    uint32_t rate = 48000;
    audio_channel_mask_t microphones = AUDIO_CHANNEL_IN_MONO;
    audio_channel_mask_t reference = AUDIO_CHANNEL_IN_MONO;
};

// A playback stream, open for as long as this lives. Its periods come one at a time; Start and Stop may run beside
// them.
class Playback {
public:
    Playback(Hal& hal, audio_io_handle_t handle, const PlaybackConfig& config = {});
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;
    ~Playback();

    void Start();
    void Stop();

    // One period, and the module's answer. `source` is used as working space.
    int Write(std::span<int16_t> source, std::span<int16_t> played);

    // The algorithm manager's chain. Empty where the library leaves the choice to the manager.
    std::string ChainName() const { return chain.name; }

private:
    Hal& hal;
    stream_out& record;
    alg_chain_info chain;
    std::optional<ModuleInstance> instance;
    std::atomic<bool> started = false;
};

// A capture stream, under the same rules.
class Capture {
public:
    Capture(Hal& hal, audio_io_handle_t handle, const CaptureConfig& config = {});
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture();

    void Start();
    void Stop();

    // One period, processed in place, and the module's answer.
    int Read(std::span<int16_t> microphones, std::span<const int16_t> reference);

    std::string ChainName() const { return chain.name; }

private:
    Hal& hal;
    stream_in& record;
    alg_chain_info chain;
    std::optional<ModuleInstance> instance;
    std::atomic<bool> started = false;
};

}  // namespace tarv::example
