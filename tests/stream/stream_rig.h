// The library between stand-ins for its scenes, devices and platform, so that the journal shows all that a stream does.
#pragma once

#include <algorithm>

#include "config/environment.h"
#include "device/tarv_device.h"
#include "platform/vesk_platform.h"
#include "scene/tarv_scene.h"
#include "support/overlap.h"
#include "support/phone_test.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv::test {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;
using Samples = std::vector<int16_t>;

constexpr int OUT = 13;
constexpr int OTHER_OUT = 21;
constexpr int IN = 14;
constexpr int OTHER_IN = 22;
constexpr int UNKNOWN = 99;
constexpr size_t MONO = FakeHal::PERIOD_FRAMES;  // samples in a period
constexpr size_t STEREO = 2 * MONO;
inline const std::string STREAM_DUMPS = "/data/vendor/log/audio_logs/audio_hook/";

// The notes since the last call that have one of the prefixes.
inline Lines TakeNotesOf(std::initializer_list<std::string_view> prefixes) {
    Lines notes = TakeNotes();
    std::erase_if(notes, [&](const std::string& note) {
        return std::ranges::none_of(prefixes, [&](std::string_view prefix) { return note.starts_with(prefix); });
    });
    return notes;
}

inline std::string BytesOf(const Samples& samples) {
    return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t)};
}

// Notes a question, and answers its own name when that is among the keys.
inline std::string AnswerOwnName(const std::string& name, const StrParams& keys) {
    Note(name + ".get", keys.ToStr());
    return keys.Has(name) ? name : "";
}

class SpyDevice : public TarvDevice {
public:
    explicit SpyDevice(std::string_view name) : name(name) {}

    int Init() override { return Called(name + ".init"); }
    std::string GetParameters(const StrParams& keys) override { return AnswerOwnName(name, keys); }
    void SetParameters(const StrParams& kv) override { Note(name + ".set", kv.ToStr()); }
    void BatteryReport() override { Note(name + ".battery"); }

    using TarvDevice::UpdatePowerStatus;
    void UpdatePowerStatus(std::string_view key, int value) override {
        ResultOf(name + ".status");
        Note(name, key, value);
    }

private:
    const std::string name;
};

// Active for every stream while `active` names it.
class SpyScene : public TarvScene {
public:
    SpyScene(std::string name, const std::atomic<const char*>& active) : name(std::move(name)), active(active) {}

    int Init() override { return Called(name + ".init"); }
    Value IsActive(int /*handle*/) override { return Value(name == active.load()); }
    void Start(TriggerSrc src, int handle) override { Note(name + ".start", src, handle); }
    void Stop(TriggerSrc src, int handle) override { Note(name + ".stop", src, handle); }
    void Update(TriggerSrc src, int handle) override { Note(name + ".update", src, handle); }
    std::string GetParameters(const StrParams& keys) override { return AnswerOwnName(name, keys); }
    void SetParameters(const StrParams& kv) override { Note(name + ".set", kv.ToStr()); }

private:
    const std::string name;
    const std::atomic<const char*>& active;
};

// The Vesk platform, with the hooks that it leaves empty. The library owns it.
class SpyPlatform : public VeskPlatform {
public:
    static SpyPlatform& Install() {
        auto* platform = new SpyPlatform;
        delete singleton.exchange(platform);
        return *platform;
    }

    int Init(const PlatformInfo* info) override { return VeskPlatform::Init(info) + Called("platform.init"); }
    int GetStreamPriority(const StreamFlags& actives) const override {
        const auto found = std::ranges::find(actives, priorityFlags, &StreamFlags::value_type::second);
        return found != actives.end() ? found->first : -1;
    }
    audio_devices_t GetStreamDevices(int handle, bool playback) override {
        return ownDevices.contains(handle) ? ownDevices.at(handle) : VeskPlatform::GetStreamDevices(handle, playback);
    }
    void UpdateStreamHandle(int handle, const std::string& event, TarvStreamPool<TarvStreamOut>&) override {
        Note("platform." + event, handle);
    }
    void RefreshSmartpaAlgoStatus() override { Note("platform.refresh_smartpa"); }
    std::string GetParameters(const StrParams& keys) override { return AnswerOwnName("platform", keys); }
    void SetParameters(const StrParams& kv) override { Note("platform.set", kv.ToStr()); }

    using TarvPlatform::reservedHandle;
    audio_output_flags_t priorityFlags = AUDIO_OUTPUT_FLAG_MMAP;  // of the stream whose devices count alone
    std::map<int, audio_devices_t> ownDevices;                    // by handle, in place of the HAL's
};

// A chain for 10 ms of 16 bits with one module of the fake library, which gives no echo reference back.
inline std::string Chain(const std::string& attributes, const std::string& map, const std::string& module,
                         const std::string& rates = "48000") {
    return "<AlgoChain interlaced='true' " + attributes + "><channels map='" + map + "'/><format sample_rate='" +
           rates +
           "' bit_width='16' frame_tms='10'/>"
           "<Algo class='AlgoPrepare' name='prepare' module='raw'/>"
           "<Algo class='AlgoLib' name='fake_algo' module='" +
           module + "'><channels dir='out' map='" + map.substr(0, map.find(",ec")) + "'/></Algo></AlgoChain>";
}

inline std::string PlayChain(const std::string& module, const std::string& condition = "") {
    return Chain("playback='true' " + condition, "left,right", module);
}

inline std::string CaptureChain(const std::string& module, const std::string& map = "main") {
    return Chain("playback='false'", map, module);
}

inline std::string Scene(const std::string& name, const std::string& chains, int priority = 1) {
    return "<Scene name='" + name + "' priority='" + std::to_string(priority) + "'>" + chains + "</Scene>";
}

// A DSP algorithm whose modes "near", "far" and "idle" send one message each.
inline std::string DspModes() {
    std::string modes;
    for (const auto& [name, value] : {std::pair{"near", "1"}, {"far", "2"}, {"idle", "9"}}) {
        modes += std::string("<Mode name='") + name +
                 "'><InMsgList><msg id='1' attr='NoResult,NoPacket' type='int' value='" + value +
                 "'/></InMsgList></Mode>";
    }
    return "<VirtualDsp><DspPszAlgo xml_name='psz'>" + modes + "</DspPszAlgo></VirtualDsp>";
}

constexpr const char* DSP_NEAR = "async c00c4170 01000000";
constexpr const char* DSP_FAR = "async c00c4170 02000000";
constexpr const char* DSP_IDLE = "async c00c4170 09000000";

inline std::string DspChain(const std::string& mode, const std::string& attributes = "playback='true'") {
    return "<DspAlgoChain " + attributes + "><DspAlgo name='DspPszAlgo' mode='" + mode + "'/></DspAlgoChain>";
}

// Periods, and what they leave in a dump, with the library's own scenes and devices.
class PeriodTest : public LibraryTest {
protected:
    PeriodTest() { InstallAlgo("fake_algo"); }

    // Both answer the period as the library left it.
    static Samples Write(int handle, Samples period = Samples(STEREO, 10)) {
        RefOutStream(handle, TARV_OP_WRITE, period.data(), period.size() * sizeof(int16_t));
        return period;
    }

    static Samples Read(int handle, Samples period = Samples(MONO, 10)) {
        RefInStream(handle, TARV_OP_READ, period.data(), period.size() * sizeof(int16_t));
        return period;
    }

    static void EarlyOpen(int handle, audio_channel_mask_t mask, audio_source_t source = AUDIO_SOURCE_MIC) {
        TarvEarlyOpenRecord record{AUDIO_FORMAT_PCM_16_BIT, FakeHal::RATE,           mask, 0, source,
                                   FakeHal::PERIOD_FRAMES,  AUDIO_DEVICE_IN_BACK_MIC};
        RefInStream(handle, TARV_OP_EARLY_OPEN, &record, sizeof record);
    }

    // For a stream that gets a chain: lets the build end first, so that the journal's order is known.
    static void OpenAndAwaitChain(int handle) {
        const std::string built = "stream " + std::to_string(handle) + ": create algo chain";
        const int earlier = CountLogged(built);
        In(handle, {TARV_OP_OPEN});
        ASSERT_TRUE(AwaitLogged(built, earlier + 1));
    }

    static void SetDumpProperty(std::string_view value) {
        MiscHelps::PropertySetValue(Environment::DUMP_PROPERTY, value);
    }

    // What the newest dump of a stream, such as "out_13", holds under that key.
    std::string Dumped(const std::string& stream, const std::string& key) const {
        const std::string directory = Newest(STREAM_DUMPS, "pcm_" + stream + "_") + "/";
        return ReadFile(Newest(directory, key + "-"));
    }

private:
    std::string Newest(const std::string& directory, const std::string& prefix) const {
        std::string newest = "none";
        for (const std::string& name : List(directory)) {
            newest = name.starts_with(prefix) ? name : newest;
        }
        return directory + newest;
    }
};

// The same between the stand-ins. The HAL has the playback stream OUT and the capture stream IN.
class StreamRig : public PeriodTest {
protected:
    StreamRig() {
        TarvScene::GetClassMap() = {};
        for (const char* name : {"CommonScene", "PreprcScene", "RecordScene", "VoipScene"}) {
            const auto make = [this, name] { return std::make_unique<SpyScene>(name, activeScene); };
            TarvScene::RegisterClassFunc(name, make, false);
        }
        TarvDevice::GetClassMap() = {};
        for (const std::string_view name : {SMARTPA_DEVICE, SENSOR_DEVICE, TDD_DEVICE, THIRD_MODEM}) {
            TarvDevice::RegisterClassFunc(std::string(name), [name] { return std::make_unique<SpyDevice>(name); });
        }
    }

    // With these chains in the scene that is active at first.
    void BootWith(const std::string& chains, const std::string& expressions = "") {
        Boot("<Scenes>" + Scene("VoipScene", chains) + "</Scenes>" + DspModes(), expressions);
    }

    // What the amplifier was told since the notes were last taken.
    static Lines TakeStatuses() {
        Lines statuses = TakeNotes("SmartpaDevice ");
        for (std::string& status : statuses) {
            std::istringstream(status) >> status >> status;
        }
        return statuses;
    }

    std::atomic<const char*> activeScene = "VoipScene";
    SpyPlatform& platform = SpyPlatform::Install();
    stream_out& out = hal.AddOutput(OUT);
    stream_in& in = hal.AddInput(IN);
};

}  // namespace tarv::test
