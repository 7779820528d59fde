/* The interface between the library and the smart amplifier's kit, libampkit.so. The library calls the kit on any
 * thread, and the kit may use its callbacks on any thread and from inside any of its entries.
 * dev_power_on_v2, dev_power_off_v2, dev_algo_bypass, dev_algo_unbypass and force_update_pa_algo are called one at a
 * time; the other entries may run beside them. */
#ifndef TARV_AMP_KIT_H
#define TARV_AMP_KIT_H

#include <assert.h>
#include <stdbool.h>

#include "tarv/audio_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The callbacks, which libTarvAudio.so also exports under these names. */
const char* GetProductName(void);
char* GetMMIOutput(void); /* the HAL's text; null while nothing plays */
audio_mode_t GetAudioMode(void);
audio_source_t GetInputSource(void);
void SetI2SClk(void* halDevice, bool on);
int CodecDspSendSyncCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);
/* `request` is a DSP packet of at least 20 bytes. `answer` is null, or at most 40 bytes: two unused bytes, the wanted
 * length (1 to 32) in 16 bits, and room for that many. */
int SocDspSendSyncCmd(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);
int EnableSmartpaAlgo(bool enable, int paNum, int algoIn);
int CopySmartpaParamToAdsp(void* data, uint32_t length);

/* Valid for as long as the library is loaded. */
typedef struct PlatformAudioCapability {
    const char* (*getProductName)(void);
    char* (*getMMIOutput)(void);
    audio_mode_t (*getAudioMode)(void);
    audio_source_t (*getInputSource)(void);
    void (*setI2SClk)(void* halDevice, bool on);
    void* reserved0;
    int (*codecDspSendSyncCmd)(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);
    int (*socDspSendSyncCmd)(void* request, uint32_t requestLength, void* answer, uint32_t answerLength);
    int (*enableSmartpaAlgo)(bool enable, int paNum, int algoIn);
    int (*copySmartpaParamToAdsp)(void* data, uint32_t length);
    void* reserved1;
    void* reserved2;
} PlatformAudioCapability;
static_assert(sizeof(PlatformAudioCapability) == 12 * sizeof(void*), "PlatformAudioCapability");

/* The kit's entries; it may lack any of them. `dev` is always null, 0 is success, and `devices` holds the earpiece bit
 * (1) and the speaker bit (2). */
int GetSmartpaRunningStatus(char* buffer, uint32_t size);
int dev_open(const PlatformAudioCapability* callbacks, void* halDevice);
void dev_close(void* dev);
void dev_power_on_v2(void* dev, uint32_t devices, bool algoBypassed, bool force);
void dev_power_off_v2(void* dev, uint32_t devices); /* `devices` are those still in use */
double* dev_get_r0(void);
double* dev_get_f0(void);
void dev_mute(void* dev, bool mute);
int dev_pa_reg_dump(void);
void dev_set_parameters(StrParms* params);
char* dev_get_parameter(StrParms* params); /* null, or a text from malloc */
int set_ampkit_calib(const char* data, unsigned long length);
int get_ampkit_oeminfo(char** text);               /* stores a text from malloc */
int get_ampkit_coef(char** buffer, uint32_t size); /* fills *buffer */
void dev_algo_bypass(void);
void dev_algo_unbypass(void);
void battery_report(void); /* on the audio thread, every 100 periods */
void force_update_pa_algo(audio_mode_t mode, audio_source_t source, audio_devices_t devices);

#ifdef __cplusplus
}
#endif

#endif
