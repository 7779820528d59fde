#include "platform/hifi_log_dump.h"

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/tarv_platform.h"
#include "utils/file.h"
#include "utils/lazy.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr const char* DSP_LOG = "/data/mirt_logs/running_trace/hifi_log/hifi.log";
constexpr std::chrono::seconds FLUSH_TIME(1);
constexpr size_t MAX_COPIES = 10;
constexpr size_t COPY_BLOCK = 1024;
constexpr int MIXER_LISTING_SIZE = 38400;

Lazy<HifiLogDump> instance;

// Null unless the HAL has that hook.
template <typename Hook>
audio_device* DeviceWith(Hook audio_device_ops::*hook) {
    auto* adev = static_cast<audio_device*>(TarvPlatform::Instance()->GetPrimaryDev());
    return adev != nullptr && adev->ops != nullptr && adev->ops->*hook != nullptr ? adev : nullptr;
}

// A fresh name in the directory of that kind of dump; empty when the directory cannot be made.
std::string NewDumpPath(const std::string& kind) {
    const std::string directory = DUMP_DIRECTORY + kind + "/";
    if (!MiscHelps::CreateDir(directory)) {
        TARV_LOGE("create dir %{public}s failed", directory);
        return {};
    }
    return directory + kind + "_" + MiscHelps::GetStrTime();
}

bool Copy(const File& from, const File& to) {
    char block[COPY_BLOCK];
    for (;;) {
        const ssize_t size = from.Read(block, sizeof block);
        if (size <= 0 || !to.WriteAll(block, size)) {
            return size == 0;
        }
    }
}

}  // namespace

HifiLogDump& HifiLogDump::Instance() {
    return instance.Get();
}

HifiLogDump::~HifiLogDump() {
    {
        const std::lock_guard guard(lock);
        unloading = true;
    }
    wake.notify_one();
    thread.Join();
}

void HifiLogDump::SetParameters(const StrParams& params) {
    if (const std::optional<std::string> value = params.Find("dsp_dump_log")) {
        DumpHifiLog(*value);
        CodecStatusDump::DumpCodec();
    }
}

void HifiLogDump::DumpHifiLog(const std::string& value) {
    if (value != "on") {
        return;
    }
    if (!idle.exchange(false)) {
        TARV_LOGE("last dump is running");
        return;
    }
    if (audio_device* adev = DeviceWith(&audio_device_ops::trigger_dsp_log)) {
        adev->ops->trigger_dsp_log(adev);
        const std::lock_guard guard(lock);
        if (thread.Start("tarvDumpHifi", [this] { CopyHifiLogThread(); })) {
            return;
        }
    }
    idle = true;
}

void HifiLogDump::CopyHifiLogThread() {
    TARV_LOGI("enter.");
    ClearHifiLog();
    {
        std::unique_lock guard(lock);
        wake.wait_for(guard, FLUSH_TIME, [this] { return unloading; });
    }
    DoCopyHifiLog();
    idle = true;
}

void HifiLogDump::MakeRoomForListing() {
    const std::lock_guard guard(lock);
    listings.MakeRoom();
}

void HifiLogDump::AddListing(std::string path) {
    const std::lock_guard guard(lock);
    listings.Add(std::move(path));
}

void HifiLogDump::DumpFiles::MakeRoom() {
    KeepAtMost(MAX_COPIES - 1);
}

void HifiLogDump::DumpFiles::Add(std::string path) {
    names.push_back(std::move(path));
    KeepAtMost(MAX_COPIES);
}

void HifiLogDump::DumpFiles::KeepAtMost(size_t count) {
    while (names.size() > count) {
        DeleteHifiLogByName(names.front());
        names.pop_front();
    }
}

void HifiLogDump::ClearHifiLog() {
    copies.MakeRoom();
}

int HifiLogDump::DeleteHifiLogByName(const std::string& name) {
    if (!File::Remove(name)) {
        TARV_LOGE("remove file %{public}s fail", name);
        return -1;
    }
    return 0;
}

std::string HifiLogDump::GetHifiLogName() {
    std::string path = NewDumpPath("hifi_log");
    if (!path.empty()) {
        TARV_LOGI("file name %{public}s", path);
    }
    return path;
}

void HifiLogDump::DoCopyHifiLog() {
    const File from(DSP_LOG, O_RDONLY);
    if (!from.IsOpen()) {
        TARV_LOGE("open file %{public}s fail", DSP_LOG);
        return;
    }
    const std::string toPath = GetHifiLogName();
    if (toPath.empty()) {
        TARV_LOGE("toPath is null");
        return;
    }
    const File to = File::Create(toPath);
    if (!to.IsOpen()) {
        TARV_LOGE("open file %{public}s fail", toPath);
        return;
    }
    if (!Copy(from, to)) {
        TARV_LOGE("copy to file %{public}s fail: %{public}s", toPath, std::strerror(errno));
        DeleteHifiLogByName(toPath);  // nothing would ever delete a copy that is not listed
        return;
    }
    copies.Add(toPath);
}

void CodecStatusDump::DumpCodec() {
    DumpCodecRegister();
    DumpTinymixListControls();
}

void CodecStatusDump::DumpCodecRegister() {
    if (audio_device* adev = DeviceWith(&audio_device_ops::dump_codec_registers)) {
        adev->ops->dump_codec_registers(0, 0, &adev->ops->codec);
    }
}

void CodecStatusDump::DumpTinymixListControls() {
    const audio_device* adev = DeviceWith(&audio_device_ops::list_mixer_controls);
    if (adev == nullptr || adev->route == nullptr) {
        return;
    }
    std::vector<char> listing(MIXER_LISTING_SIZE);
    adev->ops->list_mixer_controls(adev->route->card_mixer, listing.data(), MIXER_LISTING_SIZE);
    const std::string path = NewDumpPath("tinymix");
    if (path.empty()) {
        return;
    }
    TARV_LOGI("filePath %{public}s", path);
    HifiLogDump& dumper = HifiLogDump::Instance();
    dumper.MakeRoomForListing();
    const File file = File::Create(path);
    if (!file.IsOpen()) {
        TARV_LOGE("open file %{public}s fail", path);
        return;
    }
    dumper.AddListing(path);
    if (!file.WriteAll(listing.data(), strnlen(listing.data(), listing.size()))) {
        TARV_LOGE("write file %{public}s fail: %{public}s", path, std::strerror(errno));
    }
}

}  // namespace tarv
