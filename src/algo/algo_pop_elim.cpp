#include "algo/algo_pop_elim.h"

#include "platform/audio_format.h"
#include "tarv/bounds.h"
#include "tarv/pop_elim.h"
#include "utils/log.h"
#include "utils/shared_library.h"

namespace tarv {
namespace {

constexpr const char* PLUGIN = "libdropdetect.so";

SharedLibrary keepLoaded;  // guarded by AlgoPopElim::moduleLock

int32_t PcmType(audio_output_flags_t flags) {
    if (flags == AUDIO_OUTPUT_FLAG_NONE || (flags & AUDIO_OUTPUT_FLAG_PRIMARY) != 0) {
        return POP_PCM_PRIMARY;
    }
    return (flags & AUDIO_OUTPUT_FLAG_DIRECT_PCM) != 0 ? POP_PCM_DIRECT : POP_PCM_UNSUPPORTED;
}

}  // namespace

struct AlgoPopElim::PopElimModule {
    SharedLibrary library{PLUGIN};
    decltype(&pop_device_open) open = nullptr;
    decltype(&pop_device_close) close = nullptr;
    decltype(&pop_version_type_check) checkVersion = nullptr;
    decltype(&pop_device_process) process = nullptr;
};

std::mutex AlgoPopElim::moduleLock;
std::shared_ptr<AlgoPopElim::PopElimModule> AlgoPopElim::sharedModule;

AlgoPopElim::AlgoPopElim(const TarvStreamConfig& config) : handle(config.IoHandle()) {
    {
        const std::lock_guard guard(moduleLock);
        if (sharedModule == nullptr) {
            sharedModule = CreateModule();
        }
        module = sharedModule;
    }
    if (module != nullptr) {
        OpenDevice(config);
    }
}

AlgoPopElim::~AlgoPopElim() {
    CloseDevice();
    const std::lock_guard guard(moduleLock);
    module.reset();
    if (sharedModule.use_count() == 1) {
        sharedModule.reset();
    }
}

std::shared_ptr<AlgoPopElim::PopElimModule> AlgoPopElim::CreateModule() const {
    auto created = std::make_shared<PopElimModule>();
    const SharedLibrary& library = created->library;
    if (!library.IsOpen()) {
        TARV_LOGE("stream=%{public}d,dlopen libdropdetect.so failed error is %{public}s", handle,
                  SharedLibrary::LastError());
        return nullptr;
    }
    keepLoaded = SharedLibrary(PLUGIN);
    if (!library.Find("pop_device_open", created->open) || !library.Find("pop_device_close", created->close) ||
        !library.Find("pop_version_type_check", created->checkVersion) ||
        !library.Find("pop_device_process", created->process)) {
        TARV_LOGE("stream=%{public}d,dlsym failed error is %{public}s", handle, SharedLibrary::LastError());
        return nullptr;
    }
    created->checkVersion();
    TARV_LOGD("stream=%{public}d,create pop elim module", handle);
    return created;
}

void AlgoPopElim::DestroyModule() const {
    const std::lock_guard guard(moduleLock);
    keepLoaded.Close();
    sharedModule.reset();
    TARV_LOGI("stream=%{public}d,destroy pop elim module", handle);
}

void AlgoPopElim::OpenDevice(const TarvStreamConfig& config) {
    const uint32_t bytes = config.FrameSize() * config.PeriodSize();
    const pop_open_record record{config.Channels(), SampleBytes(config.AudioFormat()), bytes, PcmType(config.Flags()),
                                 config.AudioFormat()};
    TARV_LOGD("pcm_type:%{public}d", record.pcmType);
    if (record.pcmType == POP_PCM_UNSUPPORTED) {
        return;
    }
    const std::lock_guard guard(lock);
    device = module->open(&record);
    if (device == nullptr) {
        TARV_LOGE("open pop elim device fail for stream %{public}d", handle);
        return;
    }
    periodBytes = bytes;
    TARV_LOGD("open pop elim device for stream %{public}d, bytes=%{public}d", handle, bytes);
}

void AlgoPopElim::CloseDevice() {
    const std::lock_guard guard(lock);
    if (device != nullptr) {
        module->close(device);
        device = nullptr;
        periodBytes = 0;
        TARV_LOGI("stream=%{public}d,close pop elim device", handle);
    }
}

void AlgoPopElim::Process(void* data, size_t size) {
    const std::lock_guard guard(lock);
    if (data == nullptr || device == nullptr || size != periodBytes) {
        return;
    }
    const void* result = module->process(device, data, static_cast<int64_t>(size));
    if (result != nullptr && memcpy_s(data, size, result, size) != 0) {
        TARV_LOGE("memcpy_s fail size=%{public}d", static_cast<int>(size));
    }
}

}  // namespace tarv
