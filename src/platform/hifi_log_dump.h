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

    // The listings of the mixer controls stay as few as the copies: room is made before a listing is written, and the
    // listing counts once its file is there.
    void MakeRoomForListing();
    void AddListing(std::string path);

private:
    // Files of one kind that this process wrote, oldest first; their owner guards them.
    class DumpFiles {
    public:
        // Deletes the oldest files, so that the next one keeps the number of files on disk within the limit.
        void MakeRoom();
        // Also deletes the oldest beyond the limit, which files that were made at once can pass.
        void Add(std::string path);

    private:
        void KeepAtMost(size_t count);

        std::deque<std::string> names;
    };

    void CopyHifiLogThread();
    void ClearHifiLog();
    void DoCopyHifiLog();
    static int DeleteHifiLogByName(const std::string& name);
    static std::string GetHifiLogName();

    DumpFiles copies;  // only the copy thread uses it
    DumpFiles listings;
    std::atomic<bool> idle = true;
    std::mutex lock;  // guards unloading, the start of the thread and listings; never held across a HAL hook
    std::condition_variable wake;
    bool unloading = false;
    NamedThread thread;
};

// Has the HAL dump the codec's registers and list the sound card's mixer controls, on the caller's thread. The
// dumper of the DSP's log keeps the listings.
class CodecStatusDump {
public:
    static void DumpCodec();
    static void DumpCodecRegister();
    static void DumpTinymixListControls();
};

}  // namespace tarv
