// Starting the program at login: a desktop entry named after the application in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when unset), which desktop
// sessions run at login. It names the executable by its absolute path.
#pragma once

#include <QString>

class CAutoStartEntry
{
public:
    // The entry's file for this application.
    static QString path();
    // True when the entry exists and starts this executable.
    static bool isInstalled();
    // Writes the entry whole (a crash leaves the old one or none); false when it cannot.
    static bool install();
    // Removes the entry; true also when there was none.
    static bool remove();
    // The Exec value for an executable: the path quoted, with ", `, $ and \ escaped.
    static QString execValue(const QString& executable);
};
