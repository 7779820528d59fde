// The call by which the cost of a period is measured, for programs that link the library.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "effect_chain_host/alg_manager.h"
#include "sound_unit_hub/workstation.h"
#include "support/fake_hal.h"
#include "support/temp_phone.h"
#include "tarv/tarv_audio.h"

namespace tarv::test {

// An instance of one of the library's two modules, with 10 ms buffers at 48 kHz, as the algorithm manager runs it.
class ManagedStream {
public:
    // The result is sized from the audio, which works because audio is declared first. Two
    // channels give 480 * 2 = 960 samples in each of them, while the echo is mono and holds 480.
    ManagedStream(const alg_module* module, int handle, uint32_t channels)
        : audio(FakeHal::PERIOD_FRAMES * channels), result(audio.size()), echo(FakeHal::PERIOD_FRAMES), module(module) {
        alg_chain_info info{};
        info.io_handle = handle;
        module->create(&itf);
        Configure(ALG_CMD_SET_CONFIG, channels);
        Configure(ALG_CMD_SET_CONFIG_REVERSE, 1);
        itf->Command(itf, ALG_CMD_INIT, sizeof info, &info, nullptr, nullptr);
    }
    // A copy would release the same instance a second time.
    ManagedStream(const ManagedStream&) = delete;
    ManagedStream& operator=(const ManagedStream&) = delete;
    ~ManagedStream() { module->release(itf); }

    int Period() { return Run(itf->Process, audio); }
    // The result buffer is shared with Period, so a reverse period may overwrite the result of the
    // last one.
    int ReversePeriod() { return Run(itf->ProcessReverse, echo); }

    std::vector<int16_t> audio;  // processed in place
    std::vector<int16_t> result;
    std::vector<int16_t> echo;

private:
    void Configure(alg_command command, uint32_t channels) {
        // Input and output get the same format. Only the channel count differs between the two
        // configurations: the stream's own, and one for the reverse direction.
        const alg_buffer_cfg format{FakeHal::RATE, channels, AUDIO_FORMAT_PCM_16_BIT, {}, FakeHal::PERIOD_FRAMES, 0};
        const alg_module_cfg config{format, format};
        itf->Command(itf, command, sizeof config, &config, nullptr, nullptr);
    }

    int Run(decltype(alg_interface::Process) process, std::vector<int16_t>& samples) {
        // The descriptors are built anew for each call, so a size that the module changes in one
        // period does not carry over to the next. Sizes are in bytes: 960 samples make 1920.
        alg_buffer first{samples.size() * sizeof(int16_t), 0, samples.data()};
        alg_buffer second{result.size() * sizeof(int16_t), 0, result.data()};
        return process(itf, &first, &second);
    }

    const alg_module* module;
    const alg_interface* itf = nullptr;
};

// A VoIP call in both directions, with every scene and the example plug-ins. Only the last expression of the "primary"
// group holds, and it gives the custom key that the chains ask for. Throws unless the chains really run.
class ReferenceCall {
public:
    struct Shape {
        int expressions = 20;
        uint32_t channels = 2;
        int captures = 1;
        bool cancelEcho = false;  // in place of the pass-through module, on the captures
    };

    static constexpr int PLAYBACK_HANDLE = 13;
    static constexpr int FIRST_CAPTURE_HANDLE = 21;

    // Once for the process.
    static void Equip(const TempPhone& phone) {
        // A second call would throw here, as the symbolic link already exists.
        phone.InstallAlgo("fake_algo");
        phone.InstallAlgo("aec");
        for (const char* plugin : {"ampkit", "dropdetect", "TarvAsd"}) {
            dlopen((TARV_BINARY_DIR "/lib/plugins/lib" + std::string(plugin) + ".so").c_str(), RTLD_NOW);
        }
    }

    // Brings the call up in the order of a host: configuration, module, mode, captures, playback.
    // Throws std::out_of_range at once if the library offers no module.
    ReferenceCall(const TempPhone& phone, const Shape& shape) : module(GetAudioModules().at(0)) {
        phone.WriteConfig(Scenes(shape) + Expressions(shape.expressions));
        // An earlier ReferenceCall leaves the log discarded, and the checks below would then find
        // nothing.
        TempPhone::CaptureLog();
        module->Init(&hal.adev);
        hal.adev.mode = AUDIO_MODE_IN_COMMUNICATION;
        module->SetMode(&hal.adev, AUDIO_MODE_IN_COMMUNICATION);
        // Captures come first, so that stream `index` is capture `index` and the playback is the
        // last one.
        for (int index = 0; index < shape.captures; ++index) {
            StartCapture(FIRST_CAPTURE_HANDLE + index, shape.channels);
        }
        StartPlayback(shape.channels);
        // One period for each stream before the check, so that it also sees what processing logs,
        // not only what the set-up does.
        for (ManagedStream& stream : streams) {
            stream.Period();
        }
        // Chain writes two algorithms for each direction, and each stream has to log a chain of
        // that size once: one capture and the playback make 2 lines. Lines that were captured
        // earlier and not taken count too.
        if (TempPhone::CountLogged("chain size=2") != shape.captures + 1 || TempPhone::Logged("dlopen") ||
            TempPhone::Logged("create fail") || TempPhone::Logged("out bytes") || TempPhone::Logged("memcpy_s")) {
            throw std::runtime_error("the reference call did not come up");
        }
        // Leaves no lines behind and stops the capture, so that it adds nothing to the periods
        // measured later.
        TempPhone::TakeLog();
        TempPhone::DiscardLog();
    }
    ReferenceCall(const ReferenceCall&) = delete;
    ReferenceCall& operator=(const ReferenceCall&) = delete;

    ~ReferenceCall() {
        // Left to the members' destruction, the instances would be released only after DeInit.
        streams.clear();
        module->DeInit(&hal.adev);
    }

    ManagedStream& Playback() { return streams.back(); }
    // Throws std::out_of_range beyond the last stream. An index equal to the number of captures
    // gives the playback.
    ManagedStream& Capture(int index = 0) { return streams.at(index); }

    void RouteTo(audio_devices_t devices) {
        // The record changes between the two events: the first is sent while it still holds the
        // old devices, the second once it holds the new ones.
        AudioEventManager::GetInstance().Notify(EVENT_BEFORE_DEVICE_UPDATE, &hal.adev, this);
        hal.adev.out_devices = devices;
        AudioEventManager::GetInstance().Notify(EVENT_AFTER_DEVICE_UPDATE, &hal.adev, this);
    }

private:
    void StartCapture(int handle, uint32_t channels) {
        stream_in& in = hal.AddInput(handle, AUDIO_SOURCE_VOICE_COMMUNICATION);
        // One bit for each channel, so 4 channels give 0xF. The count has to stay below 32, the
        // width of the shifted value.
        in.channel_mask = AUDIO_CHANNEL_BY_INDEX | ((1U << channels) - 1);
        // One reference channel, to match the single "ec" in the chain's map and the mono reverse
        // configuration.
        in.ec_channel_mask = AUDIO_CHANNEL_IN_MONO;
        module->InOpen(&in);
        module->InStart(&in);
        streams.emplace_back(GetModuleStreamIn(), handle, channels);
    }

    // Flagged so that the pop-noise plug-in runs too.
    void StartPlayback(uint32_t channels) {
        stream_out& out = hal.AddVoipOutput(PLAYBACK_HANDLE);
        // Replaces the mono mask that AddVoipOutput sets: 2 channels give 0x3.
        out.config.channel_mask = (1U << channels) - 1;
        // Added to the flags already there, since those mark the output as a call's downlink.
        out.config.flags |= AUDIO_OUTPUT_FLAG_DIRECT_PCM;
        module->OutOpen(&out);
        module->OutStart(&out);
        streams.emplace_back(GetModuleStreamOut(), PLAYBACK_HANDLE, channels);
    }

    // The raw channels are numbered. A module knows only six positions, so for it further channels repeat the last.
    static std::string Chain(bool playback, uint32_t channels, const std::string& algo) {
        // For a capture of 8 channels, the raw map is "0,1,2,3,4,5,6,7,ec" and the named one goes
        // from "main" to "right bottom", which then stands three times before "ec". Both maps have
        // to keep the same number of entries. For a stereo playback they are "0,1" and
        // "left,right".
        const Lines positions = playback ? Lines{"left", "right", "third", "forth", "fifth", "sixth"}
                                         : Lines{"main", "top", "left top", "right top", "left bottom", "right bottom"};
        std::string raw(1, '0');
        std::string named = positions.front();
        for (size_t channel = 1; channel < channels; ++channel) {
            raw.append(",").append(std::to_string(channel));
            named.append(",").append(positions[std::min(channel, positions.size() - 1)]);
        }
        const std::string echo = playback ? "" : ",ec";
        return std::string("<AlgoChain interlaced='true' custom_key='voip' playback='") +
               (playback ? "true" : "false") + "'><channels map='" + raw + echo +
               "'/><format bit_width='16' frame_tms='10' sample_rate='48000'/>" +
               "<Algo class='AlgoPrepare' name='prepare' module='raw'/><Algo class='AlgoLib' " + algo +
               "><channels dir='in' map='" + named + echo + "'/><channels dir='out' map='" + named +
               "'/></Algo></AlgoChain>";
    }

    // Only VoipScene has chains, one for each direction, and the other scenes stay empty.
    // Cancelling the echo changes the capture chain alone.
    static std::string Scenes(const Shape& shape) {
        const std::string pass = "name='fake_algo' module='pass'";
        return "<Scenes><Scene name='MmiScene' priority='1'/><Scene name='VoiceCallScene' priority='2'/>"
               "<Scene name='RideModeScene' priority='3'/><Scene name='VoipScene' priority='4'>" +
               Chain(true, shape.channels, pass) +
               Chain(false, shape.channels, shape.cancelEcho ? "name='aec' module='aec_module'" : pass) +
               "</Scene><Scene name='VoipRxScene' priority='5'/><Scene name='UltraProximityScene' priority='6'/>"
               "<Scene name='AudioLoopScene' priority='7'/></Scenes>";
    }

    // Every one serves both directions, and most fail only at their last factor.
    static std::string Expressions(int count) {
        // The text goes into XML attributes, so each & has to be written as an entity.
        constexpr const char* MISSES[] = {
            "mode=2,audio_out_devices&amp;=0x1",  "mode=3,voip=1,audio_out_devices&amp;=0x4|0x8",
            "mmi=1,out_forcetype=speaker",        "voip=1,source=6|1999",
            "mode=3,karaoke=1,spk_use_submic=1",  "voip=1,mode=3,proximity=1",
            "mode!=2,audio_in_devices&amp;=0x10",
        };
        std::string text = "<expressions>";
        // With 20 expressions, the first 19 walk through the seven misses again and again, and
        // number 20 matches. A count of 1 leaves just the match. A count of 0 leaves nothing that
        // gives the key "voip".
        for (int index = 0; index < count; ++index) {
            const bool last = index == count - 1;
            text += std::string("<expression name='e' out_device='AUDIO_DEVICE_OUT_SPEAKER' ") +
                    "in_device='AUDIO_DEVICE_IN_BUILTIN_MIC' custom_key='" + (last ? "voip" : "other") + "' value='" +
                    (last ? "mode=3,voip=1" : MISSES[index % std::size(MISSES)]) + "'/>";
        }
        return text + "</expressions>";
    }

    // Declared first and so destroyed last, because the module and the streams were opened on its
    // records.
    FakeHal hal;
    const std::shared_ptr<AudioBase> module;
    // A deque, because it builds its elements in place and does not move them as it grows.
    // ManagedStream can be neither copied nor moved, and references from Playback and Capture stay
    // valid.
    std::deque<ManagedStream> streams;
};

}  // namespace tarv::test
