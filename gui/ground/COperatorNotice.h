// The short notices for the operator that the ground raises (a failed capture, a device's own
// message, the result of a reboot), and the lasting ones an operator must not miss. The ground
// only raises them; the roof shows the short ones as toasts, the lasting ones in a box.
// They may be raised on any thread; the board emits them on its own (the GUI) thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class COperatorNotice : public QObject
{
    Q_OBJECT
public:
    // The one notice board of the process, made on first use and living on the GUI thread,
    // whichever thread asked first.
    static COperatorNotice* instance();
    static void raise(const QString& text);
    // A notice the operator must be able to read until dismissing it (what a start-up found
    // wrong): the roof shows it in a box over its windows, not as a toast that fades under them.
    static void raiseLasting(const QString& text);
    // The lasting notices raised while nothing showed them (a store that failed at the login,
    // before the main window was made), each once, oldest first; the board forgets them.
    static QStringList takeHeldLasting();

signals:
    void message(const QString& text);
    void lastingMessage(const QString& text);

private:
    COperatorNotice() = default;
    void deliverLasting(const QString& text);

    QStringList m_heldLasting;
};
