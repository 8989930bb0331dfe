#pragma once
// The run-time state of devices and channels that the modules share while the library runs:
// login states and what a lost connection lost, the open state and recording of each channel
// (keyed "device:channel"), the configuration blocks devices reported and the decoder screen
// divisions. Nothing here is stored; each table has a lock of its own. The client context holds
// one and answers the modules' questions from it.

#include "api/PelkClient.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CDeviceRunState
{
public:
    int GetDeviceLoginState(int id) const;
    void SetDeviceLoginState(int id, int state);
    // Forgets the device's login state and what its last loss lost.
    void RemoveDeviceLoginState(int id);
    // Forgets every login state (a new user's devices start logged out); the losses stay.
    void ClearLoginStates();
    // What the device's last lost connection lost; a device never lost reads as offline.
    int GetDeviceLossCause(int id) const;
    void SetDeviceLossCause(int id, int why);

    void SetChannelOpenState(const QString& key, int open, int stream);
    bool GetChannelOpenState(const QString& key, int& open, int& stream) const;
    void SetDeviceChannelsOpenState(int id, int open, int stream);
    void ClearChannelOpenStates();
    void SetChannelRecording(const QString& key, bool recording);
    bool GetChannelRecording(const QString& key) const;

    void SetDeviceConfigBlock(int id, const std::vector<uint8_t>& block);
    bool GetDeviceConfigBlock(int id, std::vector<uint8_t>& out) const;

    void SetScreenDivision(int id, int division);
    // The division the device reported, or 0.
    int ScreenDivision(int id) const;

    // Forgets a removed device's configuration block and its channels' open states.
    void ForgetDevice(int id);

private:
    mutable QMutex m_loginStateMutex;
    std::map<int, int> m_loginStates;
    std::map<int, int> m_lossCauses; // under the login state mutex
    mutable QMutex m_channelStateMutex;
    std::map<QString, std::pair<int, int>> m_channelStates;
    mutable QMutex m_channelRecordingMutex;
    std::map<QString, bool> m_channelRecording;
    mutable QMutex m_configBlockMutex;
    std::map<int, std::vector<uint8_t>> m_configBlocks;
    mutable QMutex m_screenDivisionMutex;
    std::map<int, int> m_screenDivision;
};
