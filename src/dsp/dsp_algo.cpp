/*
 * Settles which mode one DSP algorithm runs in when several streams ask for different ones, and
 * sends the messages that move it there. A request goes from SetMode through GetActiveMode, which
 * picks the winner, to TrySwitchMode, which leaves the old mode and enters the new one by way of a
 * DspAlgoMode built for that step. These share the users map and the pair curMode and curPlace,
 * which tells what was last entered. The objects themselves come from a registry of factories,
 * looked up by class name.
 */
#include "dsp/dsp_algo.h"

#include "utils/log.h"
#include "utils/tarv_config.h"

namespace tarv {

DspAlgoRegister::DspAlgoRegister(const std::string& name, DspAlgo::NewFunc func) {
    if (func) {
        TARV_LOGI("register dsp algo class func for %s", name);
        DspAlgo::RegisterClassFunc(name, std::move(func));
    }
}

DspAlgo::Registry& DspAlgo::GetClassMap() {
    // Built at the first call, so a DspAlgoRegister constructed during static initialisation finds
    // the registry ready in whatever order the source files are initialised.
    static Registry registry;
    return registry;
}

void DspAlgo::RegisterClassFunc(const std::string& name, NewFunc func) {
    GetClassMap().Register(name, std::move(func));
}

std::unique_ptr<DspAlgo> DspAlgo::Create(const std::string& name) {
    const Registry::Entry* entry = GetClassMap().Find(name);
    if (entry == nullptr) {
        TARV_LOGE("invalid dsp algo class %{public}s", name);
        return nullptr;
    }
    std::unique_ptr<DspAlgo> algo = entry->factory();
    // An object whose Init fails is destroyed here, so the caller gets an initialised algorithm or
    // null.
    return algo != nullptr && algo->Init() == 0 ? std::move(algo) : nullptr;
}

DspAlgo::DspAlgo(std::string name, uint32_t moduleId) : name(std::move(name)) {
    attr.SetModuleId(moduleId);
}

int DspAlgo::Init() {
    const ParseXml classElement = GetConfigParser();
    if (!classElement.IsValid()) {
        return -1;
    }
    attr.Parse(classElement);
    TARV_LOGI("ok");
    return 0;
}

// Read anew for every step of a switch, so that a tuning engineer's edit applies without a restart.
ParseXml DspAlgo::GetConfigParser() const {
    const ParseXml section = OpenMainXmlAt("-TVirtualDsp");
    if (!section.IsValid()) {
        TARV_LOGE("not have virtual dsp node");
        return {};
    }
    const std::string path = "-T" + name;
    ParseXml classElement = section.Child(path);
    if (!classElement.IsValid()) {
        TARV_LOGE("not have %{public}s node", path);
    }
    return classElement;
}

std::string DspAlgo::GetActiveMode(const Mode& request, std::optional<int> replaced) const {
    const Mode* winner = &request;
    for (const auto& [handle, wanted] : users) {
        // The comparison is strict, so on a tie `request` beats the users, and among users the
        // lowest handle wins. With a request of priority 2 and users 4 and 7 both at priority 1,
        // user 4's mode is chosen.
        if (handle != replaced && wanted.priority < winner->priority) {
            winner = &wanted;
        }
    }
    return winner->mode;
}

int DspAlgo::SetMode(int handle, const std::string& place, const Mode& request) {
    if (!attr.IsEnable()) {
        TARV_LOGE("dsp algo not enable");
        return -1;
    }
    TARV_LOGI("set mode to %{public}s place to %{public}s for %{public}s", request.mode, place, name);
    if (TrySwitchMode(place, GetActiveMode(request, handle)) != 0) {
        return -1;
    }
    // Recorded only after the switch has succeeded, which keeps the old request in force after a
    // failure.
    users[handle] = request;
    return 0;
}

void DspAlgo::RemoveUser(int handle) {
    if (users.erase(handle) == 0) {
        return;
    }
    TARV_LOGI("stream %{public}d for %{public}s", handle, name);
    if (const std::string mode = GetActiveMode({INT32_MAX, ""}); !mode.empty()) {
        // Passes a copy, because TrySwitchMode takes a reference and changes curPlace itself.
        TrySwitchMode(std::string(curPlace), mode);
    }
}

// The mode that already runs is entered again, which gives the DSP its current parameters.
int DspAlgo::TrySwitchMode(const std::string& place, const std::string& mode) {
    if (mode != curMode) {
        QuitMode(place, curMode);
    }
    // A failed exit is only logged and does not stop the switch. After a failed entry, SetIdleMode
    // must run before the clearing, since it looks up its messages at curPlace. The empty curMode
    // then makes the next switch skip the exit messages.
    if (SwitchMode(place, mode) != 0) {
        SetIdleMode();
        curMode.clear();
        curPlace.clear();
        return -1;
    }
    curMode = mode;
    curPlace = place;
    return 0;
}

void DspAlgo::QuitMode(const std::string& place, const std::string& mode) {
    if (mode.empty()) {
        return;
    }
    if (DspAlgoMode(mode, place, GetConfigParser(), attr).Exit(Sender()) != 0) {
        TARV_LOGE("place %s mode %{public}s exit fail", place, mode);
        return;
    }
    TARV_LOGI("quit place %{public}s mode %{public}s success", place, mode);
}

int DspAlgo::SwitchMode(const std::string& place, const std::string& mode) {
    if (DspAlgoMode(mode, place, GetConfigParser(), attr).In(Sender()) != 0) {
        TARV_LOGE("place %{public}s mode %{public}s in fail", place, mode);
        return -1;
    }
    TARV_LOGI("switch to place %{public}s mode %{public}s success", place, mode);
    return 0;
}

void DspAlgo::SetIdleMode() {
    if (DspAlgoMode("idle", curPlace, GetConfigParser(), attr).In(Sender()) != 0) {
        TARV_LOGE("idle mode run fail");
        return;
    }
    TARV_LOGI("in idle mode");
}

DspAlgoMode::SendFunc DspAlgo::Sender() {
    // The function holds `this`, so it must not outlive the algorithm; In and Exit use it only
    // during their own call. SendMsg is virtual, so a subclass's override is what runs.
    return [this](std::unique_ptr<DspAlgoMsg>& message) { return SendMsg(message); };
}

int DspAlgo::SendMsg(std::unique_ptr<DspAlgoMsg>& message) {
    const DspMsgResult* result = message->Send();
    return result != nullptr ? result->status : -1;
}

}  // namespace tarv
