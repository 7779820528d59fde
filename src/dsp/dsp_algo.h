#pragma once

#include <map>
#include <memory>
#include <string>

#include "dsp/dsp_algo_mode.h"
#include "utils/class_registry.h"
#include "utils/str_params.h"

namespace tarv {

// Stands for one algorithm on the DSP, and keeps it in the mode that its most important user wants. Every call, the
// destructor included, runs under the lock of the manager behind VirtualDsp.
class DspAlgo {
public:
    using Registry = ClassRegistry<DspAlgo>;
    using NewFunc = Registry::Factory;

    // One user's request. The smallest priority wins.
    struct Mode {
        int32_t priority;
        std::string mode;
    };

    static void RegisterClassFunc(const std::string& name, NewFunc func);

    // Null when there is no such class, or the configuration has no element for it.
    static std::unique_ptr<DspAlgo> Create(const std::string& name);

    virtual ~DspAlgo() = default;
    virtual int Init();

    // Replaces the handle's request. After a failure (-1) the DSP is in the idle mode and the users are as they were.
    virtual int SetMode(int handle, const std::string& place, const Mode& request);

    virtual void SetParameters(const StrParams& /*params*/) {}
    virtual std::string GetParameters(const StrParams& /*params*/) { return {}; }

    // Every message of every mode passes here. The transport's status, or -1 when nothing was sent.
    virtual int SendMsg(std::unique_ptr<DspAlgoMsg>& message);

    void RemoveUser(int handle);
    bool HasUser() const { return !users.empty(); }
    const std::string& GetName() const { return name; }

    // The mode that would win among `request` and the users' requests, leaving out the request of user `replaced`.
    std::string GetActiveMode(const Mode& request, std::optional<int> replaced = std::nullopt) const;

protected:
    // `name` is also the tag of its element in the VirtualDsp section.
    DspAlgo(std::string name, uint32_t moduleId);

    void SetIdleMode();

private:
    static Registry& GetClassMap();

    ParseXml GetConfigParser() const;
    DspAlgoMode::SendFunc Sender();
    int TrySwitchMode(const std::string& place, const std::string& mode);
    void QuitMode(const std::string& place, const std::string& mode);
    int SwitchMode(const std::string& place, const std::string& mode);

    const std::string name;
    DspAlgoAttr attr;
    std::string curMode;  // empty when none runs
    std::string curPlace;
    std::map<int, Mode> users;  // by stream handle
};

// For TARV_REGISTER_CLASS.
struct DspAlgoRegister {
    using Registry = DspAlgo::Registry;
    DspAlgoRegister(const std::string& name, DspAlgo::NewFunc func);
};

}  // namespace tarv
