// A scene-detection plug-in whose calls go to the journal as "asd.<entry> <arguments>"; a period is noted with its size
// and its first 16-bit sample. The incomplete one exports nothing.
#include "support/journal.h"
#include "tarv/asd.h"

using namespace tarv::test;

#ifndef INCOMPLETE

int AsdDevOpen(AsdOperations* operations) {
    operations->start = [](AsdTypeIdEm type, uint16_t channels, uint32_t bits) {
        return Called("asd.start", type, channels, bits);
    };
    operations->control = [](AsdTypeIdEm type, int command, void* argument) {
        const auto* period = static_cast<const AsdData*>(argument);
        return period == nullptr
                   ? Called("asd.control", type, command)
                   : Called("asd.control", type, command, period->size, *static_cast<const int16_t*>(period->data));
    };
    operations->setMode = [](audio_mode_t mode) { return Called("asd.set_mode", mode); };
    operations->setParameters = [](const char* kv) { return Called("asd.set_parameters", kv); };
    operations->setOutputDevice = [](audio_devices_t device) { return Called("asd.set_output_device", device); };
    return Called("asd.open");
}

#endif
