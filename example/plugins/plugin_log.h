/* How the example plug-ins write to the system log. */
#ifndef PLUGIN_LOG_H
#define PLUGIN_LOG_H

#include "hilog/hilog.h"

enum { PLUGIN_LOG_DOMAIN = 0xD002563 };

#define PLUGIN_LOG(tag, ...) HiLogPrintDictNew(LOG_CORE, LOG_INFO, PLUGIN_LOG_DOMAIN, tag, __VA_ARGS__)

#endif
