/*
 * Turns a device record search into one request message and posts it through the application
 * thread, without waiting for the records.
 */
#include "handles/CNetManager.h"

#include "handles/CAppThread.h"

CNetManager* CNetManager::getInstance()
{
    // Made on the first call and kept until the process ends, so the pointer handed out stays
    // valid.
    static CNetManager* manager = new CNetManager();
    return manager;
}

void CNetManager::setCallback(Callback callback, void* user)
{
    m_callback = callback;
    m_user = user;
    m_callbackSet = true;
}

int CNetManager::queryDeviceRecord(const RecordQuery& query, int value)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = REQ_RECORD_SEARCH;
    msg.direction = MSG_REQUEST;
    msg.SetInt(RecordQuerySlot::Device, query.deviceId);
    msg.SetInt(RecordQuerySlot::Channel, query.channel);
    msg.SetInt(RecordQuerySlot::Type, query.recordType);
    msg.SetInt(RecordQuerySlot::Begin, query.beginTime);
    msg.SetInt(RecordQuerySlot::End, query.endTime);
    msg.SetInt(RecordQuerySlot::Value, value);
    CAppThread::PostRequest(msg);
    return 0;
}
