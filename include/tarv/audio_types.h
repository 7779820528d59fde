/* The HAL's types that cross the library's C interfaces. */
#ifndef TARV_AUDIO_TYPES_H
#define TARV_AUDIO_TYPES_H

#include <stdint.h>

typedef int32_t audio_io_handle_t;
typedef int32_t audio_mode_t;
typedef uint32_t audio_devices_t; /* a bit mask; input devices carry bit 31 */
typedef uint32_t audio_source_t;
typedef uint32_t audio_format_t;
typedef uint32_t audio_channel_mask_t;

struct audio_device;

/* A key=value set. A pointer to one is its zero-terminated text, such as "a=1;b". */
typedef const char StrParms;

#endif
