#pragma once

#include <string>

#include "hal/audio_hal.h"
#include "utils/parse_xml.h"

namespace tarv {

// Loops a sound-card input straight to an output, outside the library's streams. A platform that can do so derives
// from it. Its owner makes one call at a time, and may stop a loop that is not running.
class TarvLoopStream {
public:
    virtual ~TarvLoopStream() = default;

    // 0 or -1.
    virtual int Init(const ParseXml& node);

    virtual void Start() = 0;
    virtual void Stop() = 0;

protected:
    static int InitPcmConfig(const ParseXml& node, const std::string& name, pcm_config& config);

    pcm_config inConfig;
    pcm_config outConfig;
};

}  // namespace tarv
