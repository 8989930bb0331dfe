// Starts a helper program that prints "ready" once it serves, and waits for that line.
// Everything the program printed until then (and its error output on failure) goes to
// `output`, so a test that cannot start it can say why.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

inline bool StartUntilReady(QProcess& process, const QString& program, const QStringList& arguments, int waitMs,
                            QString& output)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(waitMs))
        return false;
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (!process.canReadLine() && !process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            output += line + QLatin1Char('\n');
            if (line == QLatin1String("ready"))
                return true;
        }
    }
    output += QString::fromUtf8(process.readAllStandardError());
    return false;
}
