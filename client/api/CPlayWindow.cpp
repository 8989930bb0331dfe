/*
 * Resets a window's state or copies it from another window, one atomic field at a time. Other
 * threads can therefore see old and new values mixed while either method runs. A field added to
 * the class must be added to both lists.
 */
#include "api/CPlayWindow.h"

CPlayWindow::CPlayWindow(int32_t wndNo)
    : m_wndNo(wndNo)
{
}

void CPlayWindow::Reset()
{
    m_Status = 0;
    m_PlayState = 0;
    m_Bound = 0;
    m_Stream = 0;
    m_WaitReconnect = 0;
    m_DeviceId = 0;
    m_Channel = 0;
    // The one field that does not reset to 0.
    m_Speed = kNormalSpeed;
    m_FileValue1 = 0;
    m_FileValue2 = 0;
    m_PlayId = 0;
    m_Session = 0;
    m_SpanBegin = 0;
    m_SpanEnd = 0;
    m_SpanStart = 0;
    m_ByTime = 0;
    m_Ended = 0;
    m_ManualRecord = 0;
    m_Sound = 0;
    m_OpenTime = 0;
}

void CPlayWindow::CopyFrom(const CPlayWindow& other)
{
    // Copying onto itself could overwrite another thread's newer value with the one just loaded.
    if (&other == this)
        return;
    m_Status = other.m_Status.load();
    m_PlayState = other.m_PlayState.load();
    m_Bound = other.m_Bound.load();
    m_Stream = other.m_Stream.load();
    m_WaitReconnect = other.m_WaitReconnect.load();
    m_DeviceId = other.m_DeviceId.load();
    m_Channel = other.m_Channel.load();
    m_Speed = other.m_Speed.load();
    m_FileValue1 = other.m_FileValue1.load();
    m_FileValue2 = other.m_FileValue2.load();
    m_PlayId = other.m_PlayId.load();
    m_Session = other.m_Session.load();
    m_SpanBegin = other.m_SpanBegin.load();
    m_SpanEnd = other.m_SpanEnd.load();
    m_SpanStart = other.m_SpanStart.load();
    m_ByTime = other.m_ByTime.load();
    m_Ended = other.m_Ended.load();
    m_ManualRecord = other.m_ManualRecord.load();
    m_Sound = other.m_Sound.load();
    m_OpenTime = other.m_OpenTime.load();
}
