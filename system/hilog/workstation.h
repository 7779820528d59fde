#pragma once

#include "hilog/hilog.h"

struct HiLogLine {
    LogType type;
    LogLevel level;
    unsigned domain;
    const char* tag;
    const char* text;  // without a line end
};

using HiLogSink = void (*)(const HiLogLine& line);

// Hands the log to `sink`, on the thread that logs. Null sends it to standard error again.
extern "C" void HiLogSetSink(HiLogSink sink);
