// PTZ moves, presets and cruises of the configure module. A preset or cruise point is kept in
// the client context's tables only once the device accepted the command. Every command of a
// known device but the stop of a move is reported to the application with its result: a preset
// the device refused must not look set, called or deleted to the operator.
#include "devices/CConfigureMdl.h"

#include "devices/IDeviceRecords.h"
#include "devices/CPtzPresetStore.h"
#include "devices/DeviceRecords.h"
#include "devices/ISocketInterFace.h"

namespace {

// Presets start at 1, which leaves 0 free to mean "none" in NamedNumber, while cruise 0 is a valid
// cruise. The upper limits of 255 are what the uint8_t fields of the records can hold.
constexpr int kMinPreset = 1;
constexpr int kMaxPreset = 255;
constexpr int kMaxCruise = 255;

bool IsPreset(int value)
{
    return value >= kMinPreset && value <= kMaxPreset;
}

PtzPreset PresetRecord(int channel, int presetNo)
{
    PtzPreset preset;
    preset.channel = static_cast<uint8_t>(channel & 0xff);
    // The cast keeps only the low eight bits, so the number must have passed IsPreset before.
    preset.presetNo = static_cast<uint8_t>(presetNo);
    return preset;
}

// The preset or cruise a request names; 0 for a move.
int NamedNumber(const ModuleMessage& msg)
{
    // The slot depends on the command. For cruise points Number is no preset but a value passed on
    // when a point is added, so the preset is in its own slot and the cruise in Value1.
    switch (msg.code) {
    case REQ_PTZ_SET_PRESET:
    case REQ_PTZ_REMOVE_PRESET:
    case REQ_PTZ_GOTO_PRESET:
        return msg.GetInt(PtzSlot::Number);
    case REQ_PTZ_ADD_CRUISE_POINT:
    case REQ_PTZ_REMOVE_CRUISE_POINT:
        return msg.GetInt(PtzSlot::Preset);
    case REQ_PTZ_CLEAR_CRUISE:
    case REQ_PTZ_CRUISE:
        return msg.GetInt(PtzSlot::Value1);
    default:
        return 0;
    }
}

} // namespace

void CConfigureMdl::ReportPtz(const ModuleMessage& msg, int result)
{
    ModuleMessage note;
    note.code = NOTE_PTZ_DONE;
    note.SetInt(Slot::Device, msg.GetInt(Slot::Device));
    note.SetInt(MediaResultSlot::Channel, msg.GetInt(Slot::Channel));
    note.SetInt(MediaResultSlot::Value, msg.GetInt(PtzSlot::Command));
    note.SetInt(MediaResultSlot::Result, result);
    note.SetInt(MediaResultSlot::Number, NamedNumber(msg));
    PostToApp(note);
}

int CConfigureMdl::PtzCommand(const ModuleMessage& msg)
{
    Pelk_DeviceInfo device;
    // A device that is not listed has nobody to tell.
    if (!DeviceFor(msg.GetInt(Slot::Device), device, nullptr))
        return -1;
    const int result = SendPtz(msg);
    // A stop only ends the move its start reported.
    const bool isMove = msg.code == REQ_PTZ_DIRECTION || msg.code == REQ_PTZ_LENS;
    // Value2 other than 0 marks a stop, and only for direction and lens moves. The start of a move
    // is reported, its stop is not, even when it fails.
    if (!isMove || msg.GetInt(PtzSlot::Value2) == 0)
        ReportPtz(msg, result);
    if (result != 0)
        return result;
    Reply(msg, 0);
    return 0;
}

// Works in three steps: check the request and build the parameters, send the command, then update
// the preset tables. A failure in the first two returns before the tables are touched.
int CConfigureMdl::SendPtz(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int command = msg.GetInt(PtzSlot::Command);
    const int value1 = msg.GetInt(PtzSlot::Value1);
    const int preset = msg.code == REQ_PTZ_ADD_CRUISE_POINT || msg.code == REQ_PTZ_REMOVE_CRUISE_POINT
        ? msg.GetInt(PtzSlot::Preset)
        : msg.GetInt(PtzSlot::Number);
    const bool stop = msg.GetInt(PtzSlot::Value2) != 0;

    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
    CPtzPresetStore* presets = m_parts.presets.Get();
    if (!presets || !DeviceFor(deviceId, device, &connection) || device.loginHandle <= 0 || !connection)
        return -1;

    PtzParams params;
    const QByteArray key = CPtzPresetStore::ChannelKey(deviceId, channel);
    CPtzPresetStore& store = *presets;
    PtzPreset presetRecord;
    PtzCruisePoint point;
    // Points at presetRecord or point once a command needs one. Both are declared outside the
    // switch so that they still exist when PTZControl reads them; moves and the clearing of a
    // cruise send no record.
    const void* raw = nullptr;
    int rawLength = 0;
    switch (msg.code) {
    case REQ_PTZ_SET_PRESET:
    case REQ_PTZ_REMOVE_PRESET:
    case REQ_PTZ_GOTO_PRESET:
        if (!IsPreset(preset))
            return -1;
        params = PtzParams{preset, 2, 3, 0};
        presetRecord = PresetRecord(channel, preset);
        raw = &presetRecord;
        rawLength = sizeof presetRecord;
        break;
    case REQ_PTZ_ADD_CRUISE_POINT:
    case REQ_PTZ_REMOVE_CRUISE_POINT:
        if (!IsPreset(preset) || value1 < 0 || value1 > kMaxCruise)
            return -1;
        params = PtzParams{value1, preset, msg.code == REQ_PTZ_ADD_CRUISE_POINT ? msg.GetInt(PtzSlot::Number) : 3, 0};
        point.cruiseNo = static_cast<uint8_t>(value1);
        // A preset already kept for this channel goes into the point as it was stored. One the
        // client does not know gets a bare record with its number and channel 0, so the point can
        // still be sent.
        if (!store.FindPtzPreset(key, preset, point.preset))
            point.preset = PresetRecord(0, preset);
        raw = &point;
        rawLength = sizeof point;
        break;
    case REQ_PTZ_CLEAR_CRUISE:
        if (value1 < 0 || value1 > kMaxCruise)
            return -1;
        params = PtzParams{value1, 2, 3, 0};
        break;
    case REQ_PTZ_DIRECTION:
        // A direction passes its value in both of the first two parameters, a lens move only in
        // the second. The last one is 1 for a stop and 0 for a start.
        params = PtzParams{value1, value1, 0, static_cast<uint8_t>(stop ? 1 : 0)};
        break;
    // Any code without a case of its own ends up here and is sent as a lens move, so a new PTZ
    // request needs its own case.
    default: // REQ_PTZ_LENS
        params = PtzParams{0, value1, 0, static_cast<uint8_t>(stop ? 1 : 0)};
        break;
    }

    if (!connection->PTZControl(device.loginHandle, command, channel, params, raw, rawLength, false))
        return -1;

    switch (msg.code) {
    case REQ_PTZ_SET_PRESET:
        store.SetPtzPreset(key, presetRecord);
        break;
    case REQ_PTZ_REMOVE_PRESET:
        store.RemovePtzPreset(key, presetRecord);
        // The preset is also taken out of the cruises, which would otherwise go on naming a preset
        // that is gone.
        store.RemovePresetFromCruises(key, presetRecord);
        break;
    case REQ_PTZ_ADD_CRUISE_POINT:
        store.AddPtzCruisePoint(key, point);
        break;
    case REQ_PTZ_REMOVE_CRUISE_POINT:
        store.RemovePtzCruisePoint(key, point, -1);
        break;
    case REQ_PTZ_CLEAR_CRUISE:
        store.ClearPtzCruise(key, value1);
        break;
    default:
        // A move, and going to a preset, change nothing that is kept.
        break;
    }
    return 0;
}

int CConfigureMdl::Cruise(const ModuleMessage& msg, bool resumed)
{
    const int deviceId = msg.GetInt(Slot::Device);
    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || !DeviceFor(deviceId, device, &connection))
        return -1;
    const int cruise = msg.GetInt(PtzSlot::Value1);
    // A device that is not logged in is logged in first. The 0 returned after parking only means
    // that the request is waiting: no reply and no report go out until it comes back with resumed
    // set.
    if (context->GetDeviceLoginState(deviceId) == 0) {
        // A request back from its login is answered, never parked a second time.
        if (resumed) {
            ReportPtz(msg, -1);
            return -1;
        }
        ParkForLogin(msg);
        return 0;
    }
    // The checks run from left to right and stop at the first that fails, so a missing connection
    // or a cruise outside 0 to 255 never reaches the device. It is still reported below as -1,
    // like a refusal.
    const bool accepted = connection && device.loginHandle > 0 && cruise >= 0 && cruise <= kMaxCruise
        && connection->PTZControl(device.loginHandle, msg.GetInt(PtzSlot::Command), msg.GetInt(Slot::Channel),
                                  PtzParams{cruise, 1, 3, 0}, nullptr, 0, false);
    ReportPtz(msg, accepted ? 0 : -1);
    if (!accepted)
        return -1;
    Reply(msg, 0);
    return 0;
}

void CConfigureMdl::ParkForLogin(const ModuleMessage& msg)
{
    ModuleMessage login;
    // The login request takes over the body of the parked one, and with it the device to log in.
    // The code and the routing are set after the copy, so they are the login's own.
    login.CopyBodyFrom(msg);
    login.code = REQ_LOGIN_DEVICE;
    login.direction = MSG_REQUEST;
    login.source = MODULE_CONFIGURE;
    login.destination = MODULE_LOGIN;
    // The key ties the login to the waiting request and has to be in the message before it is
    // posted.
    login.parkKey = ParkMessage(msg);
    PostMsg(login);
}
