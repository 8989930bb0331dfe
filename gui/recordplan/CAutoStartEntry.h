// Starting the program at login: a desktop entry named after the application in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when unset), which desktop
// sessions run at login. It names the executable by its absolute path, and the base folder when
// ORVANE_HOME chose it: the session that runs the entry does not carry the variable, and the
// program started there would keep its files (devices, plans) in another folder.
#pragma once

#include <QString>

class CAutoStartEntry
{
public:
    // The entry's file for this application.
    static QString path();
    // True when the entry exists and starts this executable as it runs now.
    static bool isInstalled();
    // Writes the entry whole (a crash leaves the old one or none); false when it cannot.
    static bool install();
    // Removes the entry; true also when there was none.
    static bool remove();
    // The Exec value for an executable: the path quoted, with ", `, $ and \ escaped and %
    // doubled (a lone % starts a field code).
    static QString execValue(const QString& executable);
    // The Exec line that starts this executable on this base folder.
    static QString execLine();
};
