// The one connection through which the library talks to devices, whatever SDK speaks to them.
// There is one connection object per vendor for the whole process, shared by every device of
// that vendor and every thread; modules ask the factory for it with the device record's
// device type and vendor.
//
// Handles are 32-bit; a handle of 0 (0 or less for a login) is a failure. Results are the
// library's export result codes (-25: not supported).
#pragma once

#include "devices/DeviceRecords.h"

#include "api/PelkClient.h"

#include <QMutex>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct RecordFileItem;

class IDeviceRecords;

class ISocketInterFace
{
public:
    struct StreamCallbackEntry {
        StreamDataCallback callback = nullptr;
        void* user = nullptr;
    };

    // Device type of a device with one analog channel (a camera), as a login reports it; other
    // devices report 0.
    static constexpr int kCameraType = 2;

    // The connection of the vendor (a Pelk_VendorType), created on first use; null for a code
    // the vendor table does not name. Safe from any thread.
    static ISocketInterFace* GetSocketInterFace(int deviceType, int vendor);
    // The vendor's connection when one exists; never creates one.
    static ISocketInterFace* ExistingSocketInterFace(int vendor);
    // Deletes the vendor's connection; HCNetSDK's, which lives as long as the process, and
    // unknown vendors are ignored.
    static void ReleaseSocketInterFace(int deviceType, int vendor);
    // Puts `connection` in place of the vendor's singleton (the old one is deleted); tests
    // use it to stand a scripted device in for the real SDK. Null clears the slot.
    static void InstallSocketInterFace(int vendor, std::unique_ptr<ISocketInterFace> connection);

    // Operations a vendor's SDK may lack altogether. They are asked about before a request is
    // queued, so that the caller hears "not supported" at once instead of a request that
    // fails later without a word.
    enum class Feature { PtzMove, PtzPreset };
    // What a command of Pelk_Client_SendPTZCommand needs: 0-13 move the head or its lens, the
    // rest are presets and cruises.
    static Feature PtzFeature(int command)
    {
        return command >= 0 && command <= 13 ? Feature::PtzMove : Feature::PtzPreset;
    }
    // False only when the device is known and its vendor's row (PelkVendors.h) lacks the
    // feature; an unknown device or vendor is left to the request, which reports it the usual way.
    static bool DeviceSupports(const IDeviceRecords* records, int deviceId, Feature feature);

    virtual ~ISocketInterFace();

    // Whether the streams of the login may authenticate with Basic (the device record's
    // allowBasicRtsp), for connections whose streams come from RTSP servers; told from the
    // record read just before each stream start, so that an edit holds without a new login.
    // Ignored by default.
    virtual void SetBasicAllowed(int loginHandle, bool allowed);
    // False only when the connection knows that the audio of a stream it started is in a
    // format nothing here can play, so that switching its sound on can say so.
    virtual bool StreamAudioPlayable(int streamHandle) const;
    // The Pelk_AudioFormat of a stream's audio that cannot be played (PELK_AUDIO_FORMAT_UNNAMED
    // when the connection cannot name it).
    virtual int StreamAudioFormat(int streamHandle) const;

    int SetHandleCallback(int handle, const StreamCallbackEntry& entry);
    int GetHandleCallback(int handle, StreamCallbackEntry& out) const;
    int RemoveHandleCallback(int handle);

    // ---- the 32 operations, in slot order (slot 0 is the destructor)
    virtual int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) = 0;
    virtual bool DisconnectDevice(int loginHandle) = 0;
    // The stream's handle (> 0); 0 when it failed, or a negative result code that tells why.
    virtual int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                              void* user) = 0;
    virtual bool DisconnectChanel(int streamHandle, int loginHandle, int channel) = 0;
    virtual int GetDevConfig(int loginHandle, int unused, int command, int channel, void* buffer, int size,
                             int* returned, bool raw);
    virtual int SetDevConfig(int loginHandle, int unused, int command, int channel, const void* buffer, int size,
                             bool raw);
    virtual bool ReservedOperation();
    virtual bool MakeKeyFrame(int loginHandle, int channel, int stream) = 0;
    virtual bool PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* raw,
                            int rawLength, bool flag);
    virtual int StartTalk(int loginHandle, const void* params16, TalkAudioCallback callback, void* user);
    virtual bool StopTalk(int talkHandle, int unused);
    virtual int SendTalkData(int talkHandle, const char* frame, int length);
    virtual int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user);
    virtual int PlayBackByRecordFile(int loginHandle, int channel, const RecordFileItem* item,
                                     PositionCallback onPosition, StreamDataCallback onData, void* user, void* window);
    virtual int DownLoadByTime(int loginHandle, int channel, int begin, int end, char* nameBuffer, int nameSize,
                               const char* localPath, PositionCallback onPosition, void* unusedCallback, void* user);
    virtual int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileItem* item, const char* localPath,
                                     PositionCallback onPosition, void* user);
    virtual int PlayBackByTime(int loginHandle, int channel, int begin, int end, PositionCallback onPosition,
                               StreamDataCallback onData, void* user, int unused);
    virtual bool PausePlayBack(int playHandle, int, int, bool pause);
    virtual bool StopPlayBack(int playHandle, int, int);
    virtual bool StopDownLoad(int downloadHandle, int, int);
    virtual bool SeekPlayBack(int playHandle, int value1, int value2, int, int);
    virtual bool FastPlayBack(int playHandle, int, int value);
    virtual bool SlowPlayBack(int playHandle, int, int value);
    virtual bool SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs);
    virtual bool SearchDeviceAsync(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs, int ipv6);
    virtual int SyncDeviceTime(int loginHandle);
    virtual int ModifyDeviceIP(const LanIpChangeRequest& request);
    virtual bool SetAlarmListen(int loginHandle, bool on);
    virtual int SendDevCommand(int loginHandle, const void* query72, void* result, int resultSize, int unused);
    virtual int RebootDevice(int loginHandle) = 0;
    // Kind 0 sets the device-message (alarm) callback from `onMessage`, kind 1 the
    // connection-event (disconnect) callback from `onEvent`; other kinds are ignored. A null
    // function unregisters.
    virtual void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                                    void* user) = 0;

protected:
    ISocketInterFace() = default;

    // Hands stream data to the callback stored for the handle. The entry is copied out under
    // the map mutex and called without it; a null callback or a null user drops the data. Data
    // of a handle without an entry is dropped too, unless a StreamStart is under way.
    void ForwardStreamData(int handle, int dataType, const unsigned char* data, int length);

    // A stream start under way, for the life of the object, around an SDK call that starts
    // sending before it returns the handle the entry is stored under. What comes for a handle
    // without an entry meanwhile is the new stream's beginning, its key frame first (lost, the
    // picture would wait for the next one): it is kept, within kEarlyBytes, and handed over,
    // in order, before that handle's next data once its entry is stored. What no entry claims
    // is dropped when the last start ends.
    class StreamStart
    {
    public:
        explicit StreamStart(ISocketInterFace& connection);
        ~StreamStart();
        StreamStart(const StreamStart&) = delete;
        StreamStart& operator=(const StreamStart&) = delete;

    private:
        ISocketInterFace& m_connection;
    };

private:
    struct EarlyData {
        std::vector<std::pair<int, std::vector<unsigned char>>> pieces; // data type, bytes
        size_t bytes = 0;
    };
    static constexpr size_t kEarlyBytes = 4 * 1024 * 1024;

    ISocketInterFace(const ISocketInterFace&) = delete;
    ISocketInterFace& operator=(const ISocketInterFace&) = delete;

    mutable QMutex m_callbackMutex;
    std::map<int, StreamCallbackEntry> m_callbacks;
    int m_startsUnderWay = 0;
    std::map<int, EarlyData> m_early; // by handle, while it has no entry or until its next data
};
