// The short notices for the operator that the ground raises (a failed capture, a device's own
// message, the result of a reboot). The ground only raises them; the roof shows them as toasts.
// They may be raised on any thread: a receiver on the GUI thread gets them queued.
#pragma once

#include <QObject>
#include <QString>

class COperatorNotice : public QObject
{
    Q_OBJECT
public:
    // The one notice board of the process, made on first use (the start-up makes it on the GUI
    // thread before anything raises a notice).
    static COperatorNotice* instance();
    static void raise(const QString& text);

signals:
    void message(const QString& text);

private:
    COperatorNotice() = default;
};
