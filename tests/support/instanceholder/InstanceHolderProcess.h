// Starts orvane_instance_holder, which claims the single-instance objects the way a
// running Orvane does, and lets a test end it normally or kill it.
#pragma once

#include "SingleInstanceKeys.h"

#include <QCoreApplication>
#include <QProcess>

class InstanceHolderProcess
{
public:
    explicit InstanceHolderProcess(const SingleInstanceKeys& keys)
    {
        m_process.start(QStringLiteral(ORVANE_INSTANCE_HOLDER), {keys.guardKey, keys.instanceKey, keys.baseFolder});
    }
    ~InstanceHolderProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // True once the holder has claimed the objects.
    bool waitUntilHeld()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }

    qint64 pid() const { return m_process.processId(); }

    // Ends the holder the way Orvane ends when the operator quits it.
    bool quit()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }

    // Whether the holder has ended by the signal `number` (waiting for its end).
    bool endedBySignal(int number)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(30000))
            return false;
        // QProcess reports the signal of a crash as the exit code.
        return m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == number;
    }

    // Ends the holder without any clean-up, as a crash would.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

// Names no other test or running program uses.
inline SingleInstanceKeys privateKeys(const char* test)
{
    const QString tag =
        QStringLiteral("KestrupTest-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(test));
    return SingleInstanceKeys{tag + QStringLiteral("-sem"), tag + QStringLiteral("-mem"), QString()};
}
