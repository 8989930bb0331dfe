// Automatic capture: while switched on, a snapshot of every playing live window at a fixed
// interval, into the library's capture folder, one sub-folder per device channel.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ICaptureTarget;

class CAutoCapture : public QObject
{
    Q_OBJECT
public:
    // Used when automatic capture is given no usable interval.
    static constexpr int kDefaultIntervalSeconds = 60;

    static CAutoCapture* instance();
    static void destroyInstance();

    // The library side of the shots; set by the facade before capture is switched on.
    void setTarget(ICaptureTarget* target) { m_target = target; }

    // "<capture folder>/<device name>_<channel + 1>/<yyyyMMddhhmmsszzz>.bmp"; the device name
    // becomes one path component, so no name can lead the shot out of the capture folder.
    static QString makeCapturePath(const QString& captureFolder, const QString& deviceName, int channel);
    // The device name as one safe folder-name component.
    static QString safePathComponent(const QString& name);
    // The timer interval in milliseconds for `seconds`; an interval of 0 or less, or one that
    // does not fit in milliseconds, gives the default.
    static int intervalMs(int seconds);

    bool isRunning() const { return m_timerId != -1; }
    int currentIntervalMs() const { return m_intervalMs; }

    // One pass of shots over the playing windows.
    void capturePass();

    // True once for every path this object asked the library to write; the picture dialog uses
    // it to leave automatic snapshots alone (neither shown nor deleted).
    bool takeOwnCapture(const QString& path);

public slots:
    void onAutoCapture(bool bEnable, int nTime);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CAutoCapture() = default;
    ~CAutoCapture() override;

    void stopTimer();
    void rememberPath(const QString& path);

    int m_timerId = -1;
    int m_intervalMs = 0;
    ICaptureTarget* m_target = nullptr;
    // Paths asked for and not yet reported back, oldest first (a path twice when two windows of
    // one channel were shot in the same millisecond); bounded so that shots the library never
    // reports cannot grow it without end.
    QStringList m_pending;
};
