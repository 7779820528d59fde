#pragma once

#include <set>

#include "platform/vesk_platform.h"
#include "support/overlap.h"
#include "support/phone_test.h"

namespace tarv::test {

inline const std::string LOOP_PCMS = " in_pcm_config='1,48000,96,2,0' out_pcm_config='2,48000,96,2,0'";

// A product that has all that Vesk leaves out. What the scenes ask of it goes to the journal.
class ProductPlatform : public VeskPlatform {
public:
    static void Install() { delete singleton.exchange(new ProductPlatform); }

    int SendDspMsg(int type, void* request, uint32_t length, void* answer, uint32_t answerLength) override {
        ResultOf("dsp.before");
        Note("dsp", type, Hex({static_cast<char*>(request), length}));
        return VeskPlatform::SendDspMsg(type, request, length, answer, answerLength);
    }
    void SetDeviceMute(bool state, const std::string& direction, const std::string& key) override {
        Note(state ? "mute" : "unmute", direction, key);
    }
    int EnableLvmMode(StrParams& params) override { return Called("lvm", params.GetCptr()); }
    bool IsHiresPlayStream(int handle) override { return ResultOf("hires " + std::to_string(handle)) != 0; }
    bool IsUsbSupportSampleRates(uint32_t rate) override { return ResultOf("usb " + std::to_string(rate)) != 0; }

    int AudioRouteApply(const std::string& route) override { return Called("route.apply", route); }
    int AudioRouteReset(const std::string& route) override { return Called("route.reset", route); }
    pcm* PcmOpenOut(int id, pcm_config* config) override { return Open("pcm.open_out", id, *config); }
    pcm* PcmOpenIn(int id, pcm_config* config) override { return Open("pcm.open_in", id, *config); }
    int PcmStart(pcm* handle) override { return Called("pcm.start", *reinterpret_cast<int*>(handle)); }
    int PcmClose(pcm* handle) override {
        const std::unique_ptr<int> id(reinterpret_cast<int*>(handle));
        return Called("pcm.close", *id);
    }

    std::unique_ptr<TarvLoopStream> CreateLoopStream(const std::string& name) override {
        return std::make_unique<Loop>(name);
    }

private:
    struct Loop : TarvLoopStream {
        explicit Loop(std::string name) : name(std::move(name)) {}
        void Start() override { Note("start", name); }
        void Stop() override { Note("stop", name); }
        std::string name;
    };

    static pcm* Open(const char* call, int id, const pcm_config& config) {
        EXPECT_THAT((std::vector<int64_t>{config.channels, config.rate, config.period_size, config.period_count,
                                          config.format, config.start_threshold, config.stop_threshold,
                                          config.silence_threshold, config.silence_size, config.avail_min}),
                    ElementsAre(1, 48000, 8, 2, 0, 0, 0x7FFFFFFF, 0, 0, 0));
        Note(call, id);
        return reinterpret_cast<pcm*>(new int(id));
    }
};

// The library on that product.
class SceneTest : public LibraryTest {
protected:
    struct Step {
        std::string setting;
        Lines calls = {};  // all that the journal gets, in order
        Lines log = {};    // every error in order, and other lines that must be there
    };

    SceneTest() { ProductPlatform::Install(); }

    static std::string Scene(const std::string& name, int priority, const std::string& content = "") {
        return "<Scene name='" + name + "' priority='" + std::to_string(priority) + "'>" + content + "</Scene>";
    }
    static std::string Scenes(const std::string& scenes) { return "<Scenes>" + scenes + "</Scenes>"; }
    static std::string Configs(const std::string& name, const std::string& configs) {
        return Scenes(Scene(name, 1, "<Configs>" + configs + "</Configs>"));
    }

    // It gives a custom key, which is also its name, in both directions.
    static std::string Rule(const std::string& condition, const std::string& key) {
        return "<expression name='" + Escaped(key) + "' value='" + Escaped(condition) + "' custom_key='" +
               Escaped(key) + "' out_device='AUDIO_DEVICE_NONE' in_device='AUDIO_DEVICE_NONE'/>";
    }
    static std::string Group(const std::string& name, const std::string& rules) {
        return "<ExpressionGroup name='" + Escaped(name) + "'>" + rules + "</ExpressionGroup>";
    }

    // A mode of a DSP algorithm that sends one number, which the journal shows as "dsp 1 0N000000".
    static std::string DspMode(const std::string& name, int number) {
        return "<Mode name='" + name + "'><InMsgList><msg id='1' attr='NoResult,NoPacket' type='int' value='" +
               std::to_string(number) + "'/></InMsgList></Mode>";
    }
    static std::string DspChain(const std::string& key, const std::string& algo, const std::string& mode) {
        return "<DspAlgoChain playback='true' custom_key='" + key + "'><DspAlgo name='" + algo + "' mode='" + mode +
               "'/></DspAlgoChain>";
    }

    // Expressions that let Holds ask for these conditions.
    std::string Watch(const Lines& conditions) {
        std::string groups;
        for (const std::string& condition : conditions) {
            watched.insert(condition);
            groups += Group(condition, Rule(condition, "held"));
        }
        return groups;
    }

    bool Holds(const std::string& condition, int handle = TARV_ALL_STREAMS, audio_devices_t device = 0) const {
        EXPECT_TRUE(watched.contains(condition)) << condition;
        return GetTarvOutDeviceByGroup(handle, device, condition.c_str(), nullptr, 0) != TARV_NO_DEVICE;
    }

    static std::string OutKey(audio_devices_t device, int handle = TARV_ALL_STREAMS) {
        char key[64] = {};
        GetTarvOutDevice(handle, device, key, sizeof key);
        return key;
    }

    static std::string InKey(audio_devices_t device, int handle = TARV_ALL_STREAMS) {
        char key[64] = {};
        GetTarvInDevice(handle, device, key, sizeof key);
        return key;
    }

    // Empty when the stream has none.
    static std::string ActiveScene(int handle) {
        for (const std::string& name : AllScenes()) {
            if (IsSceneActive(handle, name.c_str())) {
                return name;
            }
        }
        return {};
    }

    static Lines AllScenes() {
        return {"AudioLoopScene", "BsdPhoneScene",   "CommonScene",       "HearProtectScene",    "KaraokeScene",
                "LvmScene",       "MmiScene",        "PreprcScene",       "RecordScene",         "RideModeScene",
                "SosScene",       "SoundBoostScene", "SoundEnhanceScene", "UltraProximityScene", "VoiceCallScene",
                "VoipRxScene",    "VoipScene"};
    }

    static Lines Starting(const std::string& prefix, Lines lines) {
        std::erase_if(lines, [&](const std::string& line) { return !line.starts_with(prefix); });
        return lines;
    }

    static void Play(const std::vector<Step>& steps) {
        Set("");  // the first setting reports the sections that the configuration lacks
        for (const Step& step : steps) {
            SCOPED_TRACE(step.setting.substr(0, 120));
            TakeLog();
            TakeNotes();
            Set(step.setting);
            EXPECT_EQ(TakeNotes(), step.calls);
            const Lines log = TakeLog();
            EXPECT_EQ(Starting("E ", log), Starting("E ", step.log));
            EXPECT_THAT(log, ::testing::IsSupersetOf(step.log));
        }
    }

    static void SetDspResult(int result) {
        AnswerDsp([result](auto, auto) { return result; });
    }

private:
    static std::string Escaped(const std::string& text) {
        std::string escaped;
        for (const char c : text) {
            escaped += c == '&' ? "&amp;" : std::string(1, c);
        }
        return escaped;
    }

    std::set<std::string> watched;
};

}  // namespace tarv::test
