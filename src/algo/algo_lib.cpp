/*
 * Runs one step of a software chain through the C interface of a module that is looked up by name
 * in a library. The constructor describes the step's ports and channel positions in ioFormat and
 * takes a share in the library; CreateHandle then makes the instance, which Init needs, and
 * Process passes it the audio of each period. Merge lets an instance take over another step as its
 * sub-module. The libraries lie in one table that all steps share, counted by user and guarded by
 * libsMutex, and Invoke searches the same table to carry a message from one module to another.
 */
#include "algo/algo_lib.h"

#include <algorithm>

#include "algo/algo_parameters.h"
#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/text.h"

namespace tarv {
namespace {

// In the order of the slots of algo_io_format_t.
constexpr std::string_view uplink_mic_map[] = {"main", "top", "left top", "right top", "left bottom", "right bottom"};
// InitPositions compares configured output channels with these spellings letter by letter and
// fails on any other name.
constexpr std::string_view downlink_map[] = {"left", "right", "third", "forth", "fifth", "sixth"};

// Modules know no other scene, so no other can run one.
constexpr std::pair<std::string_view, uint32_t> scene_type[] = {
    {"VoipScene", ALGO_SCENE_VOIP},
    {"RecordScene", ALGO_SCENE_RECORD},
    {"PreprcScene", ALGO_SCENE_PREPROCESS},
};

// Init hands this to a module that has a set_transmit_callback.
constexpr algo_transmit_t AlgoTransmit = Algo::Invoke;

}  // namespace

// GetMoudleApi, GetSubModule, Invoke and ReleaseLibrary lock this themselves. A std::mutex cannot
// be locked twice by one thread, so none of them may be called with it held.
std::mutex AlgoLib::libsMutex;
std::map<std::string, std::unique_ptr<AlgoModule>> AlgoLib::algoLibs;

TARV_REGISTER_CLASS(AlgoRegister, AlgoLib);

// When the format cannot be described, the constructor leaves before it takes a library, so no
// user is counted; the destructor's check of `library` covers that case.
AlgoLib::AlgoLib(int chainUid, const AlgoConfig& config, int stream, const AlgoFormat& streamFormat)
    : Algo(chainUid, config, stream, streamFormat) {
    if (InitIoFormat() != 0) {
        return;
    }
    const std::lock_guard guard(libsMutex);
    // This adds an empty entry for a new name, which has to be filled before the lock is released,
    // because other methods use the entries without a null check.
    std::unique_ptr<AlgoModule>& entry = algoLibs[name];
    if (entry == nullptr) {
        entry = std::make_unique<AlgoModule>(name);
    } else {
        // Only further users are counted here, so a new AlgoModule has to start at 1: two steps
        // bring it to 2, and the second release brings it to 0.
        entry->IncrRefCnts();
    }
    // The table owns the module; this pointer is good only while the step holds its share.
    library = entry.get();
    Print("AlgoLib");
}

// The sub-modules go last: the instance may use their code and their formats until it is destroyed.
AlgoLib::~AlgoLib() {
    TARV_LOGD("~AlgoLib stream %{public}d: bSubAlgo=%{public}d", stream, bSubAlgo);
    // The instance has to go before the library is released, since releasing may erase the
    // AlgoModule that `api` came from.
    if (!bSubAlgo) {
        Destroy();
    }
    if (library != nullptr) {
        ReleaseLibrary();
    }
    // The last one taken goes first. Each takes libsMutex in its own destructor, so the lock must
    // be free here.
    while (!subAlgos.empty()) {
        subAlgos.pop_back();
    }
}

// After the erase `library` points to a destroyed object, so nothing may use it past this call.
void AlgoLib::ReleaseLibrary() {
    const std::lock_guard guard(libsMutex);
    library->DecrRefCnts();
    TARV_LOGI("~AlgoLib stream %{public}d: name=%{public}s, Ref=%{public}d", stream, name, library->GetRefCnts());
    if (library->GetRefCnts() == 0) {
        TARV_LOGI("AlgoLib stream %{public}d: to erase algo for %{public}s_%{public}s", stream, name, module);
        algoLibs.erase(name);
    }
    Print("~AlgoLib");
}

// Both position tables start as absent, and only channels named in the map get an index. Playback
// fills the output table and leaves the microphones absent; capture does the reverse.
int AlgoLib::InitIoFormat() {
    std::ranges::fill(ioFormat.micPositionMap, ALGO_POSITION_ABSENT);
    std::ranges::fill(ioFormat.outChannelMap, ALGO_POSITION_ABSENT);
    if (InitPortFormat(true) != 0 || InitPortFormat(false) != 0) {
        return -1;
    }
    return IsPlayBack() ? InitOutputMap() : InitMicMap();
}

int AlgoLib::InitPortFormat(bool in) {
    const int count = GetPortNum(in);
    (in ? ioFormat.inPortNum : ioFormat.outPortNum) = static_cast<int16_t>(count);
    (in ? ioFormat.inInterlaced : ioFormat.outInterlaced) = static_cast<uint8_t>(IsInterlaced());
    // The limit is checked before the loop, which indexes the port array by every number below
    // count.
    if (count > ALGO_MAX_PORTS) {
        TARV_LOGE("AlgoLib stream %{public}d: ports num %{public}d over for %{public}s_%{public}s", stream, count, name,
                  module);
        return -1;
    }
    TARV_LOGD("AlgoLib stream %{public}d: %{public}s ports=%{public}d", stream, in ? "in" : "out", count);
    for (int index = 0; index < count; ++index) {
        const AlgoFormat format = GetPortFormat(in, index);
        algo_port_format_t& port = (in ? ioFormat.inPorts : ioFormat.outPorts)[index];
        // A port has room for one rate, so of a list such as 48000,16000 it gets the first, 48000;
        // an empty list gives 0.
        port.rate = format.Rate();
        port.channels = static_cast<int16_t>(GetPortChannels(in, index));
        port.bitWidth = static_cast<int16_t>(format.BitWidth());
        port.frameMs = static_cast<int16_t>(format.FrameTms());
        TARV_LOGD(
            "AlgoLib stream %{public}d: ports "
            "no=%{public}d,rate=%{public}u,bits=%{public}d,t=%{public}d,chs=%{public}d",
            stream, index, port.rate, port.bitWidth, port.frameMs, port.channels);
    }
    return 0;
}

int AlgoLib::InitMicMap() {
    return InitPositions(true, uplink_mic_map, ioFormat.micPositionMap);
}

int AlgoLib::InitOutputMap() {
    return InitPositions(false, downlink_map, ioFormat.outChannelMap);
}

// Turns a list of names into a table from position to channel index. For microphones ec,main,top
// the result is 1 in the slot of main and 2 in that of top, because ec is skipped but still counts
// as channel 0. A name that repeats keeps its last index.
int AlgoLib::InitPositions(bool microphones, PositionNames names, PositionMap positions) const {
    const ChannelMap& map = microphones ? config.GetInMap() : config.GetOutMap();
    for (int index = 0; index < std::ssize(map); ++index) {
        if (microphones && map[index] == EC_CHANNEL) {
            continue;
        }
        const auto position = std::ranges::find(names, std::string_view(map[index]));
        if (position == names.end()) {
            TARV_LOGE("AlgoLib stream %{public}d: map %{public}s invalid for %{public}s_%{public}s", stream, map[index],
                      name, module);
            return -1;
        }
        positions[position - names.begin()] = index;
    }
    // The smaller size keeps the span inside the table when the map is longer, as ec or a repeated
    // name can make it.
    const std::span<int32_t> shown = positions.first(std::min(map.size(), positions.size()));
    TARV_LOGI("AlgoLib stream %{public}d: %{public}s map=%{public}s", stream, microphones ? "mic" : "out",
              Join(shown, "", [](int32_t index) { return std::to_string(index) + " "; }));
    return 0;
}

std::optional<uint32_t> AlgoLib::GetScene(const std::string& scene) {
    return Lookup(scene_type, scene);
}

// The interface is looked up once and then kept. A failed lookup is not remembered, so the next
// call tries again.
const algo_api_t* AlgoLib::GetMoudleApi() {
    if (api == nullptr && library != nullptr) {
        const std::lock_guard guard(libsMutex);
        const algo_module_t* descriptor = library->GetModule(module);
        api = descriptor != nullptr ? descriptor->api : nullptr;
    }
    return api;
}

int AlgoLib::CreateHandle() {
    if (GetMoudleApi() == nullptr || api->create == nullptr) {
        TARV_LOGE("AlgoLib stream %{public}d: api is null for %{public}s_%{public}s", stream, name, module);
        return -1;
    }
    // This answers 0 with `handle` still null: a sub-module has no instance of its own and waits
    // for Merge.
    if (config.IsSubModule()) {
        TARV_LOGI("AlgoLib stream %{public}d: create sub algo ok", stream);
        return 0;
    }
    // What a failing module leaves in its argument is no instance, and must not be destroyed.
    void* created = nullptr;
    if (api->create(&created) != 0 || created == nullptr) {
        TARV_LOGE("AlgoLib stream %{public}d: create algo handle fail for %{public}s_%{public}s", stream, name, module);
        return -1;
    }
    handle = created;
    TARV_LOGI("AlgoLib stream %{public}d: create ok", stream);
    return 0;
}

int AlgoLib::Init(const std::string& scene, audio_devices_t inDevice, audio_devices_t outDevice) {
    if (GetMoudleApi() == nullptr) {
        return -1;
    }
    const std::optional<uint32_t> sceneNo = GetScene(scene);
    if (!sceneNo) {
        TARV_LOGE("AlgoLib stream %{public}d: invalid scene %{public}s for %{public}s_%{public}s", stream, scene, name,
                  module);
        return -1;
    }
    // A sub-module that no other step has taken is refused here, as CreateHandle has let it pass
    // without an instance.
    if (handle == nullptr) {
        TARV_LOGE("AlgoLib stream %{public}d: no algo takes sub algo %{public}s_%{public}s", stream, name, module);
        return -1;
    }
    // This comes before init, so that a module can already ask for parameters while it
    // initialises.
    if (api->set_get_param_callback != nullptr) {
        api->set_get_param_callback(AlgoGetParameters);
    }
    TARV_LOGI(
        "AlgoLib stream %{public}d: to init algo for %{public}s_%{public}s "
        "sceneNo=%{public}d,in_device=0x%{public}x,out_device=0x%{public}x",
        stream, name, module, *sceneNo, inDevice, outDevice);
    // A module without an init function counts as initialised.
    if (api->init != nullptr && api->init(handle, &ioFormat, inDevice, outDevice, *sceneNo, nullptr) != 0) {
        TARV_LOGE("AlgoLib stream %{public}d: algo init fail for %{public}s_%{public}s", stream, name, module);
        return -1;
    }
    // Set before the last call, so that Destroy runs deinit even if the module refuses the
    // transmit callback.
    initialised = true;
    return api->set_transmit_callback != nullptr ? api->set_transmit_callback(AlgoTransmit) : 0;
}

// An instance that was created but never initialised is destroyed without deinit.
void AlgoLib::Destroy() {
    if (Has(&algo_api_t::deinit) && initialised) {
        TARV_LOGI("AlgoLib stream %{public}d: to deinit algo for %{public}s_%{public}s", stream, name, module);
        api->deinit(handle);
    }
    if (Has(&algo_api_t::destroy)) {
        TARV_LOGI("AlgoLib stream %{public}d: to destroy algo for %{public}s_%{public}s", stream, name, module);
        api->destroy(handle);
    }
    initialised = false;
    handle = nullptr;
}

void AlgoLib::Process(AlgoBuffer& in, AlgoBuffer& out) {
    // A module that only takes parameters leaves the audio as it is.
    if (handle != nullptr && api->process == nullptr) {
        // `api` needs no check, because CreateHandle sets `handle` only after it has found the
        // interface.
        for (int port = 0; port < ioFormat.outPortNum; ++port) {
            CopyPort(*in.GetPortBuffer(), *out.GetPortBuffer(), port);
        }
        return;
    }
    // Before the call, not after it: a module may report a failure as a warning, and write its output all the same.
    for (int port = 0; lastPeriodFailed && port < ioFormat.outPortNum; ++port) {
        Silence(*out.GetPortBuffer(), port);
    }
    lastPeriodFailed =
        Has(&algo_api_t::process) && api->process(handle, &ioFormat, in.GetPortBuffer(), out.GetPortBuffer()) != 0;
    if (lastPeriodFailed) {
        TARV_LOGE("AlgoLib stream %{public}d: algo process fail for %{public}s_%{public}s", stream, name, module);
    }
}

std::string AlgoLib::GetParameters(const StrParams& params) {
    // The answer is empty both when the module has no getter and when nothing is asked for.
    if (!Has(&algo_api_t::get_parameters) || params.ToStr().empty()) {
        return {};
    }
    return TakeMallocText(api->get_parameters(handle, params.GetCptr()));
}

// A refusal by the module is only logged; the caller does not learn of it.
void AlgoLib::SetParameters(const StrParams& params) {
    if (Has(&algo_api_t::set_parameters) && !params.ToStr().empty() &&
        api->set_parameters(handle, params.GetCptr()) != 0) {
        TARV_LOGE("AlgoLib stream %{public}d: set para fail of %{public}s_%{public}s", stream, name, module);
    }
}

void AlgoLib::RefDevices(audio_devices_t inDevice, audio_devices_t outDevice) {
    if (Has(&algo_api_t::refresh_devices)) {
        TARV_LOGI(
            "AlgoLib stream %{public}d: refresh device for algo %{public}s_%{public}s "
            "in_device=0x%{public}x,out_device=0x%{public}x",
            stream, name, module, inDevice, outDevice);
        api->refresh_devices(handle, inDevice, outDevice);
    }
}

// The module decides what it takes, whatever the configuration's sub-module flag says.
bool AlgoLib::Merge(std::unique_ptr<Algo>& sub) {
    const algo_module_t* descriptor = Has(&algo_api_t::register_sub_module) ? GetSubModule(sub) : nullptr;
    if (descriptor == nullptr) {
        return false;
    }
    const auto* subLib = dynamic_cast<const AlgoLib*>(sub.get());
    if (subLib == nullptr) {
        TARV_LOGE("AlgoLib stream %{public}d: sub algo %{public}s_%{public}s type error", stream, sub->Name(),
                  sub->Module());
        return false;
    }
    // The module gets the address of the sub-module's ioFormat. The move below hands over only the
    // pointer, so the object stays where it is and the address remains valid as long as subAlgos
    // holds it.
    if (api->register_sub_module(handle, descriptor, &subLib->ioFormat) != 0) {
        return false;
    }
    TARV_LOGI("AlgoLib stream %{public}d: register sub algo %{public}s_%{public}s for algo %{public}s_%{public}s",
              stream, sub->Name(), sub->Module(), name, module);
    subAlgos.push_back(std::move(sub));
    return true;
}

const algo_module_t* AlgoLib::GetSubModule(const std::unique_ptr<Algo>& sub) const {
    const std::lock_guard guard(libsMutex);
    // Uses find, because the index operator would add an empty entry for an unknown name.
    const auto found = algoLibs.find(sub->Name());
    if (found == algoLibs.end()) {
        TARV_LOGE("AlgoLib stream %{public}d: fail to find lib for sub algo %{public}s_%{public}s", stream, sub->Name(),
                  sub->Module());
        return nullptr;
    }
    const algo_module_t* descriptor = found->second->GetModule(sub->Module());
    if (descriptor == nullptr) {
        TARV_LOGE("AlgoLib stream %{public}d: fail to find module for sub algo %{public}s_%{public}s", stream,
                  sub->Name(), sub->Module());
    }
    return descriptor;
}

// The lock is held while the receiver runs, so its library cannot be erased meanwhile. A receiver
// must therefore not send a message in turn from the same thread.
int AlgoLib::Invoke(uint64_t src, uint64_t dst, void* data, int size) {
    const std::lock_guard guard(libsMutex);
    for (const auto& [libraryName, loaded] : algoLibs) {
        if (const algo_module_t* receiver = loaded->FindReceiver(dst)) {
            return receiver->api->receive(src, data, size);
        }
    }
    TARV_LOGE("AlgoLib can't find module %{public}lu for module %{public}lu", dst, src);
    return -1;
}

// Without libsMutex, which the exiting thread may hold.
void AlgoLib::AbandonLibraries() {
    for (auto& [libraryName, loaded] : algoLibs) {
        static_cast<void>(loaded.release());
    }
}

// The caller must hold libsMutex, as the constructor and ReleaseLibrary do. After the last library
// is erased, the table is empty here.
void AlgoLib::Print(const char* tag) const {
    if (algoLibs.empty()) {
        TARV_LOGD("%{public}s stream %{public}d: algo libs is empty", tag, stream);
    }
    for (const auto& [libraryName, loaded] : algoLibs) {
        TARV_LOGD("%{public}s stream %{public}d: algo lib %{public}s: refcnt=%{public}d,%{public}s", tag, stream,
                  libraryName, loaded->GetRefCnts(), loaded->ToString());
    }
}

}  // namespace tarv
