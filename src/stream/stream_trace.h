#pragma once

#include "stream/stream_dump.h"
#include "stream/tarv_stream_config.h"
#include "stream/trace.h"
#include "utils/str_params.h"

namespace tarv {

// A stream's trace. Its limits come from system properties, and it writes itself into the stream's dump. Any thread.
class StreamTrace : public Trace {
public:
    StreamTrace();

    void RefMaxItems();
    void RefItemTickThr();

    // Raises the limit for a slow period if this is a primary output and "support_dynamic_frame" is set. The next dump
    // puts the limit back.
    void RefItemTickThr(const TarvStreamConfig& config);

    static void SetParameters(const StrParams& params);

    void Dump(StreamDump& dump);
    static void WriteHead(StreamDump& dump);
    void WriteTrace(StreamDump& dump);
    static void WriteString(StreamDump& dump, std::string_view text);

    // Whether each of the newest `times` periods reached the threshold.
    bool CheckOverrun(const std::string& from, const std::string& to, int thresholdUs, int times);

    // Whether more than `percent` of the newest `count` periods exceeded it.
    bool CheckOverrun(const std::string& from, const std::string& to, int thresholdUs, int count, int percent);

private:
    // How many of the newest `periods` took at least `ticks`; nothing while there are fewer.
    std::optional<int> CountSlow(std::string_view from, std::string_view to, int64_t ticks, int periods);
};

}  // namespace tarv
