// What an area may ask of the program as a whole: a restart, a program to start once this run
// has shut down, the LAN search, and the window of another function. The roof implements it
// and installs it through CAppControl; areas call it and never the roof itself.
#pragma once

#include <QString>
#include <QStringList>

class QThread;
class QWidget;

class IAppControl
{
public:
    virtual ~IAppControl() = default;

    // Ends the event loop so that a new copy of the program starts after the shut-down.
    virtual void restartApplication() = 0;
    // Starts `program` once this run has shut down (settings saved, the library down); the
    // caller then ends the event loop. A later call replaces an earlier one.
    virtual void startAfterExit(const QString& program, const QStringList& arguments) = 0;
    // The LAN search thread, made on first use; null where the program has none.
    virtual QThread* searchDeviceThread() = 0;
    // Starts a LAN search of `searchType` for `timeoutMs`; returns 1.
    virtual int startSearchDevice(int timeoutMs, int searchType) = 0;
    // The window of a function id (AppFunctions), built on first use; null when it has none.
    virtual QWidget* functionWindow(int functionId) = 0;
};
