/*
 * Holds what is known about devices and channels while the program runs, in tables keyed by device
 * id or by a text key that starts with it. Getters copy values out under the lock, so callers
 * never hold a reference into a table. Login states and loss causes share one mutex, and the other
 * tables have their own. No method here holds two of these locks at once, so there is no lock
 * order to respect.
 */
#include "handles/CDeviceRunState.h"

namespace {

// Takes the text before the first colon: "12:3" gives 12. Text that is no number gives 0.
int DevicePartOfKey(const QString& key)
{
    return key.section(':', 0, 0).toInt();
}

} // namespace

int CDeviceRunState::GetDeviceLoginState(int id) const
{
    QMutexLocker lock(&m_loginStateMutex);
    auto found = m_loginStates.find(id);
    // An unknown device reads as state 0, the same as one stored with 0.
    return found == m_loginStates.end() ? 0 : found->second;
}

void CDeviceRunState::SetDeviceLoginState(int id, int state)
{
    QMutexLocker lock(&m_loginStateMutex);
    m_loginStates[id] = state;
}

void CDeviceRunState::RemoveDeviceLoginState(int id)
{
    QMutexLocker lock(&m_loginStateMutex);
    m_loginStates.erase(id);
    // The loss cause goes with the state, so the device reads as offline again by default.
    m_lossCauses.erase(id);
}

int CDeviceRunState::GetDeviceLossCause(int id) const
{
    QMutexLocker lock(&m_loginStateMutex);
    auto found = m_lossCauses.find(id);
    return found == m_lossCauses.end() ? PELK_RECORD_STOP_DEVICE_OFFLINE : found->second;
}

void CDeviceRunState::SetDeviceLossCause(int id, int why)
{
    QMutexLocker lock(&m_loginStateMutex);
    m_lossCauses[id] = why;
}

void CDeviceRunState::SetChannelOpenState(const QString& key, int open, int stream)
{
    QMutexLocker lock(&m_channelStateMutex);
    m_channelStates[key] = {open, stream};
}

bool CDeviceRunState::GetChannelOpenState(const QString& key, int& open, int& stream) const
{
    QMutexLocker lock(&m_channelStateMutex);
    auto found = m_channelStates.find(key);
    // On a miss, open and stream keep the values the caller gave them.
    if (found == m_channelStates.end())
        return false;
    open = found->second.first;
    stream = found->second.second;
    return true;
}

void CDeviceRunState::SetDeviceChannelsOpenState(int id, int open, int stream)
{
    QMutexLocker lock(&m_channelStateMutex);
    // Changes only channels that already have an entry and adds none. For id 12, "12:0" changes
    // and "120:0" does not, because the device part is compared as a number.
    for (auto& [key, state] : m_channelStates) {
        if (DevicePartOfKey(key) == id)
            state = {open, stream};
    }
}

void CDeviceRunState::SetChannelRecording(const QString& key, bool recording)
{
    QMutexLocker lock(&m_channelRecordingMutex);
    m_channelRecording[key] = recording;
}

bool CDeviceRunState::GetChannelRecording(const QString& key) const
{
    QMutexLocker lock(&m_channelRecordingMutex);
    auto found = m_channelRecording.find(key);
    // A channel that was never set counts as not recording.
    return found != m_channelRecording.end() && found->second;
}

void CDeviceRunState::SetDeviceConfigBlock(int id, const std::vector<uint8_t>& block)
{
    QMutexLocker lock(&m_configBlockMutex);
    m_configBlocks[id] = block;
}

bool CDeviceRunState::GetDeviceConfigBlock(int id, std::vector<uint8_t>& out) const
{
    QMutexLocker lock(&m_configBlockMutex);
    auto found = m_configBlocks.find(id);
    if (found == m_configBlocks.end())
        return false;
    out = found->second;
    return true;
}

void CDeviceRunState::ClearLoginStates()
{
    QMutexLocker lock(&m_loginStateMutex);
    // Loss causes stay, although they share this mutex.
    m_loginStates.clear();
}

void CDeviceRunState::ClearChannelOpenStates()
{
    QMutexLocker lock(&m_channelStateMutex);
    m_channelStates.clear();
}

void CDeviceRunState::SetScreenDivision(int id, int division)
{
    QMutexLocker lock(&m_screenDivisionMutex);
    m_screenDivision[id] = division;
}

int CDeviceRunState::ScreenDivision(int id) const
{
    QMutexLocker lock(&m_screenDivisionMutex);
    auto found = m_screenDivision.find(id);
    return found == m_screenDivision.end() ? 0 : found->second;
}

void CDeviceRunState::ForgetDevice(int id)
{
    {
        // The inner scope releases this lock before the channel lock is taken.
        QMutexLocker lock(&m_configBlockMutex);
        m_configBlocks.erase(id);
    }
    QMutexLocker lock(&m_channelStateMutex);
    for (auto it = m_channelStates.begin(); it != m_channelStates.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward only when nothing was erased.
        if (DevicePartOfKey(it->first) == id)
            it = m_channelStates.erase(it);
        else
            ++it;
    }
}
