#pragma once

#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "algo/algo.h"
#include "algo/algo_module_file.h"

namespace tarv {

// A step that an instance of a module in an algorithm library carries out. The library stays loaded while any step of
// any stream uses it. A period takes no lock here.
class AlgoLib : public Algo {
public:
    static int Invoke(uint64_t src, uint64_t dst, void* data, int size);

    // For an exit that leaves instances alive, which may have threads of their own: no library is ever unloaded.
    static void AbandonLibraries();

    AlgoLib(int chainUid, const AlgoConfig& config, int stream, const AlgoFormat& streamFormat);
    AlgoLib(const AlgoLib&) = delete;
    AlgoLib& operator=(const AlgoLib&) = delete;
    ~AlgoLib() override;

    int CreateHandle() override;
    int Init(const std::string& scene, audio_devices_t inDevice, audio_devices_t outDevice) override;
    void DeInit() override { Destroy(); }
    void Process(AlgoBuffer& in, AlgoBuffer& out) override;
    std::string GetParameters(const StrParams& params) override;
    void SetParameters(const StrParams& params) override;
    void RefDevices(audio_devices_t inDevice, audio_devices_t outDevice) override;
    bool Merge(std::unique_ptr<Algo>& sub) override;
    void SetSubModule() override { bSubAlgo = true; }

private:
    using PositionNames = std::span<const std::string_view, ALGO_MAX_POSITIONS>;
    using PositionMap = std::span<int32_t, ALGO_MAX_POSITIONS>;

    int InitIoFormat();
    int InitPortFormat(bool in);
    int InitMicMap();
    int InitOutputMap();
    int InitPositions(bool microphones, PositionNames names, PositionMap positions) const;
    static std::optional<uint32_t> GetScene(const std::string& scene);
    const algo_api_t* GetMoudleApi();
    const algo_module_t* GetSubModule(const std::unique_ptr<Algo>& sub) const;
    void Destroy();
    void ReleaseLibrary();
    void Print(const char* tag) const;

    // Whether there is an instance, and the module has that entry for it.
    template <typename Entry>
    bool Has(Entry algo_api_t::*entry) const {
        return handle != nullptr && api->*entry != nullptr;
    }

    // Held while a module receives a message, so `receive` must not send one.
    static std::mutex libsMutex;  // guards algoLibs and everything in it
    static std::map<std::string, std::unique_ptr<AlgoModule>> algoLibs;

    AlgoModule* library = nullptr;  // null when the step's formats were refused
    void* handle = nullptr;
    const algo_api_t* api = nullptr;  // not null while there is a handle
    bool bSubAlgo = false;
    bool initialised = false;
    bool lastPeriodFailed = false;
    std::vector<std::unique_ptr<Algo>> subAlgos;
    algo_io_format_t ioFormat{};
};

}  // namespace tarv
