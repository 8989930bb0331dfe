// Varnel: the maker's device configuration library.
//
// A device keeps its settings as one UTF-8 JSON object per command and channel. Varnel
// turns such an object into the fixed-size structure a configuration page edits, and a
// structure back into the object, through the field table of the structure (see
// VarnelSchema.h). Raw data moves between Varnel and the device only through the two
// callbacks the caller registers per device key with Varnel_init; every typed call ends
// with that key.
//
// Results use the device SDK's code set: greater than 0 success, else an error code
// (the QuorilError values). A structure field outside its range gives
// VARNEL_ERR_INVALID_ARGUMENT and nothing is sent. A call fills its output only when it
// succeeds. Calls for different keys, or for one key from two threads, may run at once.
#ifndef VARNEL_H
#define VARNEL_H

#include "VarnelBlocks.h"

#if defined(VARNEL_BUILDING_LIBRARY)
#define VARNEL_API __attribute__((visibility("default")))
#else
#define VARNEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum VarnelError {
    VARNEL_ERR_NOT_SUPPORTED = -10000,
    VARNEL_ERR_NOT_REGISTERED = -10001, // no Varnel_init for the key
    VARNEL_ERR_INVALID_ARGUMENT = -10002,
    VARNEL_ERR_TOO_SMALL = -10009,    // the device's object is larger than the buffer offered
    VARNEL_ERR_PROTOCOL = -10010,     // the device's object is no object of the structure
    VARNEL_ERR_NOT_CONNECTED = -11307 // the callback found no logged-in device
};

typedef int (*VarnelGetConfigCallback)(int command, int channel, void* buffer, int size, void* user, int* returned);
typedef int (*VarnelSetConfigCallback)(int command, int channel, const void* buffer, int size, void* user);

// Registration of a device key. A second Varnel_init for a key replaces its callbacks.
VARNEL_API int Varnel_init(VarnelGetConfigCallback onGet, VarnelSetConfigCallback onSet, void* user, int key);
VARNEL_API int Varnel_UnInit(int key);

VARNEL_API int Varnel_GetSystemFunction(SDK_SystemFunction* out, int key);
VARNEL_API int Varnel_GetSystemVirsionInfo(SYSTEM_VIRSION_INFO* out, int key);
VARNEL_API int Varnel_GetNetCommonConfigInfo(NET_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveNetCommonConfigInfo(const NET_CONFIG_INFO* in, int key);
// Service n's block of `size` bytes (the service's own size; VARNEL_NET_PMS saves the block
// without its leading 4 bytes, 228).
VARNEL_API int Varnel_GetNetServiceConfigInfo(int service, void* block, int size, int key);
VARNEL_API int Varnel_SaveNetServiceConfigInfo(int service, const void* block, int size, int key);
VARNEL_API int Varnel_SearchWifiDevices(SDK_NetWifiDeviceAll* out, int key);
VARNEL_API int Varnel_GetDiskInfo(STORAGEDEVICEINFO_CONFIG* out, int key);
VARNEL_API int Varnel_SetDiskCtlInfo(const STORAGEDEVICEINFO_CONFIG* in, int key);
VARNEL_API int Varnel_GetRecordConfigInfo(RECORDSETTING_CONFIG* out, int channel, int key);
VARNEL_API int Varnel_SaveRecordConfigInfo(const RECORDSETTING_CONFIG* in, int channel, int key);
VARNEL_API int Varnel_GetSnapshotConfigInfo(SDK_SnapshotConfig* out, int channel, int key);
VARNEL_API int Varnel_SaveSnapshotConfigInfo(const SDK_SnapshotConfig* in, int channel, int key);
VARNEL_API int Varnel_GetGeneralConfigInfo(GENERAL_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveGeneralConfigInfo(const GENERAL_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetDefaultSetInfo(RESUME_DEFAULT_INFO* out, int key);
VARNEL_API int Varnel_ResumeDefault(const RESUME_DEFAULT_INFO* in, int key);
VARNEL_API int Varnel_GetEncodeConfigInfo(ENCODE_CONFIG_INFO* out, int channel, int key);
VARNEL_API int Varnel_SaveEncodeConfigInfo(const ENCODE_CONFIG_INFO* in, int channel, int key);
VARNEL_API int Varnel_GetDisplayConfigInfo(OUTPUT_MODE_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveDisplayConfigInfo(const OUTPUT_MODE_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetPTZConfigInfo(PTZ_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SavePTZConfigInfo(const PTZ_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetCameraParamInfo(CAMERA_PARAM_INFO* out, int channel, int key);
VARNEL_API int Varnel_SaveCameraParamInfo(const CAMERA_PARAM_INFO* in, int channel, int key);
VARNEL_API int Varnel_GetAbnormalAlarmConfigInfo(ABNORMAL_ALARM_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveAbnormalAlarmConfigInfo(const ABNORMAL_ALARM_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetMotionAlarmConfigInfo(MOTION_ALARM_CONFIG_INFO* out, int channel, int key);
VARNEL_API int Varnel_SaveMotionAlarmConfigInfo(const MOTION_ALARM_CONFIG_INFO* in, int channel, int key);
VARNEL_API int Varnel_GetShelterAlarmConfigInfo(SHELTER_ALARM_CONFIG_INFO* out, int channel, int key);
VARNEL_API int Varnel_SaveShelterAlarmConfigInfo(const SHELTER_ALARM_CONFIG_INFO* in, int channel, int key);
VARNEL_API int Varnel_GetVideoLossAlarmConfigInfo(VIDEO_LOSS_ALARM_CONFIG_INFO* out, int channel, int key);
VARNEL_API int Varnel_SaveVideoLossAlarmConfigInfo(const VIDEO_LOSS_ALARM_CONFIG_INFO* in, int channel, int key);
// inputKind: the kind of alarm input asked for (0 local).
VARNEL_API int Varnel_GetAlarmInConfigInfo(ALARM_IN_CONFIG_INFO* out, int channel, int16_t inputKind, int key);
VARNEL_API int Varnel_SaveAlarmInConfigInfo(const ALARM_IN_CONFIG_INFO* in, int channel, int16_t inputKind, int key);
VARNEL_API int Varnel_GetAlarmOutConfigInfo(ALARM_OUT_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveAlarmOutConfigInfo(const ALARM_OUT_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetUserManagerConfigInfo(USER_MANAGE_INFO* out, int key);
VARNEL_API int Varnel_AddUserInfo(_USER_INFO user, int key);
VARNEL_API int Varnel_AddGroupInfo(_USER_GROUP_INFO group, int key);
VARNEL_API int Varnel_ModifyUserInfo(const _CONF_MODIFYUSER* in, int key);
VARNEL_API int Varnel_ModifyGroupInfo(const _CONF_MODIFYGROUP* in, int key);
VARNEL_API int Varnel_ModifyPassword(const _CONF_MODIFY_PSW* in, int key);
VARNEL_API int Varnel_DeleteUserInfo(const char* userName, int key);
VARNEL_API int Varnel_DeleteGroupInfo(const char* groupName, int key);
VARNEL_API int Varnel_GetDigChannelInfo(DIGIT_CHANNEL_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveDigChannelInfo(const DIGIT_CHANNEL_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetDigRemoteChannelInfo(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO* out, int channel, int key);
VARNEL_API int Varnel_SearchLocalDeviceList(SDK_LocalDevList* out, int protocol, int key);
VARNEL_API int Varnel_SearchDeviceList(SDK_NetDevList* out, int protocol, int key);
VARNEL_API int Varnel_ModifyDeviceCommNetInfo(const SDK_IPSetCfg* in, int key);
VARNEL_API int Varnel_GetUartConfigInfo(UART_CONFIG_INFO* out, int key);
VARNEL_API int Varnel_SaveUartConfigInfo(const UART_CONFIG_INFO* in, int key);
VARNEL_API int Varnel_GetAutoMaintainConfigInfo(AUTOMAINTAIN_CONFIG* out, int key);
VARNEL_API int Varnel_GetUpgradeConfigInfo(UPGRADE_CONFIG* out, int key);
VARNEL_API int Varnel_SaveAutoMaintainConfigInfo(const AUTOMAINTAIN_CONFIG* in, int key);
VARNEL_API int Varnel_GetExportConfigInfo(DEVICEIMPORTANDEXPORT_CONFIG* out, int key);
VARNEL_API int Varnel_SaveImportConfigInfo(const DEVICEIMPORTANDEXPORT_CONFIG* in, int key);
VARNEL_API int Varnel_GetDecorderChannelState(SDK_NetDecorderChnStatusAll* out, int key);
VARNEL_API int Varnel_GetChannelModeConfigInfo(CHANNEL_MODE_CONFIG* out, int key);
VARNEL_API int Varnel_SaveChannelModeConfigInfo(const CHANNEL_MODE_CONFIG* in, int key);
VARNEL_API int Varnel_GetChannelName(SDK_ChannelNameConfigAll* out, int key);

// Bit rates that suit a stream (0 main, 1 extra) of a channel as the encoding describes it:
// up to 32 values in kbit/s in `words`, ended by a value of 0 or less (the words after the
// end keep what the caller put there). Returns the proposed
// bit rate, or VARNEL_ERR_INVALID_ARGUMENT. Computed from resolution, frame rate and
// quality alone: the device is not asked. Varnel_FrameChange describes the stream by
// `format` instead of the encoding's stream record (the stream with its new frame rate) and
// proposes the format's bit rate when that is one of the values it gives.
VARNEL_API int Varnel_GetCodeStreamValue(const ENCODE_CONFIG_INFO* encode, int channel, int stream, int32_t* words,
                                         int key);
VARNEL_API int Varnel_FrameChange(const ENCODE_CONFIG_INFO* encode, int channel, const SDK_VIDEO_FORMAT* format,
                                  int stream, int32_t* words, int key);

#ifdef __cplusplus
}
#endif

#endif
