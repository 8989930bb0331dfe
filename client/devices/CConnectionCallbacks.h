#pragma once
// The two callbacks a connection keeps for the login module (kind 0 device messages, kind 1
// connection events) and the raising of a lost connection from an SDK thread. The lock is held
// only while the callback is copied out, so an SDK thread never waits on a caller.

#include "devices/DeviceRecords.h"

#include <QMutex>

class CConnectionCallbacks
{
public:
    void Set(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent, void* user)
    {
        QMutexLocker lock(&m_mutex);
        if (kind == 0) {
            m_onMessage = onMessage;
            m_messageUser = user;
        } else if (kind == 1) {
            m_onEvent = onEvent;
            m_eventUser = user;
        }
    }

    // Connection event (0, login) when a callback is set.
    void RaiseLost(int loginHandle)
    {
        ConnectionEventCallback onEvent;
        void* user;
        {
            QMutexLocker lock(&m_mutex);
            onEvent = m_onEvent;
            user = m_eventUser;
        }
        if (onEvent)
            onEvent(kConnectionLost, loginHandle, user);
    }

    // A device message (alarm) of the login when a callback is set. The HCNet and dhnet
    // connections never raise one: their devices' alarms are not listened to.
    void RaiseMessage(int loginHandle, int kind, const char* data, int length)
    {
        DeviceMessageCallback onMessage;
        void* user;
        {
            QMutexLocker lock(&m_mutex);
            onMessage = m_onMessage;
            user = m_messageUser;
        }
        if (onMessage)
            onMessage(loginHandle, kind, data, length, user);
    }

private:
    QMutex m_mutex;
    DeviceMessageCallback m_onMessage = nullptr;
    void* m_messageUser = nullptr;
    ConnectionEventCallback m_onEvent = nullptr;
    void* m_eventUser = nullptr;
};
