// The two modules that the algorithm manager runs in its chains: the only way by which audio reaches the library.
#include <cerrno>
#include <new>

#include "adm/adm.h"
#include "effect_chain_host/alg_manager.h"
#include "platform/tarv_platform.h"
#include "stream/tarv_stream_config.h"
#include "stream/trace.h"
#include "tarv/bounds.h"
#include "utils/log.h"
#include "utils/lookup.h"

namespace tarv {
namespace {

// What an instance of either module keeps. The manager uses an instance from one thread at a time.
struct StreamModule : alg_interface {
    // Read again at each Run to work out the byte counts, so a new configuration counts from the
    // next period on, without another init.
    alg_module_cfg config{};
    alg_module_cfg reverseConfig{};  // the echo reference's; playback only stores it
    // Names the stream in each call of the dispatchers. It is zero until the init command copies
    // it from the chain's info.
    audio_io_handle_t handle = 0;
};

// Capture arrives in two separate calls. The reverse call stores the echo reference through
// SaveEcho, and the next forward call, Run, passes that stored copy on together with the captured
// period. The instance owns the echo buffer from Init until the next Init or Release.
struct StreamInModule : StreamModule {
    static constexpr const char* NAME = "module tarv stream in";

    static int32_t Create(const alg_interface** out);
    static void Release(const alg_interface* itf);

    int32_t Init(const alg_chain_info& info);
    int32_t Run(alg_buffer& captured, alg_buffer& unused);
    int32_t SaveEcho(alg_buffer& reference, alg_buffer& unused);
    void ReleaseEcho();

    // A null buffer means that there is no reference. Run and SaveEcho then refuse with -EINVAL.
    alg_buffer_holder echo{};
    size_t echoSize = 0;  // as it was made, whatever is configured later
};

// Run lets the library work on the input buffer and then copies that same buffer to the output, so
// changes made in place go on down the chain.
struct StreamOutModule : StreamModule {
    static constexpr const char* NAME = "module tarv stream out";

    static int32_t Create(const alg_interface** out);
    static void Release(const alg_interface* itf);

    int32_t Init(const alg_chain_info& info);
    int32_t Run(alg_buffer& in, alg_buffer& out);
    void AnnounceFormat() const;

    // Init clears it and the first Run afterwards sets it. Because the announcement waits for Run,
    // it also picks up a configuration that was set after the init.
    bool formatAnnounced = false;
};

// The manager holds an instance only as a const alg_interface. The casts back are valid because
// NewInstance created a non-const Module on that base. An interface of the other module must not
// be passed here.
template <typename Module>
Module& InstanceOf(const alg_interface* itf) {
    return static_cast<Module&>(*const_cast<alg_interface*>(itf));
}

// The receiver reads the name as a C string and ignores the size, so the view must end in a zero
// byte. The const is cast away only to fit the dispatcher's signature.
void TracePoint(decltype(&RefOutStream) dispatch, audio_io_handle_t handle, std::string_view name) {
    dispatch(handle, TARV_OP_TRACE_POINT, const_cast<char*>(name.data()), name.size());
}

// Channels and rate come from the stored configuration, not from the chain's info. They print as
// zero when no configuration was set before the init.
void LogInit(const StreamModule& module, const alg_chain_info& info) {
    TARV_LOGI("dev:0x%{public}x ch:0x%{public}x fmt:%{public}d rate:%{public}u flg:0x%{public}x handle:%{public}d",
              info.device, module.config.in.channels, info.format, module.config.in.rate, info.flags, info.io_handle);
}

// Every command but the init.
int32_t Configure(StreamModule& module, const char* name, uint32_t command, uint32_t size, const void* data) {
    switch (command) {
        case ALG_CMD_RESET:
        case ALG_CMD_ENABLE:
        case ALG_CMD_DISABLE:
        case ALG_CMD_SET_DEVICE:
            return 0;
        case ALG_CMD_SET_CONFIG:
        case ALG_CMD_SET_CONFIG_REVERSE:
            // The copy below reads a whole alg_module_cfg, so any other size is refused and the
            // earlier configuration stays in force.
            if (data == nullptr || size != sizeof(alg_module_cfg)) {
                return -EINVAL;
            }
            copy_alg_module_cfg(command == ALG_CMD_SET_CONFIG ? &module.config : &module.reverseConfig,
                                static_cast<const alg_module_cfg*>(data));
            return 0;
        default:
            // An unknown command answers -ENOENT, which the caller can tell from the -EINVAL for
            // bad data.
            TARV_LOGI("%{public}s alg default process", name);
            return -ENOENT;
    }
}

// The manager's single entry for commands. The init goes to the module's own Init, as the two
// modules prepare differently, and the rest is shared. Nothing is ever written to the reply.
template <typename Module>
int32_t Command(const alg_interface* itf, uint32_t command, uint32_t size, const void* data, uint32_t* /*replySize*/,
                void* /*reply*/) {
    if (itf == nullptr) {
        return -EINVAL;
    }
    TARV_LOGD("%{public}s receive command: %d", Module::NAME, command);
    if (command != ALG_CMD_INIT) {
        return Configure(InstanceOf<Module>(itf), Module::NAME, command, size, data);
    }
    if (data == nullptr || size != sizeof(alg_chain_info)) {
        return -EINVAL;
    }
    return InstanceOf<Module>(itf).Init(*static_cast<const alg_chain_info*>(data));
}

// The descriptor is cleared first, so the fields besides the name do not keep the caller's old
// contents. The name is a literal and stays valid after the instance is gone.
template <typename Module>
int32_t GetDesc(const alg_interface* itf, alg_descriptor* descriptor) {
    if (itf == nullptr || descriptor == nullptr) {
        return -EINVAL;
    }
    *descriptor = {};
    descriptor->name = Module::NAME;
    return 0;
}

// Makes a plain function out of a member function, as the interface's table needs. RUN is a
// template argument, so each member gets a function of its own. Both buffers must be given, even
// where the member ignores the second.
template <typename Module, int32_t (Module::*RUN)(alg_buffer&, alg_buffer&)>
int32_t Process(const alg_interface* itf, alg_buffer* first, alg_buffer* second) {
    if (itf == nullptr || first == nullptr || second == nullptr) {
        return -EINVAL;
    }
    return (InstanceOf<Module>(itf).*RUN)(*first, *second);
}

// Creates an instance and fills in its table. On failure `*out` is null, and the nothrow form
// reports the lack of memory as -ENOMEM rather than as an exception.
template <typename Module>
int32_t NewInstance(const alg_interface** out, decltype(alg_interface::ProcessReverse) processReverse) {
    auto* module = new (std::nothrow) Module();
    *out = module;
    if (module == nullptr) {
        TARV_LOGE("create %{public}s calloc fail", Module::NAME);
        return -ENOMEM;
    }
    // Assigns through the base, so only the table is replaced and the module's own fields keep
    // their initial values.
    static_cast<alg_interface&>(*module) = {Command<Module>, GetDesc<Module>, Process<Module, &Module::Run>,
                                            processReverse};
    return 0;
}

int32_t StreamInModule::Create(const alg_interface** out) {
    if (out == nullptr) {
        TARV_LOGE("create module tarv stream in input params invalid");
        return -EINVAL;
    }
    TARV_LOGI("module tarv stream in create");
    // The reverse entry leads to SaveEcho, while the forward one leads to Run.
    return NewInstance<StreamInModule>(out, tarv::Process<StreamInModule, &StreamInModule::SaveEcho>);
}

void StreamInModule::Release(const alg_interface* itf) {
    if (itf == nullptr) {
        TARV_LOGI("alg module tarv stream in release input params invalid");
        return;
    }
    auto* module = &InstanceOf<StreamInModule>(itf);
    // Nothing frees the echo buffer on destruction, so it has to go before the delete.
    module->ReleaseEcho();
    delete module;
    TARV_LOGI("module tarv stream in release");
}

// The reference is silence until the first reverse period.
int32_t StreamInModule::Init(const alg_chain_info& info) {
    LogInit(*this, info);
    handle = info.io_handle;
    // An init may come again with another reference format. Without this, the pointer to the old
    // buffer would be lost.
    ReleaseEcho();
    // The buffer takes its size from the reverse configuration, which must therefore be set before
    // the init.
    copy_alg_cfg(&echo.cfg, &reverseConfig.in);
    if (create_alg_buffer(&echo) < 0) {
        // Run and SaveEcho test for this null, so after a failed init they refuse audio.
        echo.buffer = nullptr;
        TARV_LOGE("create ec buffer failed");
        return -ENOMEM;
    }
    echoSize = get_alg_buffer_size(&echo.cfg);
    memset_s(echo.buffer->data, echoSize, 0, echoSize);
    return 0;
}

// Can be called repeatedly: the holder is emptied after the destroy, so a second call does
// nothing. The first Init and a Release after a failed one rely on that.
void StreamInModule::ReleaseEcho() {
    if (echo.buffer != nullptr) {
        destroy_alg_buffer(&echo);
        echo = {};
    }
}

// The result stays in the first buffer.
int32_t StreamInModule::Run(alg_buffer& captured, alg_buffer& /*unused*/) {
    if (echo.buffer == nullptr) {
        return -EINVAL;
    }
    TracePoint(RefInStream, handle, TRACE_START);
    // The reverse configuration may have grown since the init, so the smaller size is used. With
    // 3840 bytes configured and 1920 allocated, the library is offered 1920 and does not read past
    // the buffer.
    ReadInStreamData(handle, captured.data, get_alg_buffer_size(&config.in), echo.buffer->data,
                     std::min(get_alg_buffer_size(&reverseConfig.in), echoSize));
    TracePoint(RefInStream, handle, TRACE_STOP);
    return 0;
}

// A later reference replaces the stored one. If none arrives between two calls of Run, the second
// passes the same reference again.
int32_t StreamInModule::SaveEcho(alg_buffer& reference, alg_buffer& /*unused*/) {
    if (echo.buffer == nullptr) {
        return -EINVAL;
    }
    TARV_LOGD("preprocess reversely. save ec data only");
    return copy_alg_buffer(echo.buffer, &reference);
}

int32_t StreamOutModule::Create(const alg_interface** out) {
    if (out == nullptr) {
        TARV_LOGE("create module tarv stream out input params invalid");
        return -EINVAL;
    }
    TARV_LOGD("module tarv stream out create");
    // Playback has no echo reference, so its reverse entry is null.
    return NewInstance<StreamOutModule>(out, nullptr);
}

void StreamOutModule::Release(const alg_interface* itf) {
    if (itf == nullptr) {
        TARV_LOGI("alg module tarv stream out release input params invalid");
        return;
    }
    const auto* module = &InstanceOf<StreamOutModule>(itf);
    // Drops what AnnounceFormat put into the platform for this handle. The call is also made when
    // no period ever ran. It must come before the delete, which takes the handle with it.
    TarvPlatform::Instance()->ReleaseMockConfig(module->handle);
    delete module;
    TARV_LOGD("module tarv stream out release");
}

int32_t StreamOutModule::Init(const alg_chain_info& info) {
    if (TarvLog::GetDebug()) {
        LogInit(*this, info);
    }
    // This init may bring another handle, so the next Run has to announce the format again.
    formatAnnounced = false;
    handle = info.io_handle;
    return 0;
}

int32_t StreamOutModule::Run(alg_buffer& in, alg_buffer& out) {
    const size_t size = get_alg_buffer_size(&config.in);
    const AdmFormat format{config.in.channels, config.in.rate, config.in.format};
    ADMDetect(handle, "BeforeTarvWrite", &format, in.data, size);
    TracePoint(RefOutStream, handle, TRACE_START);
    // The announcement must come before the first write, so that the stream knows the format of
    // the audio it gets.
    if (!formatAnnounced) [[unlikely]] {
        AnnounceFormat();
        formatAnnounced = true;
    }
    RefOutStream(handle, TARV_OP_WRITE, in.data, size);
    TracePoint(RefOutStream, handle, TRACE_STOP);
    ADMDetect(handle, "AfterTarvWrite", &format, in.data, size);
    // Fails when the output's format holds fewer bytes than the input's, such as 1920 against
    // 3840. A larger output passes, and its remaining bytes are not written.
    if (memcpy_s(out.data, get_alg_buffer_size(&config.out), in.data, size) != 0) {
        TARV_LOGE("copy data to out buffer failed");
        return -EINVAL;
    }
    return 0;
}

// The manager may have converted the audio on its way here, so the stream takes its format from this module.
void StreamOutModule::AnnounceFormat() const {
    // The configuration counts channels, while the stream wants a mask. A count that is not
    // listed, such as 6, keeps the mask of a fresh TarvStreamConfig.
    constexpr std::pair<uint32_t, audio_channel_mask_t> MASKS[] = {
        {1, AUDIO_CHANNEL_OUT_MONO},
        {2, AUDIO_CHANNEL_OUT_STEREO},
    };
    TarvStreamConfig format;
    format.SetIoHandle(handle);
    format.SetAudioFormat(config.in.format);
    format.SetSampleRate(config.in.rate);
    format.SetPeriodSize(config.in.period_size);
    format.SetChannelMask(Lookup(MASKS, config.in.channels).value_or(format.ChannelMask()));
    // The update below carries no data, so the platform must hold the new format before it is
    // sent.
    TarvPlatform::Instance()->MockFillStream(format);
    RefOutStream(handle, TARV_OP_UPDATE, nullptr, 0);
}

}  // namespace
}  // namespace tarv

using namespace tarv;

// The ids are one character longer than a UUID. The manager's configurations have them so.
const alg_module* GetModuleStreamIn() {
    // It is static, so the returned pointer stays valid and the caller has nothing to free.
    static constexpr alg_module tarvModule{StreamInModule::Create, StreamInModule::Release,
                                           "99409940-0330-11e4-8ca3-0002a5d5c5dfd", StreamInModule::NAME};
    return &tarvModule;
}

const alg_module* GetModuleStreamOut() {
    // This id differs from the capture module's only in its last character. Cut to the 36
    // characters of a UUID, the two would be the same.
    static constexpr alg_module tarvModule{StreamOutModule::Create, StreamOutModule::Release,
                                           "99409940-0330-11e4-8ca3-0002a5d5c5dfg", StreamOutModule::NAME};
    return &tarvModule;
}
