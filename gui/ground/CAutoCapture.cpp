/*
 * Takes timed snapshots of the asked live windows and keeps track of which picture files came from
 * it. onAutoCapture() starts the timer, each tick runs capturePass(), and that builds a path per
 * window and passes it to the capture target. The paths wait in m_pending until takeOwnCapture()
 * removes them.
 */
#include "ground/CAutoCapture.h"

#include "ground/CGlobalData.h"
#include "ground/ICaptureTarget.h"

#include <QDateTime>
#include <QDir>
#include <QTimerEvent>

#include <limits>

namespace {

CAutoCapture* g_capture = nullptr;

// A folder name must stay below 255 bytes: 60 characters of at most four UTF-8 bytes leave
// room for "_" and the channel number.
constexpr int kMaxNameLength = 60;
// Far more shots than a pass over 256 windows can ask for.
constexpr int kMaxPendingPaths = 4096;

} // namespace

CAutoCapture* CAutoCapture::instance()
{
    if (!g_capture)
        g_capture = new CAutoCapture;
    return g_capture;
}

void CAutoCapture::destroyInstance()
{
    delete g_capture;
    g_capture = nullptr;
}

CAutoCapture::~CAutoCapture()
{
    stopTimer();
}

QString CAutoCapture::safePathComponent(const QString& name)
{
    QString safe = name.left(kMaxNameLength);
    // The cut counts UTF-16 units and may split a surrogate pair; the half left over is no valid
    // character, so it goes too.
    if (!safe.isEmpty() && safe.back().isHighSurrogate())
        safe.chop(1);
    for (QChar& c : safe) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    return safe;
}

QString CAutoCapture::makeCapturePath(const QString& captureFolder, const QString& deviceName, int channel)
{
    // The four-argument arg() replaces all markers in one pass, so a "%3" inside a device name
    // stays plain text. The channel is widened first because INT_MAX + 1 would overflow.
    return QStringLiteral("%1/%2_%3/%4.bmp")
        .arg(captureFolder, safePathComponent(deviceName), QString::number(qint64(channel) + 1),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

int CAutoCapture::intervalMs(int seconds)
{
    // The largest accepted value is 2147483 seconds; 2147484 would overflow an int once multiplied
    // by 1000.
    if (seconds <= 0 || seconds > std::numeric_limits<int>::max() / 1000)
        seconds = kDefaultIntervalSeconds;
    return seconds * 1000;
}

void CAutoCapture::onAutoCapture(bool bEnable, int nTime)
{
    // The old timer goes first in either case, so switching on again replaces the interval instead
    // of adding a second timer.
    stopTimer();
    if (!bEnable)
        return;
    m_intervalMs = intervalMs(nTime);
    m_timerId = startTimer(m_intervalMs);
}

void CAutoCapture::stopTimer()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    m_intervalMs = 0;
}

void CAutoCapture::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    capturePass();
}

void CAutoCapture::capturePass()
{
    if (!m_target)
        return;
    const QList<sPlayingWnd> playing = CGlobalData::instance()->getPlayingWnds();
    for (const sPlayingWnd& entry : playing) {
        const QString path =
            makeCapturePath(m_target->capturePath(), m_target->deviceName(entry.deviceId), entry.channel);
        // Remembered before asking: the library may report the shot before the call returns.
        rememberPath(path);
        if (!m_target->captureByWnd(entry.wnd, path))
            takeOwnCapture(path);
    }
}

void CAutoCapture::rememberPath(const QString& path)
{
    if (m_pending.size() >= kMaxPendingPaths)
        m_pending.removeFirst();
    m_pending.append(QDir::cleanPath(path));
}

bool CAutoCapture::takeOwnCapture(const QString& path)
{
    // Cleaned as in rememberPath(), so "a//b.bmp" and "a/b.bmp" match. One entry goes per call,
    // which keeps a doubled path good for two reports.
    return m_pending.removeOne(QDir::cleanPath(path));
}
