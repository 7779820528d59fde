// Chains as a scene's XML describes them, and a stream's way of running them.
#pragma once

#include <dlfcn.h>

#include "algo/algo_chain.h"
#include "support/phone_test.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv::test {

using Samples = std::vector<int16_t>;

// These show up in expected texts: "stream 7" in the log, and "4 2" in the notes of init.
constexpr int STREAM = 7;
constexpr audio_devices_t IN_DEVICE = 4;
constexpr audio_devices_t OUT_DEVICE = 2;

// The attributes of a format element. By default a period is two frames of 16 bits.
inline std::string FormatAttrs(const std::string& rates = "2000", unsigned ms = 1, unsigned bits = 16) {
    // The rates may be a list with commas, such as 8000,48000.
    return "bit_width='" + std::to_string(bits) + "' frame_tms='" + std::to_string(ms) + "' sample_rate='" + rates +
           "'";
}

// The channels are places in the map, counted from 0, and dir is in, out or both with a comma.
inline std::string FormatXml(const std::string& dir, const std::string& channels, const std::string& attrs) {
    return "<format dir='" + dir + "' channel_no='" + channels + "' " + attrs + "/>";
}

inline std::string MapXml(const std::string& dir, const std::string& map) {
    return "<channels dir='" + dir + "' map='" + map + "'/>";
}

// The library is looked for as lib, the name and .so, while messages call the step by its name, an
// underscore and its module.
inline std::string LibStep(const std::string& name, const std::string& module, const std::string& children = "",
                           const std::string& attrs = "") {
    return "<Algo class='AlgoLib' name='" + name + "' module='" + module + "' " + attrs + ">" + children + "</Algo>";
}

inline std::string FakeStep(const std::string& module, const std::string& children = "") {
    return LibStep("fake_algo", module, children);
}

inline std::string SubStep(const std::string& module, const std::string& map = "main") {
    return LibStep("fake_algo", module, MapXml("in,out", map), "submodule='true'");
}

// The empty module makes its name in error lines "prepare_".
inline std::string PrepareStep(const std::string& children = "") {
    return "<Algo class='AlgoPrepare' name='prepare' module=''>" + children + "</Algo>";
}

// Tests also fill this by position, so the order of the fields must stay.
struct ChainXml {
    std::string map = "main";
    std::string steps;
    bool interlaced = true;
    bool playback = false;
    std::string format = FormatAttrs();

    std::string Text() const {
        return std::string("<AlgoChain playback='") + (playback ? "true" : "false") + "' interlaced='" +
               (interlaced ? "true" : "false") + "'><channels map='" + map + "'/><format " + format + "/>" + steps +
               "</AlgoChain>";
    }
};

inline AlgoFormat MakeFormat(std::initializer_list<uint32_t> rates, uint32_t ms = 1, uint32_t bits = 16) {
    AlgoFormat format;
    for (const uint32_t rate : rates) {
        format.SetRate(rate);
    }
    format.SetFrameTms(ms);
    format.SetBitWidth(bits);
    return format;
}

class ChainTest : public PhoneTest {
protected:
    ChainTest() { InstallAlgo("fake_algo"); }

    // Stores an AlgoChain element, and answers its uid.
    int Load(const std::string& element) const {
        // Answers NO_CHAIN for an element that cannot be stored. The parser is moved down to the
        // AlgoChain element before the configuration is created from it.
        WriteFile("/scene.xml", "<Scene>" + element + "</Scene>");
        ParseXml scene("/scene.xml");
        EXPECT_EQ(scene.GetChildrenNode("-TAlgoChain", true), 0);
        return AlgoChainConfig::Create(scene);
    }

    AlgoChain::Info InfoOf(const ChainXml& xml, const std::string& scene = "VoipScene") const {
        const int uid = Load(xml.Text());
        EXPECT_NE(uid, NO_CHAIN);
        // The stream stays at 48000 Hz and 20 ms whatever format the chain's XML asks for.
        return {STREAM, uid, scene, MakeFormat({48000}, 20), IN_DEVICE, OUT_DEVICE};
    }

    void Build(const ChainXml& xml, const std::string& scene = "VoipScene") {
        const int result = chain.Create(InfoOf(xml, scene));
        // A build may fail here, as many tests want it to. What is checked is that the result
        // agrees with the chain: -1 leaves an empty description, 0 a filled one.
        EXPECT_EQ(result, chain.GetDesc().empty() ? -1 : 0);
    }

    // What one period makes of `audio`. The buffers are exactly as long as their samples, for the sanitizer's sake.
    Samples Period(Samples audio, const Samples& reference = {}) {
        // The chain works in place on the copy in audio, so input that no step changes comes back
        // as it was. The reference is copied as well, to show that the chain leaves it alone.
        Samples second = reference;
        const RawBuf raws[] = {{audio.data(), audio.size() * sizeof(int16_t)},
                               {second.data(), second.size() * sizeof(int16_t)}};
        chain.Process(RawBufs(raws, reference.empty() ? 1 : 2), dump);
        EXPECT_EQ(second, reference);
        return audio;
    }

    // The error lines since the log was last taken.
    static Lines TakeErrors() {
        // Takes the whole log and drops the other lines for good, so a test that needs those has
        // to call TakeLog first.
        Lines errors;
        for (const std::string& line : TakeLog()) {
            if (line.starts_with("E ")) {
                errors.push_back(line.substr(2));
            }
        }
        return errors;
    }

    bool IsLoaded(const std::string& name) const {
        // RTLD_NOLOAD finds a library only if it is already loaded, but a hit still adds a
        // reference. Without the dlclose the check itself would keep the library loaded, and later
        // checks would be wrong.
        void* library = dlopen(PathOf("/vendor/lib64/soundfx/lib" + name + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        return library != nullptr && dlclose(library) == 0;
    }

    StreamDump dump;
    // Destroyed before the PhoneTest base, so a chain still in use at the end of a test is taken
    // down while the base is intact.
    AlgoChainWrap chain;
};

}  // namespace tarv::test
