/*
 * Translates between C structures and the JSON objects a device keeps for its settings. The caller
 * registers a get and a set callback under a key, and later calls name that key to reach the
 * device through them. A read fetches the object, checks it against the command's schema and fills
 * the structure. A save checks the structure, usually fetches the device's object to lay the
 * fields over, and sends the result; orders such as adding a user go out without the fetch. The
 * bit-rate proposals at the end are computed here and need no registration.
 */
#include "Varnel.h"

#include "VarnelSchema.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// What one key stands for. Either callback may be null: the calls that need it then fail with
// VARNEL_ERR_NOT_SUPPORTED. `user` is handed back to both callbacks untouched.
struct Registration {
    VarnelGetConfigCallback onGet = nullptr;
    VarnelSetConfigCallback onSet = nullptr;
    void* user = nullptr;
};

// Guards g_registrations only. It is not held while a callback runs, since a callback that called
// back into this library would block on it.
std::mutex g_mutex;
std::map<int, Registration> g_registrations;

// First size offered for a device's object; a device that needs more says how much.
constexpr int kFirstObjectSize = 16 * 1024;
// Bounds what a device can make this process allocate. A demand above it is not retried, and the
// device's refusal goes back to the caller.
constexpr int kMaxObjectSize = 4 * 1024 * 1024;

// Copies the registration out, so the lock can be dropped before the callbacks are used and a
// concurrent Varnel_init or Varnel_UnInit cannot change it under the caller. `out` is left alone
// when the key is unknown.
bool Lookup(int key, Registration& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_registrations.find(key);
    if (found == g_registrations.end())
        return false;
    out = found->second;
    return true;
}

// Reads the device's object of `command` on `channel`. A device refuses an object larger than
// the buffer with VARNEL_ERR_TOO_SMALL and the size it needs; the read is then asked again
// once with that size.
int FetchObject(const Registration& reg, int command, int channel, QJsonObject& object)
{
    if (!reg.onGet)
        return VARNEL_ERR_NOT_SUPPORTED;
    int size = kFirstObjectSize;
    std::vector<char> buffer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Cleared and resized on each attempt, so nothing from a refused first read remains in the
        // second.
        buffer.assign(static_cast<std::size_t>(size), 0);
        int returned = 0;
        const int result = reg.onGet(command, channel, buffer.data(), size, reg.user, &returned);
        // A device needing 40000 bytes refuses the first 16384 with `returned` at 40000, and the
        // second attempt offers exactly that. The demand must exceed the size just offered, or
        // asking again would gain nothing. If the object has grown again by the second attempt,
        // the refusal is returned and the caller may start over.
        if (result == VARNEL_ERR_TOO_SMALL && returned > size && returned <= kMaxObjectSize && attempt == 0) {
            size = returned;
            continue;
        }
        // Zero from a callback means that the device was not reached. It becomes an error code
        // here, as in SendObject.
        if (result == 0)
            return VARNEL_ERR_NOT_CONNECTED;
        if (result < 0)
            return result;
        // The count comes from the callback, so it is checked against the buffer before any bytes
        // are read by it.
        if (returned < 0 || returned > size)
            return VARNEL_ERR_PROTOCOL;
        QJsonParseError error{};
        // Only the bytes reported are parsed, not the zeros behind them. An empty reply, or an
        // array at the top level, ends as VARNEL_ERR_PROTOCOL like any malformed text.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(buffer.data(), returned), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return VARNEL_ERR_PROTOCOL;
        object = document.object();
        return 1;
    }
    return VARNEL_ERR_PROTOCOL;
}

// Sends the object as compact JSON. The length excludes any terminator, and the text lives only
// until the callback returns, so a callback that needs it longer has to copy it. Results other
// than zero are passed on unchanged.
int SendObject(const Registration& reg, int command, int channel, const QJsonObject& object)
{
    if (!reg.onSet)
        return VARNEL_ERR_NOT_SUPPORTED;
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const int result = reg.onSet(command, channel, text.constData(), static_cast<int>(text.size()), reg.user);
    return result == 0 ? VARNEL_ERR_NOT_CONNECTED : result;
}

// Reads the structure of `command` into out (schema.size bytes); out changes only on success.
int GetTyped(int command, int channel, void* out, int key)
{
    // The command alone selects the schema, so `out` must point to the structure that belongs to
    // that command; nothing here can check its type.
    const varnel::Schema* schema = varnel::SchemaForCommand(command);
    if (!out || !schema)
        return VARNEL_ERR_INVALID_ARGUMENT;
    Registration reg;
    if (!Lookup(key, reg))
        return VARNEL_ERR_NOT_REGISTERED;
    QJsonObject object;
    const int result = FetchObject(reg, command, channel, object);
    if (result <= 0)
        return result;
    // Checked whole before `out` is touched; fields the object leaves out read as zero.
    if (varnel::CheckObject(*schema, object) != 0)
        return VARNEL_ERR_PROTOCOL;
    std::memset(out, 0, schema->size);
    varnel::FromObject(*schema, object, out);
    return 1;
}

// Saves a structure: every field is checked first, then laid over the device's own object
// so that keys this library does not model survive. `skip` leading bytes of the structure
// are not part of the caller's block (and their fields are not sent).
int SaveTyped(int command, int channel, const void* in, int key, bool overlay = true, std::size_t skip = 0)
{
    const varnel::Schema* schema = varnel::SchemaForCommand(command);
    if (!in || !schema)
        return VARNEL_ERR_INVALID_ARGUMENT;
    // The block is always laid out at the schema's full size, so field offsets hold whether or not
    // leading bytes were skipped. With `skip` 4, the caller's first byte lands at offset 4 and the
    // four bytes before it stay zero.
    std::vector<unsigned char> block(schema->size, 0);
    std::memcpy(block.data() + skip, in, schema->size - skip);
    // Checked before the registration is looked up, so a bad value is refused without the device
    // being asked anything.
    if (varnel::CheckBlock(*schema, block.data()) != 0)
        return VARNEL_ERR_INVALID_ARGUMENT;
    Registration reg;
    if (!Lookup(key, reg))
        return VARNEL_ERR_NOT_REGISTERED;
    QJsonObject object;
    // An overlay save needs both callbacks, and a failed read ends it: sending the modelled fields
    // alone would lose the other keys. Without overlay the object starts empty and only the set
    // callback is used.
    if (overlay) {
        const int result = FetchObject(reg, command, channel, object);
        if (result <= 0)
            return result;
    }
    const QJsonObject fields = varnel::ToObject(*schema, block.data());
    // Fields are replaced by their top-level name, so a nested value under a modelled name is
    // replaced whole, including inner keys the schema does not know. A field below `skip` is not
    // inserted: in an overlay save the value just read from the device stays in the object.
    for (const varnel::Field& field : schema->fields) {
        if (field.offset >= skip) {
            const QString name = QString::fromStdString(field.name);
            object.insert(name, fields.value(name));
        }
    }
    return SendObject(reg, command, channel, object);
}

// Services share the command numbering: each has its own command, counted from a common base, so
// they go through the same schema lookup as the other settings.
int ServiceCommand(int service)
{
    return VARNEL_SERVICE_COMMAND_BASE + service;
}

const varnel::Schema* ServiceSchema(int service)
{
    return varnel::SchemaForCommand(ServiceCommand(service));
}

// Resolution rows: pixels per picture.
constexpr uint32_t kPixels[32] = {405504,  202752,  202752,  101376,  25344,   307200,  76800,   230400,
                                  20480,   46080,   534528,  921600,  1228800, 1920000, 2073600, 2304000,
                                  2635776, 3145728, 5271552, 1036800, 3939840, 6291456, 7990272, 12000000,
                                  8847360, 460800,  0,       0,       0,       0,       0,       0};

// Bit rates for a stream: the proposal grows with the pixel rate and the quality; the
// values around it are what a page offers.
int StreamValues(int resolution, int frameRate, int quality, int32_t* words)
{
    // Both ends of each range are accepted. The resolution indexes kPixels directly, so its limit
    // of 31 must follow the table's size.
    if (!words || resolution < 0 || resolution > 31 || frameRate < 1 || frameRate > 60 || quality < 1 || quality > 6)
        return VARNEL_ERR_INVALID_ARGUMENT;
    // Worked in 64 bits because the next product can exceed 32: the largest row, 12000000 pixels,
    // at 60 frames and quality 6 gives 720000000 * 8 = 5760000000. Rows without a picture size
    // hold 0 and are refused below.
    const uint64_t pixelRate = static_cast<uint64_t>(kPixels[resolution]) * static_cast<uint64_t>(frameRate);
    if (pixelRate == 0)
        return VARNEL_ERR_INVALID_ARGUMENT;
    // About 0.04 bit per pixel at quality 4, scaled by quality, rounded to 8 kbit/s.
    const uint64_t kbps = std::max<uint64_t>(8, (pixelRate * static_cast<uint64_t>(quality + 2) / 150000 + 4) / 8 * 8);
    // Row 14 at 25 frames and quality 4 gives 51840000 * 6 / 150000 = 2073, which rounds to 2072.
    // The largest result the checked ranges allow is 38400, so the cap does not bind; it keeps the
    // narrowing to int within range should the table grow.
    const int proposal = static_cast<int>(std::min<uint64_t>(kbps, 1000000));
    // Five values and their end; the words after it are the caller's.
    const int factors[5][2] = {{1, 4}, {1, 2}, {1, 1}, {3, 2}, {2, 1}};
    // A proposal of 2072 yields 518, 1036, 2072, 3108 and 4144; the values around the proposal are
    // not rounded to 8 again. At the lowest proposal, 8, the floor makes the first three entries
    // equal: 8, 8, 8, 12, 16. The multiplication comes before the division, so 3/2 does not
    // collapse to 1.
    for (int i = 0; i < 5; ++i)
        words[i] = std::max(8, proposal * factors[i][0] / factors[i][1]);
    // The zero ends the list for readers such as Varnel_FrameChange, so `words` needs room for at
    // least six entries.
    words[5] = 0;
    return proposal;
}

} // namespace

extern "C" {

// A second call with the same key replaces the earlier callbacks and user pointer. Null callbacks
// are accepted here and show up only when a call needs them.
int Varnel_init(VarnelGetConfigCallback onGet, VarnelSetConfigCallback onSet, void* user, int key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_registrations[key] = Registration{onGet, onSet, user};
    return 1;
}

// Later calls with this key fail with VARNEL_ERR_NOT_REGISTERED. A call that has already passed
// Lookup goes on with its own copy, so the callbacks and their user pointer must stay valid until
// it has returned.
int Varnel_UnInit(int key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_registrations.erase(key) > 0 ? 1 : VARNEL_ERR_NOT_REGISTERED;
}

// These four macros pair a structure type with its command. The functions reach GetTyped and
// SaveTyped through untyped pointers, so T must match the command's schema in size and layout; a
// wrong pair would still compile. Settings that belong to no channel pass -1.
#define VARNEL_GET(fn, T, command)                                                                                     \
    int fn(T* out, int key)                                                                                            \
    {                                                                                                                  \
        return GetTyped(command, -1, out, key);                                                                        \
    }
// Saves defined this way and by VARNEL_SAVE_CH use the overlay, so each one reads the device's
// object before writing it.
#define VARNEL_SAVE(fn, T, command)                                                                                    \
    int fn(const T* in, int key)                                                                                       \
    {                                                                                                                  \
        return SaveTyped(command, -1, in, key);                                                                        \
    }
#define VARNEL_GET_CH(fn, T, command)                                                                                  \
    int fn(T* out, int channel, int key)                                                                               \
    {                                                                                                                  \
        return GetTyped(command, channel, out, key);                                                                   \
    }
#define VARNEL_SAVE_CH(fn, T, command)                                                                                 \
    int fn(const T* in, int channel, int key)                                                                          \
    {                                                                                                                  \
        return SaveTyped(command, channel, in, key);                                                                   \
    }

// A structure that is only read here has no VARNEL_SAVE line. Where it can still be changed, a
// function further down does so, as with the users and the defaults.
VARNEL_GET(Varnel_GetSystemFunction, SDK_SystemFunction, VARNEL_CMD_SYSTEM_FUNCTION)
VARNEL_GET(Varnel_GetSystemVirsionInfo, SYSTEM_VIRSION_INFO, VARNEL_CMD_SYSTEM_VERSION)
VARNEL_GET(Varnel_GetNetCommonConfigInfo, NET_CONFIG_INFO, VARNEL_CMD_NET_COMMON)
VARNEL_SAVE(Varnel_SaveNetCommonConfigInfo, NET_CONFIG_INFO, VARNEL_CMD_NET_COMMON)
VARNEL_GET(Varnel_SearchWifiDevices, SDK_NetWifiDeviceAll, VARNEL_CMD_WIFI_SEARCH)
VARNEL_GET(Varnel_GetDiskInfo, STORAGEDEVICEINFO_CONFIG, VARNEL_CMD_DISK)
VARNEL_SAVE(Varnel_SetDiskCtlInfo, STORAGEDEVICEINFO_CONFIG, VARNEL_CMD_DISK)
VARNEL_GET_CH(Varnel_GetRecordConfigInfo, RECORDSETTING_CONFIG, VARNEL_CMD_RECORD)
VARNEL_SAVE_CH(Varnel_SaveRecordConfigInfo, RECORDSETTING_CONFIG, VARNEL_CMD_RECORD)
VARNEL_GET_CH(Varnel_GetSnapshotConfigInfo, SDK_SnapshotConfig, VARNEL_CMD_SNAPSHOT)
VARNEL_SAVE_CH(Varnel_SaveSnapshotConfigInfo, SDK_SnapshotConfig, VARNEL_CMD_SNAPSHOT)
VARNEL_GET(Varnel_GetGeneralConfigInfo, GENERAL_CONFIG_INFO, VARNEL_CMD_GENERAL)
VARNEL_SAVE(Varnel_SaveGeneralConfigInfo, GENERAL_CONFIG_INFO, VARNEL_CMD_GENERAL)
VARNEL_GET(Varnel_GetDefaultSetInfo, RESUME_DEFAULT_INFO, VARNEL_CMD_RESUME_DEFAULT)
VARNEL_GET_CH(Varnel_GetEncodeConfigInfo, ENCODE_CONFIG_INFO, VARNEL_CMD_ENCODE)
VARNEL_SAVE_CH(Varnel_SaveEncodeConfigInfo, ENCODE_CONFIG_INFO, VARNEL_CMD_ENCODE)
VARNEL_GET(Varnel_GetDisplayConfigInfo, OUTPUT_MODE_CONFIG_INFO, VARNEL_CMD_DISPLAY)
VARNEL_SAVE(Varnel_SaveDisplayConfigInfo, OUTPUT_MODE_CONFIG_INFO, VARNEL_CMD_DISPLAY)
VARNEL_GET(Varnel_GetPTZConfigInfo, PTZ_CONFIG_INFO, VARNEL_CMD_PTZ)
VARNEL_SAVE(Varnel_SavePTZConfigInfo, PTZ_CONFIG_INFO, VARNEL_CMD_PTZ)
VARNEL_GET_CH(Varnel_GetCameraParamInfo, CAMERA_PARAM_INFO, VARNEL_CMD_CAMERA)
VARNEL_SAVE_CH(Varnel_SaveCameraParamInfo, CAMERA_PARAM_INFO, VARNEL_CMD_CAMERA)
VARNEL_GET(Varnel_GetAbnormalAlarmConfigInfo, ABNORMAL_ALARM_CONFIG_INFO, VARNEL_CMD_ABNORMAL)
VARNEL_SAVE(Varnel_SaveAbnormalAlarmConfigInfo, ABNORMAL_ALARM_CONFIG_INFO, VARNEL_CMD_ABNORMAL)
VARNEL_GET_CH(Varnel_GetMotionAlarmConfigInfo, MOTION_ALARM_CONFIG_INFO, VARNEL_CMD_MOTION)
VARNEL_SAVE_CH(Varnel_SaveMotionAlarmConfigInfo, MOTION_ALARM_CONFIG_INFO, VARNEL_CMD_MOTION)
VARNEL_GET_CH(Varnel_GetShelterAlarmConfigInfo, SHELTER_ALARM_CONFIG_INFO, VARNEL_CMD_SHELTER)
VARNEL_SAVE_CH(Varnel_SaveShelterAlarmConfigInfo, SHELTER_ALARM_CONFIG_INFO, VARNEL_CMD_SHELTER)
VARNEL_GET_CH(Varnel_GetVideoLossAlarmConfigInfo, VIDEO_LOSS_ALARM_CONFIG_INFO, VARNEL_CMD_VIDEO_LOSS)
VARNEL_SAVE_CH(Varnel_SaveVideoLossAlarmConfigInfo, VIDEO_LOSS_ALARM_CONFIG_INFO, VARNEL_CMD_VIDEO_LOSS)
VARNEL_GET(Varnel_GetAlarmOutConfigInfo, ALARM_OUT_CONFIG_INFO, VARNEL_CMD_ALARM_OUT)
VARNEL_SAVE(Varnel_SaveAlarmOutConfigInfo, ALARM_OUT_CONFIG_INFO, VARNEL_CMD_ALARM_OUT)
VARNEL_GET(Varnel_GetUserManagerConfigInfo, USER_MANAGE_INFO, VARNEL_CMD_USERS)
VARNEL_GET(Varnel_GetDigChannelInfo, DIGIT_CHANNEL_CONFIG_INFO, VARNEL_CMD_DIGITAL_CHANNEL)
VARNEL_SAVE(Varnel_SaveDigChannelInfo, DIGIT_CHANNEL_CONFIG_INFO, VARNEL_CMD_DIGITAL_CHANNEL)
VARNEL_GET_CH(Varnel_GetDigRemoteChannelInfo, DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, VARNEL_CMD_REMOTE_CHANNEL)
VARNEL_GET(Varnel_GetUartConfigInfo, UART_CONFIG_INFO, VARNEL_CMD_UART)
VARNEL_SAVE(Varnel_SaveUartConfigInfo, UART_CONFIG_INFO, VARNEL_CMD_UART)
VARNEL_GET(Varnel_GetAutoMaintainConfigInfo, AUTOMAINTAIN_CONFIG, VARNEL_CMD_AUTO_MAINTAIN)
VARNEL_SAVE(Varnel_SaveAutoMaintainConfigInfo, AUTOMAINTAIN_CONFIG, VARNEL_CMD_AUTO_MAINTAIN)
VARNEL_GET(Varnel_GetUpgradeConfigInfo, UPGRADE_CONFIG, VARNEL_CMD_UPGRADE_INFO)
VARNEL_GET(Varnel_GetExportConfigInfo, DEVICEIMPORTANDEXPORT_CONFIG, VARNEL_CMD_EXPORT)
VARNEL_GET(Varnel_GetDecorderChannelState, SDK_NetDecorderChnStatusAll, VARNEL_CMD_DECODER_STATE)
VARNEL_GET(Varnel_GetChannelModeConfigInfo, CHANNEL_MODE_CONFIG, VARNEL_CMD_CHANNEL_MODE)
VARNEL_SAVE(Varnel_SaveChannelModeConfigInfo, CHANNEL_MODE_CONFIG, VARNEL_CMD_CHANNEL_MODE)
VARNEL_GET(Varnel_GetChannelName, SDK_ChannelNameConfigAll, VARNEL_CMD_CHANNEL_NAME)

#undef VARNEL_GET
#undef VARNEL_SAVE
#undef VARNEL_GET_CH
#undef VARNEL_SAVE_CH

int Varnel_GetNetServiceConfigInfo(int service, void* block, int size, int key)
{
    // The block is untyped, so its size is the one sign that the caller means the structure of
    // this service. It must match exactly, because GetTyped writes schema->size bytes into it.
    const varnel::Schema* schema = ServiceSchema(service);
    if (!block || !schema || size != static_cast<int>(schema->size))
        return VARNEL_ERR_INVALID_ARGUMENT;
    return GetTyped(ServiceCommand(service), -1, block, key);
}

int Varnel_SaveNetServiceConfigInfo(int service, const void* block, int size, int key)
{
    const varnel::Schema* schema = ServiceSchema(service);
    if (!block || !schema)
        return VARNEL_ERR_INVALID_ARGUMENT;
    // PMS is saved without its leading word, which the device keeps for itself.
    const std::size_t skip = service == VARNEL_NET_PMS ? 4 : 0;
    // For PMS the caller passes the structure from its second word on, four bytes shorter than the
    // block Varnel_GetNetServiceConfigInfo fills. SaveTyped puts those bytes back at their offsets
    // and leaves the device's value for the first word in place.
    if (size != static_cast<int>(schema->size - skip))
        return VARNEL_ERR_INVALID_ARGUMENT;
    // A test mail and a counter clear are orders, not settings: nothing to lay them over.
    const bool overlay = service != VARNEL_NET_EMAIL_TEST && service != VARNEL_NET_PMS_CLEAR;
    return SaveTyped(ServiceCommand(service), -1, block, key, overlay, skip);
}

int Varnel_GetAlarmInConfigInfo(ALARM_IN_CONFIG_INFO* out, int channel, int16_t inputKind, int key)
{
    if (inputKind < 0)
        return VARNEL_ERR_INVALID_ARGUMENT;
    return GetTyped(VARNEL_CMD_ALARM_IN, channel, out, key);
}

int Varnel_SaveAlarmInConfigInfo(const ALARM_IN_CONFIG_INFO* in, int channel, int16_t inputKind, int key)
{
    if (inputKind < 0)
        return VARNEL_ERR_INVALID_ARGUMENT;
    return SaveTyped(VARNEL_CMD_ALARM_IN, channel, in, key);
}

// Restoring defaults is an order: what the device held before does not matter to it.
int Varnel_ResumeDefault(const RESUME_DEFAULT_INFO* in, int key)
{
    return SaveTyped(VARNEL_CMD_RESUME_DEFAULT, -1, in, key, false);
}

// The user comes by value, so there is no null to check. Like the group, password and delete calls
// below, this is sent without an overlay: the object describes one change, not a setting that is
// read back and altered.
int Varnel_AddUserInfo(_USER_INFO user, int key)
{
    return SaveTyped(VARNEL_CMD_ADD_USER, -1, &user, key, false);
}

int Varnel_AddGroupInfo(_USER_GROUP_INFO group, int key)
{
    return SaveTyped(VARNEL_CMD_ADD_GROUP, -1, &group, key, false);
}

int Varnel_ModifyUserInfo(const _CONF_MODIFYUSER* in, int key)
{
    return SaveTyped(VARNEL_CMD_MODIFY_USER, -1, in, key, false);
}

int Varnel_ModifyGroupInfo(const _CONF_MODIFYGROUP* in, int key)
{
    return SaveTyped(VARNEL_CMD_MODIFY_GROUP, -1, in, key, false);
}

int Varnel_ModifyPassword(const _CONF_MODIFY_PSW* in, int key)
{
    return SaveTyped(VARNEL_CMD_MODIFY_PASSWORD, -1, in, key, false);
}

// Shared by both delete calls, which differ only in their command. The name is read no further
// than the size of the field, so it needs a terminator only when it is shorter than that. The
// block starts out zeroed, so no stray bytes reach the check or the device.
static int DeleteByName(int command, const char* name, int key)
{
    if (!name)
        return VARNEL_ERR_INVALID_ARGUMENT;
    CONFIG_NAME block{};
    varnel::CopyUtf8(std::string(name, strnlen(name, sizeof block.name)), block.name, sizeof block.name);
    return SaveTyped(command, -1, &block, key, false);
}

int Varnel_DeleteUserInfo(const char* userName, int key)
{
    return DeleteByName(VARNEL_CMD_DELETE_USER, userName, key);
}

int Varnel_DeleteGroupInfo(const char* groupName, int key)
{
    return DeleteByName(VARNEL_CMD_DELETE_GROUP, groupName, key);
}

int Varnel_SearchLocalDeviceList(SDK_LocalDevList* out, int protocol, int key)
{
    (void)protocol;
    return GetTyped(VARNEL_CMD_LOCAL_DEVICE_LIST, -1, out, key);
}

// The protocol travels in the channel argument of the get callback, where other device-wide reads
// pass -1.
int Varnel_SearchDeviceList(SDK_NetDevList* out, int protocol, int key)
{
    return GetTyped(VARNEL_CMD_DEVICE_LIST, protocol, out, key);
}

int Varnel_ModifyDeviceCommNetInfo(const SDK_IPSetCfg* in, int key)
{
    return SaveTyped(VARNEL_CMD_REMOTE_NET, -1, in, key, false);
}

int Varnel_SaveImportConfigInfo(const DEVICEIMPORTANDEXPORT_CONFIG* in, int key)
{
    return SaveTyped(VARNEL_CMD_IMPORT, -1, in, key, false);
}

// Proposes a bit rate from the stream's current settings in `encode`, without asking the device.
// The return value is the proposal, and `words` receives the list StreamValues makes. The bounds
// on `channel` and `stream` keep the two array accesses inside the structure.
int Varnel_GetCodeStreamValue(const ENCODE_CONFIG_INFO* encode, int channel, int stream, int32_t* words, int key)
{
    (void)key;
    if (!encode || channel < 0 || channel >= 64 || stream < 0 || stream > 1)
        return VARNEL_ERR_INVALID_ARGUMENT;
    const ENCODE_STREAM_INFO& s = encode->channels[channel].streams[stream];
    return StreamValues(s.resolution, s.frameRate, s.quality, words);
}

// Like Varnel_GetCodeStreamValue, but for settings in `format` that are not yet part of `encode`.
// With row 14, 25 frames and quality 4 the list is 518, 1036, 2072, 3108, 4144: a current rate of
// 3108 is in it and is returned, while 3000 is not and gives the proposal, 2072.
int Varnel_FrameChange(const ENCODE_CONFIG_INFO* encode, int channel, const SDK_VIDEO_FORMAT* format, int stream,
                       int32_t* words, int key)
{
    (void)key;
    if (!encode || !format || channel < 0 || channel >= 64 || stream < 0 || stream > 1)
        return VARNEL_ERR_INVALID_ARGUMENT;
    const int proposal = StreamValues(format->resolution, format->frameRate, format->quality, words);
    // An error from StreamValues leaves here, before `words` is read: it may be null or unfilled
    // then. A format without a bit rate has nothing to keep and takes the proposal.
    if (proposal <= 0 || format->bitRate <= 0)
        return proposal;
    // A bit rate the stream already has stays proposed while the new frame rate still offers it.
    for (int i = 0; i < 32 && words[i] > 0; ++i)
        if (words[i] == format->bitRate)
            return format->bitRate;
    return proposal;
}

} // extern "C"
