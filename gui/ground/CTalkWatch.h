// Watches the talk that runs for sound going out, on the GUI thread. The library reports, about once a second,
// that the microphone's frames reach the device; a microphone that opened and then gives
// nothing (muted at its driver, its device gone) sends no report, and without this the talk
// button would stay "on" while the device hears nothing.
#pragma once

#include <QObject>
#include <QTimer>

class CTalkWatch : public QObject
{
    Q_OBJECT
public:
    // How long one look lasts: a talk that sends nothing through a whole look has ended.
    static constexpr int kLookMs = 3000;

    explicit CTalkWatch(QObject* parent = nullptr);

    // Looks of another length from the next start on, for tests that let the timer end them.
    void setLookMs(int ms) { m_lookMs = ms; }

    // The talk to `device` runs now: the first look starts.
    void start(int device);
    // Sound of the talk to `device` reached it.
    void heard(int device);
    // The talk to `device` ended: nothing more is watched.
    void stop(int device);
    // The device whose talk is watched, -1 for none.
    int device() const { return m_device; }
    // Sound was reported in the look that runs.
    bool heardInThisLook() const { return m_heard; }

public slots:
    // The end of one look; the timer runs it, tests call it for the time that passed.
    void lookEnded();

signals:
    // A whole look passed without sound for the talk to `device`; it is no longer watched.
    void silent(int device);

private:
    QTimer m_timer;
    int m_lookMs = kLookMs;
    int m_device = -1;
    bool m_heard = false;
};
