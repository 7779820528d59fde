// The exported entry points for initialisation, device choice, parameters and the small queries.
#include "host/tarv_interface.h"

#include <cstring>

#include "config/dts_set.h"
#include "config/environment.h"
#include "device/tarv_device.h"
#include "host/asd_adapter.h"
#include "platform/tarv_platform.h"
#include "scene/tarv_scene.h"
#include "stream/tarv_stream_in.h"
#include "stream/tarv_stream_out.h"
#include "stream/tarv_voice.h"
#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/misc_helps.h"

namespace tarv {
namespace {

constexpr int DEFAULT_CAPTURE_CHANNELS = 2;
// Also keeps the shift in GetTarvChannelMask well inside 32 bits.
constexpr int MAX_CAPTURE_CHANNELS = 8;

// Set by InitTarvAudio and cleared by DeInitTarvAudio, so the one-time steps run once between two
// shutdowns.
std::atomic<bool> initialised;
std::atomic<int> initResult;  // of the one-time steps that last ran

// Stops at the first failure and returns its code. The steps done before it are not undone, and
// those after it do not run.
int RunOneTimeSteps() {
    DtsSet::Instance()->Init();
    Environment::Instance()->Init();
    if (const int result = TarvDevice::InitAllDevices(); result != 0) {
        TARV_LOGE("init tarv devices fail ret is %{public}d", result);
        return result;
    }
    if (const int result = TarvScene::InitAllScenes(); result != 0) {
        TARV_LOGE("init tarv scenes fail ret is %{public}d", result);
        return result;
    }
    AsdAdapter::Instance()->Init();
    TarvVoice::Init();
    TARV_LOGI("tarv audio init ok");
    return 0;
}

// Serves both directions. The query returns the device and fills in the custom key through its
// last argument.
DeviceChoice ChooseDevice(decltype(&TarvScene::GetSceneOutputDevice) query, int handle, audio_devices_t device,
                          std::string_view group) {
    TARV_LOGD("stream=%{public}d", handle);
    TarvLog::RefDebug();
    DeviceChoice choice;
    choice.id = query(handle, device, group, choice.customKey);
    TARV_LOGD("stream=%{public}d, device=%{public}d, group=%{public}s, custom_key=%{public}s", handle, choice.id,
              std::string(group), std::string(choice.customKey.empty() ? "is empty" : choice.customKey));
    return choice;
}

// Puts a choice into the form for C callers: the id is returned and the key is copied. A null
// group skips the query and answers with a default DeviceChoice, whose key is still copied, so the
// caller's buffer does not keep old text.
int AnswerChoice(decltype(&ChooseOutDevice) choose, int handle, audio_devices_t device, const char* group, char* key,
                 int keyLen) {
    const DeviceChoice choice = group != nullptr ? choose(handle, device, group) : DeviceChoice();
    CopyCustomKey(key, keyLen, choice.customKey);
    return choice.id;
}

// The copy comes from strdup, so the caller owns it and must release it with free(). An empty
// answer becomes null.
char* HeapCopyOrNull(const std::string& answer) {
    return answer.empty() ? nullptr : strdup(answer.c_str());
}

// Returns a reference, so a null path is answered with a static value that outlives the call.
const Value& DtsValue(const char* path) {
    return path != nullptr ? (*DtsSet::Instance())[path] : Value::nullValue;
}

}  // namespace

DeviceChoice ChooseOutDevice(int handle, audio_devices_t device, std::string_view group) {
    return ChooseDevice(TarvScene::GetSceneOutputDevice, handle, device, group);
}

DeviceChoice ChooseInDevice(int handle, audio_devices_t device, std::string_view group) {
    return ChooseDevice(TarvScene::GetSceneInputDevice, handle, device, group);
}

void CopyCustomKey(char* dst, int dstLen, std::string_view key) {
    if (dst == nullptr || dstLen <= 0) {
        return;
    }
    // The check above keeps dstLen - 1 from going negative, which would be a huge number as
    // size_t. A key of 10 characters for a buffer of 8 is cut to 7 and the terminator.
    const size_t length = std::min<size_t>(key.size(), dstLen - 1);
    // An empty view may have a null data pointer, so the copy is skipped and the terminator below
    // makes an empty string.
    if (!key.empty() && strncpy_s(dst, dstLen, key.data(), length) != 0) {
        TARV_LOGI("strncpy_s fail");
    }
    dst[length] = '\0';
}

}  // namespace tarv

using namespace tarv;

int InitTarvAudio(const PlatformInfo* info) {
    TarvLog::RefDebug();
    TARV_LOGI("in");
    // The platform takes the host's info at every call, even when the library is already set up. A
    // failure here returns before the flag is set, so a later call can still run the one-time
    // steps.
    if (TarvPlatform::Instance()->Init(info) != 0) {
        TARV_LOGI("tarv audio platform init fail");
        return -1;
    }
    // A repeated call does not run the steps again. It returns their stored result, so a failure
    // is reported each time until DeInitTarvAudio clears the flag.
    if (initialised.exchange(true)) {
        TARV_LOGI("tarv audio has init");
    } else {
        initResult = RunOneTimeSteps();
    }
    return initResult;
}

void DeInitTarvAudio() {
    // Voice and streams are taken down before the devices and scenes that serve them. The flag is
    // cleared last, and the next InitTarvAudio then runs all the steps again.
    TarvVoice::DeInit();
    TarvStreamIn::Clear();
    TarvStreamOut::Clear();
    TarvDevice::DeInitAllDevices();
    TarvScene::DeInitAllScenes();
    initialised = false;
}

int GetTarvOutDevice(audio_io_handle_t handle, audio_devices_t device, char* key, int keyLen) {
    // The group travels on as a C string and its length is measured again later, so PRIMARY_GROUP
    // must end in a zero byte.
    return GetTarvOutDeviceByGroup(handle, device, TarvScene::PRIMARY_GROUP.data(), key, keyLen);
}

int GetTarvOutDeviceByGroup(audio_io_handle_t handle, audio_devices_t device, const char* group, char* key,
                            int keyLen) {
    return AnswerChoice(ChooseOutDevice, handle, device, group, key, keyLen);
}

int GetTarvInDevice(audio_io_handle_t handle, audio_devices_t device, char* key, int keyLen) {
    return GetTarvInDeviceByGroup(handle, device, TarvScene::PRIMARY_GROUP.data(), key, keyLen);
}

int GetTarvInDeviceByGroup(audio_io_handle_t handle, audio_devices_t device, const char* group, char* key, int keyLen) {
    return AnswerChoice(ChooseInDevice, handle, device, group, key, keyLen);
}

const char* GetExprGroupName(int index) {
    return TarvScene::GetExprGroupName(index);
}

// Looks only at the scene that is really active. The fallback to the common scene in
// GetActiveSceneInfo does not apply, so with no active scene the answer is false for every name.
bool IsSceneActive(audio_io_handle_t handle, const char* name) {
    if (name == nullptr) {
        return false;
    }
    const auto [actName, scene] = TarvScene::GetActiveScene(handle);
    if (scene == nullptr) {
        return false;
    }
    TARV_LOGI("stream=%{public}d act scene=%{public}s, inquire scene=%{public}s", handle, std::string(actName), name);
    return actName == name;
}

// A mono request, by either direction's mask, is never widened.
unsigned int GetTarvChannelMask(audio_io_handle_t handle, unsigned int channelMask, unsigned int defMask) {
    if (channelMask == AUDIO_CHANNEL_OUT_MONO || channelMask == AUDIO_CHANNEL_IN_MONO) {
        return defMask;
    }
    // Either of the two scenes selects the VOIP_CHANNELS setting, and any other capture uses
    // RECORD_CHANNELS.
    const bool cancelsEcho = IsSceneActive(handle, "VoipScene") || IsSceneActive(handle, "PreprcScene");
    const int channels =
        GetDtsIntValue((cancelsEcho ? dts::VOIP_CHANNELS : dts::RECORD_CHANNELS).data(), DEFAULT_CAPTURE_CHANNELS);
    // A configured count outside 1 to 8 is not clamped. The caller's default mask is used instead.
    if (channels < 1 || channels > MAX_CAPTURE_CHANNELS) {
        return defMask;
    }
    // Stereo has a mask by position. Other counts get an index mask with one bit for each channel:
    // 4 gives (1 << 4) - 1 = 0xF, combined with AUDIO_CHANNEL_BY_INDEX.
    return channels == 2 ? AUDIO_CHANNEL_IN_STEREO : AUDIO_CHANNEL_BY_INDEX | ((1U << channels) - 1);
}

void SetTarvParameters(const char* kv) {
    TarvLog::RefDebug();
    if (kv == nullptr) {
        return;
    }
    TARV_LOGD("SetTarvParameters=%{public}s", kv);
    // The text is parsed once and each receiver gets the whole set. No result is checked, so none
    // of them can keep the settings from the next.
    const StrParams params(kv);
    TarvScene::SetSceneParameters(params);
    TarvDevice::SetDeviceParameters(params);
    TarvStream::SetParameters(params);
    AsdAdapter::Instance()->SetParameters(params);
    TarvPlatform::Instance()->SetParameters(params);
}

char* GetTarvExtraParameters(const char* keys) {
    using Participant = std::string (*)(const StrParams&);
    // The order of this table is the order in which they are asked. The platform needs a lambda
    // because its method belongs to an instance, and without a capture the lambda still converts
    // to a plain function pointer.
    constexpr Participant PARTICIPANTS[] = {
        TarvScene::GetSceneParameters,
        TarvDevice::GetDeviceParameters,
        TarvStream::GetParameters,
        [](const StrParams& params) { return TarvPlatform::Instance()->GetParameters(params); },
    };

    TarvLog::RefDebug();
    if (keys == nullptr) {
        return nullptr;
    }
    std::string text = keys;
    // StrParams parses pairs written with '=', so a query such as a#b has to become a=b first.
    std::ranges::replace(text, '#', '=');
    const StrParams params(text);
    params.Print("tarv_interface::GetTarvParameters");
    return HeapCopyOrNull(FirstAnswer(PARTICIPANTS, [&](Participant ask) { return ask(params); }));
}

void SetTarvMode(audio_mode_t mode) {
    AsdAdapter::Instance()->SetMode(mode);
    TarvVoice::SetMode(mode);
}

// A null key and an empty value both give null. Any other answer belongs to the caller, who must
// free it.
char* GetInStreamPropValue(audio_io_handle_t handle, const char* key) {
    return key != nullptr ? HeapCopyOrNull(TarvStreamIn::GetPropValue(handle, key)) : nullptr;
}

int MockOutStreamWrite(audio_io_handle_t handle, size_t bytes) {
    return TarvStreamOut::MockWrite(handle, bytes);
}

int InvokeAlgoFun(unsigned long srcUid, unsigned long dstUid, void* data, int size) {
    return Algo::Invoke(srcUid, dstUid, data, size);
}

// The type decides and not the number, so a stored 0 is returned as 0 and does not turn into the
// default.
int GetDtsIntValue(const char* path, int def) {
    const Value& value = DtsValue(path);
    return value.ValueType() != Value::NONE ? static_cast<int>(value.Long()) : def;
}

// As with the integers, a stored false wins over a default of true.
bool GetDtsBoolValue(const char* path, bool def) {
    const Value& value = DtsValue(path);
    return value.ValueType() != Value::NONE ? value.Bool() : def;
}

int64_t GetCurrentTimeMs() {
    // The division drops the remainder, so 1999 microseconds count as 1 millisecond.
    return MiscHelps::GetCurrentTimeUs() / US_PER_MS;
}
