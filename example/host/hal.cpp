/*
 * Loads the audio library, takes the HAL's part towards it, and drives playback and capture
 * streams through it. Control runs both ways: Hal calls the library's module, and the library
 * calls back through the hooks in the shared audio_device. A stream fills its record, has a chain
 * matched from it, builds a ModuleInstance for that chain, takes a slot in the device, and then
 * reports itself open. Samples bypass Hal's module: Write and Read hand them straight to the
 * stream's ModuleInstance.
 */
#include "host/hal.h"

#include <dlfcn.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "effect_chain_host/workstation.h"
#include "host/phone.h"
#include "sound_unit_hub/workstation.h"
#include "tarv/tarv_audio.h"

namespace tarv::example {
namespace {

void Require(bool ok, const std::string& failure) {
    if (!ok) {
        throw std::runtime_error(failure);
    }
}

// The handle is written once, because another stream's open reads it in every record that it passes.
template <typename Record>
Record& RecordOf(std::map<audio_io_handle_t, Record>& records, std::mutex& lock, audio_io_handle_t handle) {
    const std::lock_guard guard(lock);
    const auto [entry, isNew] = records.try_emplace(handle);
    if (isNew) {
        entry->second.io_handle = handle;
    }
    // A std::map never moves its nodes, so the reference stays good after the lock is released and
    // while other handles are added. Opening a handle again yields the same record.
    return entry->second;
}

// Replaces `from` with `to` in the first slot that holds it.
template <typename Record, size_t SLOTS>
bool ReplaceSlot(std::atomic<Record*> (&slots)[SLOTS], std::type_identity_t<Record*> from,
                 std::type_identity_t<Record*> to) {
    for (std::atomic<Record*>& slot : slots) {
        // A failed exchange overwrites `expected` with what the slot held, so each slot needs a
        // fresh copy of `from`. The exchange is atomic, so two opens cannot claim the same empty
        // slot.
        if (Record* expected = from; slot.compare_exchange_strong(expected, to)) {
            return true;
        }
    }
    return false;
}

// The record must be filled in before this, because the match is made from it.
template <typename Record>
alg_chain_info ChainFor(Record& record) {
    alg_chain_info chain{};
    chain.io_handle = record.io_handle;
    MatchAlgChain(record, chain);
    return chain;
}

// The channel count is the number of bits set in the mask: 0x3 gives 2. At 48000 Hz a period is
// 48000 * 10 / 1000 = 480 frames.
alg_buffer_cfg FormatOf(uint32_t rate, audio_channel_mask_t channels) {
    alg_buffer_cfg format{};
    format.rate = rate;
    format.channels = std::popcount(channels);
    format.format = AUDIO_FORMAT_PCM_16_BIT;
    format.period_size = PeriodFrames(rate);
    return format;
}

// Wraps the caller's samples without copying them, so they must outlast the call that uses the
// buffer. The size is in bytes: 480 mono samples give 960.
alg_buffer BufferOf(std::span<const int16_t> samples) {
    return {samples.size_bytes(), 0, const_cast<int16_t*>(samples.data())};
}

}  // namespace

Hal::Hal() : library(dlopen((LibraryDirectory() / "libTarvAudio.so").c_str(), RTLD_NOW), dlclose) {
    if (library == nullptr) {
        throw std::runtime_error(dlerror());
    }
    // Asked for only once the library is loaded, since the library registers them. The last one in
    // the list is used.
    const std::vector<std::shared_ptr<AudioBase>> modules = GetAudioModules();
    Require(!modules.empty(), "the library registered no audio module");
    module = modules.back();
    SetHooks();
}

// DeInit still finds the library loaded here. `library` is declared before `module`, so it is
// closed after the module is let go.
Hal::~Hal() {
    DeInit();
}

void* Hal::Lookup(const char* name) const {
    void* address = dlsym(library.get(), name);
    Require(address != nullptr, std::string("the library does not export ") + name);
    return address;
}

// The hooks get base pointers and cast them to HalDevice and Mixer to reach Hal's state, so they
// work only for `device` and `mixer` themselves. select_devices takes routeLock, which is not
// recursive, so it must not be called on a thread that is already inside SelectDevices.
void Hal::SetHooks() {
    device.hal = this;
    device.route = &mixer;
    device.ops = &ops;
    device.select_devices = [](audio_device* adev, int) { static_cast<HalDevice*>(adev)->hal->SelectDevices({}); };
    device.get_primary_out_device = [](audio_device* adev) { return adev->out_devices.load(); };
    device.reset_route = [](audio_route* route) {
        auto* self = static_cast<Mixer*>(route);
        const std::lock_guard guard(self->lock);
        self->paths.clear();
    };
    device.apply_path = [](audio_route* route, const char* path) {
        auto* self = static_cast<Mixer*>(route);
        const std::lock_guard guard(self->lock);
        self->paths.emplace_back(path);
    };
    // A workstation's DSP has nothing to flush, and its sound card no controls.
    ops.trigger_dsp_log = [](audio_device*) {};
    ops.list_mixer_controls = [](::mixer*, char* buffer, int size) { std::snprintf(buffer, size, "no controls\n"); };
}

bool Hal::Init() {
    device.out_devices = AUDIO_DEVICE_OUT_EARPIECE;
    device.in_device = AUDIO_DEVICE_IN_BUILTIN_MIC;
    device.mode = AUDIO_MODE_NORMAL;
    initialised = true;  // a failure wants its DeInit too
    return module->Init(&device) == 0 && module->SetMode(&device, AUDIO_MODE_NORMAL) == 0;
}

void Hal::DeInit() {
    // Clearing the flag in the same step makes a second call, such as the destructor's after an
    // explicit DeInit, do nothing.
    if (std::exchange(initialised, false)) {
        module->DeInit(&device);
    }
}

Route Hal::SetOutDevices(audio_devices_t devices) {
    return SelectDevices(devices);
}

void Hal::SetMode(audio_mode_t mode) {
    device.mode = mode;
    module->SetMode(&device, mode);
    // No devices are named, so the current ones stay and only their route is chosen anew.
    SelectDevices({});
}

// The new devices are on record before the first event, so that the amplifier is off before its path goes.
Route Hal::SelectDevices(std::optional<audio_devices_t> devices) {
    const std::lock_guard guard(routeLock);
    const audio_devices_t wanted = devices.value_or(device.out_devices);
    device.out_devices = wanted;
    AudioEventManager::GetInstance().Notify(EVENT_BEFORE_DEVICE_UPDATE, &device, &wanted);

    Route route;
    route.outDevice = module->GetOutDevice(&device, wanted);
    // The keys are copied while routeLock is held, since a later choice may change them. A path
    // that cannot be set leaves an empty key, which still goes to ApplyRoute.
    route.outKey = module->SetOutputPath(&device) == 0 ? device.out_path_key.load() : "";
    route.inKey = module->SetInputPath(&device) == 0 ? device.in_path_key.load() : "";
    // Clearing the list here leaves only paths added since for the copy below. The mixer's lock
    // must not be held across ApplyRoute, because the apply_path hook takes it too.
    device.reset_route(&mixer);
    module->ApplyRoute(&device, route.outKey.c_str(), route.inKey.c_str());
    {
        const std::lock_guard mixerGuard(mixer.lock);
        route.extraPaths = mixer.paths;
    }

    AudioEventManager::GetInstance().Notify(EVENT_AFTER_DEVICE_UPDATE, &device, &wanted);
    return route;
}

void Hal::SetParameters(const std::string& kv) {
    module->SetParametersBypass(&device, kv.c_str(), kv.c_str());
}

std::optional<std::string> Hal::GetParameters(const std::string& keys) {
    // The answer is this side's to free; null means that there was none.
    const std::unique_ptr<char, void (*)(void*)> answer(module->GetParameters(&device, keys.c_str(), keys.c_str()),
                                                        std::free);
    return answer != nullptr ? std::optional<std::string>(answer.get()) : std::nullopt;
}

ModuleInstance::ModuleInstance(const alg_module& module, const alg_chain_info& chain, const alg_buffer_cfg& format,
                               const alg_buffer_cfg& reverseFormat)
    : instance(nullptr, module.release) {
    const alg_interface* made = nullptr;
    Require(module.create(&made) == 0, std::string("cannot create ") + module.name);
    // Owned before the first command, so that a refused one, which throws, still releases the
    // instance.
    instance.reset(made);

    const auto command = [&](alg_command code, const auto& data) {
        Require(made->Command(made, code, sizeof data, &data, nullptr, nullptr) == 0,
                std::string(module.name) + " refused command " + std::to_string(code));
    };
    command(ALG_CMD_SET_CONFIG, alg_module_cfg{format, format});
    command(ALG_CMD_SET_CONFIG_REVERSE, alg_module_cfg{reverseFormat, reverseFormat});
    command(ALG_CMD_INIT, chain);
}

Playback::Playback(Hal& hal, audio_io_handle_t handle, const PlaybackConfig& config)
    : hal(hal), record(RecordOf(hal.outputs, hal.recordsLock, handle)) {
    record.adev = &hal.device;
    record.output_type = config.type;
    record.format = AUDIO_FORMAT_PCM_16_BIT;
    record.sample_rate = config.rate;
    record.channel_mask = config.channels;
    record.period_size = PeriodFrames(config.rate);
    record.config = {config.rate, config.channels, record.format, config.flags};

    chain = ChainFor(record);
    instance.emplace(*hal.Entry<decltype(GetModuleStreamOut)>("GetModuleStreamOut")(), chain,
                     FormatOf(config.rate, config.channels), alg_buffer_cfg{});
    // The slot is taken once the record is complete, because other opens read records through the
    // slots. With no slot free this throws before OutOpen, so no OutClose is owed.
    Require(ReplaceSlot(hal.device.outputs, nullptr, &record), "too many playback streams");
    hal.module->OutOpen(&record);
}

Playback::~Playback() {
    Stop();
    // The instance goes before OutClose, and the slot is given up last, so the device lists the
    // record until the library has closed it.
    instance.reset();
    hal.module->OutClose(&record);
    ReplaceSlot(hal.device.outputs, &record, nullptr);
}

void Playback::Start() {
    // The exchange lets one caller through, so repeated starts reach the library once until a Stop
    // clears the flag.
    if (!started.exchange(true)) {
        hal.module->OutStart(&record);
    }
}

void Playback::Stop() {
    if (started.exchange(false)) {
        hal.module->OutStop(&record);
    }
}

int Playback::Write(std::span<int16_t> source, std::span<int16_t> played) {
    alg_buffer in = BufferOf(source);
    alg_buffer out = BufferOf(played);
    return instance->Get()->Process(instance->Get(), &in, &out);
}

Capture::Capture(Hal& hal, audio_io_handle_t handle, const CaptureConfig& config)
    : hal(hal), record(RecordOf(hal.inputs, hal.recordsLock, handle)) {
    const alg_buffer_cfg format = FormatOf(config.rate, config.microphones);
    record.adev = &hal.device;
    record.device = hal.device.in_device.load();
    record.source = config.source;
    record.channel_mask = record.client_channel_mask = config.microphones;
    record.ec_channel_mask = config.reference;
    record.format = format.format;
    record.sample_rate = config.rate;
    record.flags = config.flags;
    record.config = {.channels = format.channels, .rate = config.rate, .period_size = format.period_size};

    chain = ChainFor(record);
    instance.emplace(*hal.Entry<decltype(GetModuleStreamIn)>("GetModuleStreamIn")(), chain, format,
                     FormatOf(config.rate, config.reference));
    Require(ReplaceSlot(hal.device.inputs, nullptr, &record), "too many capture streams");
    hal.module->InOpen(&record);
}

Capture::~Capture() {
    Stop();
    instance.reset();
    hal.module->InClose(&record);
    ReplaceSlot(hal.device.inputs, &record, nullptr);
}

void Capture::Start() {
    if (!started.exchange(true)) {
        hal.module->InStart(&record);
    }
}

void Capture::Stop() {
    if (started.exchange(false)) {
        hal.module->InStop(&record);
    }
}

int Capture::Read(std::span<int16_t> microphones, std::span<const int16_t> reference) {
    const alg_interface* self = instance->Get();
    alg_buffer echo = BufferOf(reference);
    alg_buffer captured = BufferOf(microphones);
    // The reference goes in ahead of the microphones that hold its echo. An empty one skips this
    // step, and a nonzero answer is returned at once, with the microphones not processed.
    const int result = reference.empty() ? 0 : self->ProcessReverse(self, &echo, &echo);
    return result != 0 ? result : self->Process(self, &captured, &captured);
}

}  // namespace tarv::example
