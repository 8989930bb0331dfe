// The emissions of a signal, recorded as QSignalSpy does, but safe for the facade's signals:
// the library calls the facade back on its own thread, where QSignalSpy's direct connection
// would append to its list while the test's thread reads it. An emission on another thread
// arrives queued, in the test thread's event loop, as the program's own widgets get it; one on
// the test's thread is recorded at once.
#ifndef ORVANE_TESTS_CFACADESPY_H
#define ORVANE_TESTS_CFACADESPY_H

#include <QList>
#include <QObject>
#include <QVariant>
#include <QtCore/qtestsupport_core.h>

#include <type_traits>

class CFacadeSpy : public QObject, public QList<QList<QVariant>>
{
public:
    // The signal may be one the sender inherits (the facade's slice signals).
    template <typename Sender, typename Owner, typename... Args>
    CFacadeSpy(const Sender* sender, void (Owner::*signal)(Args...))
    {
        static_assert(std::is_base_of_v<Owner, Sender>, "the signal is not the sender's");
        QObject::connect(sender, signal, this, [this](Args... args) {
            append(QList<QVariant>{QVariant::fromValue(static_cast<std::decay_t<Args>>(args))...});
        });
    }

    // True once a further emission has arrived within `timeout` ms.
    bool wait(int timeout = 5000)
    {
        const qsizetype before = size();
        return QTest::qWaitFor([&] { return size() > before; }, timeout);
    }
};

#endif
