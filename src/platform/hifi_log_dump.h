#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "utils/named_thread.h"
#include "utils/str_params.h"

namespace tarv {

// Where every diagnostic file goes.
constexpr const char* DUMP_DIRECTORY = "/data/vendor/log/audio_logs/audio_hook/";

// Copies the DSP's running log into the dump directory, one copy at a time, on a thread of its own. Any thread.
class HifiLogDump {
public:
    static HifiLogDump& Instance();

    // A copy that is still waiting for the DSP is made at once, and waited for.
    ~HifiLogDump();

    // "dsp_dump_log" dumps the codec's state, and with the value "on" copies the log too.
    void SetParameters(const StrParams& params);

    void DumpHifiLog(const std::string& value);

private:
    void CopyHifiLogThread();
    void ClearHifiLog();
    void DoCopyHifiLog();
    static int DeleteHifiLogByName(const std::string& name);
    static std::string GetHifiLogName();

    std::deque<std::string> copies;  // oldest first; only the copy thread uses it
    std::atomic<bool> idle = true;
    std::mutex lock;  // guards unloading and the start of the thread
    std::condition_variable wake;
    bool unloading = false;
    NamedThread thread;
};

// Has the HAL dump the codec's registers and list the sound card's mixer controls, on the caller's thread.
class CodecStatusDump {
public:
    static void DumpCodec();
    static void DumpCodecRegister();
    static void DumpTinymixListControls();
};

}  // namespace tarv
