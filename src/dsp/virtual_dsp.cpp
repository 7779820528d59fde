/*
 * Keeps the live DSP algorithms and shares each one, by name, among the stream handles that ask
 * for it. Open first withdraws the handle from algorithms that it no longer lists, then sets the
 * mode of those it does, creating them where needed. Close withdraws the handle from all of them.
 * An algorithm without users is destroyed at once. One lock covers the list and the calls into the
 * algorithms.
 */
#include "dsp/virtual_dsp.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "dsp/dsp_algo.h"
#include "utils/lazy.h"
#include "utils/log.h"
#include "utils/tarv_config.h"
#include "utils/text.h"

namespace tarv {

// Makes an algorithm for its first user and destroys it after its last.
class DspAlgoManager : public VirtualDsp {
public:
    void SetParameters(const StrParams& params) override;
    std::string GetParameters(const StrParams& params) override;
    void Open(int handle, const std::vector<AlgoInfo>& infos) override;
    void Close(int handle) override;
    void CloseAll() override;

private:
    enum RunState : int32_t { UNKNOWN, NOT_CONFIGURED, CONFIGURED };

    bool IsRun();
    static bool HasInfo(const std::vector<AlgoInfo>& infos, const std::string& name);
    static void PrintAlgoInfo(int handle, const std::vector<AlgoInfo>& infos);
    void Withdraw(int handle, const std::vector<AlgoInfo>& except);
    void RemoveAlgo();
    void OpenAlgo(int handle, const AlgoInfo& info);

    std::mutex lock;                              // guards algos and every call into one
    std::vector<std::unique_ptr<DspAlgo>> algos;  // in the order of creation
    const std::string place = "IN_NORMAL_ROOM";
    // Atomic because Open and Close ask IsRun before they take the lock.
    std::atomic<RunState> runState = UNKNOWN;  // decided once for the process
};

namespace {

Lazy<DspAlgoManager> manager;

}  // namespace

VirtualDsp* VirtualDsp::Instance() {
    return &manager.Get();
}

bool DspAlgoManager::IsRun() {
    // The XML is opened only while the state is unknown; later calls use the stored answer.
    if (runState == UNKNOWN) {
        if (OpenMainXmlAt("-TVirtualDsp").IsValid()) {
            runState = CONFIGURED;
            TARV_LOGI("support virtual dsp");
        } else {
            runState = NOT_CONFIGURED;
            TARV_LOGI("not support virtual dsp");
        }
    }
    return runState == CONFIGURED;
}

void DspAlgoManager::SetParameters(const StrParams& params) {
    const std::lock_guard guard(lock);
    for (const auto& algo : algos) {
        algo->SetParameters(params);
    }
}

std::string DspAlgoManager::GetParameters(const StrParams& params) {
    const std::lock_guard guard(lock);
    return FirstAnswer(algos, [&](const auto& algo) { return algo->GetParameters(params); });
}

void DspAlgoManager::Open(int handle, const std::vector<AlgoInfo>& infos) {
    if (infos.empty() || !IsRun()) {
        return;
    }
    PrintAlgoInfo(handle, infos);
    const std::lock_guard guard(lock);
    // Withdrawing comes first, so algorithms that lose their last user are gone before new ones
    // are made. If a handle with A and B now asks for B and C, A loses the handle, B stays alive
    // and gets its new mode, and C is created.
    Withdraw(handle, infos);
    for (const AlgoInfo& info : infos) {
        OpenAlgo(handle, info);
    }
}

void DspAlgoManager::Close(int handle) {
    if (IsRun()) {
        const std::lock_guard guard(lock);
        // The empty exception list spares no algorithm, so the handle is withdrawn from each.
        Withdraw(handle, {});
    }
}

void DspAlgoManager::CloseAll() {
    const std::lock_guard guard(lock);
    algos.clear();
}

bool DspAlgoManager::HasInfo(const std::vector<AlgoInfo>& infos, const std::string& name) {
    return std::ranges::any_of(infos, [&](const AlgoInfo& info) { return info.config.Name() == name; });
}

void DspAlgoManager::PrintAlgoInfo(int handle, const std::vector<AlgoInfo>& infos) {
    const auto toText = [](const AlgoInfo& info) { return info.config.Name() + ":" + info.config.Mode(); };
    TARV_LOGI("stream %{public}d dsp algo info: %{public}s", handle, Join(infos, ",", toText));
}

// The caller must hold the lock. Algorithms named in the exception list keep the handle as a user,
// so they are not destroyed and made again.
void DspAlgoManager::Withdraw(int handle, const std::vector<AlgoInfo>& except) {
    for (const auto& algo : algos) {
        if (!HasInfo(except, algo->GetName())) {
            algo->RemoveUser(handle);
        }
    }
    RemoveAlgo();
}

void DspAlgoManager::RemoveAlgo() {
    for (auto& algo : algos) {
        if (!algo->HasUser()) {
            TARV_LOGI("erase algo %{public}s", algo->GetName());
            // Destroys the algorithm now but leaves its slot, because erasing inside the loop
            // would invalidate the iteration. The null slots are removed together afterwards, and
            // the rest keep their order.
            algo.reset();
        }
    }
    std::erase(algos, nullptr);
}

void DspAlgoManager::OpenAlgo(int handle, const AlgoInfo& info) {
    const std::string& name = info.config.Name();
    const DspAlgo::Mode request{info.priority, info.config.Mode()};
    // At most one algorithm of a name is alive, so a second handle joins the existing one with its
    // own request.
    if (const auto live = std::ranges::find(algos, name, &DspAlgo::GetName); live != algos.end()) {
        (*live)->SetMode(handle, place, request);
        return;
    }
    std::unique_ptr<DspAlgo> algo = DspAlgo::Create(name);
    if (algo == nullptr) {
        TARV_LOGE("create dsp %{public}s algo fail for stream %{public}d", name, handle);
    } else if (algo->SetMode(handle, place, request) == 0) {
        algos.push_back(std::move(algo));
    }
}

}  // namespace tarv
