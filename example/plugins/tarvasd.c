/* The least that a scene-detection plug-in can be: it logs the rare calls and detects nothing. */
#include "plugin_log.h"
#include "tarv/asd.h"

/* Every type other than playback is named capture. */
static const char* ChannelName(AsdTypeIdEm type) {
    return type == ASD_TYPE_PLAYBACK ? "playback" : "capture";
}

static int Start(AsdTypeIdEm type, uint16_t channels, uint32_t bitsPerSample) {
    PLUGIN_LOG("asd", "start %{public}s, %{public}d x %{public}u bits", ChannelName(type), channels, bitsPerSample);
    return 0;
}

static int Control(AsdTypeIdEm type, int command, void* argument) {
    /* ASD_CMD_PROCESS comes on the audio thread, so it falls through without logging and its data
       stays untouched. */
    if (command == ASD_CMD_STOP) {
        PLUGIN_LOG("asd", "stop %{public}s", ChannelName(type));
    }
    return 0;
}

static int SetMode(audio_mode_t mode) {
    PLUGIN_LOG("asd", "mode %{public}d", mode);
    return 0;
}

/* Answers success for any text without reading it. */
static int SetParameters(const char* kv) {
    return 0;
}

static int SetOutputDevice(audio_devices_t device) {
    PLUGIN_LOG("asd", "output 0x%{public}x", device);
    return 0;
}

/* Assigns the whole table at once, so the member not named here, `reserved`, becomes null. The
   entries are static and reach the library only through these pointers. */
int AsdDevOpen(AsdOperations* operations) {
    *operations = (AsdOperations){.start = Start,
                                  .control = Control,
                                  .setMode = SetMode,
                                  .setParameters = SetParameters,
                                  .setOutputDevice = SetOutputDevice};
    return 0;
}
