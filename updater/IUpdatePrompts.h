// The questions the update flow asks the operator. The dialog answers them with
// message boxes; tests answer them directly.
#pragma once

#include <QString>

class IUpdatePrompts
{
public:
    virtual ~IUpdatePrompts() = default;

    // The installer is downloaded: install it now? Declining leaves it downloaded.
    virtual bool confirmInstall() = 0;
    // What the operator answers while `appName` still runs.
    enum class WhileRunning {
        TestAgain, // "Continue": the operator has quit it, or will
        CloseIt,   // "Close <appName>": Kestrup ends it
        GiveUp     // "Cancel"
    };
    virtual WhileRunning continueWhileRunning(const QString& appName) = 0;
    // The backup stopped early for `reason`: start the installer all the same?
    virtual bool confirmInstallAfterBackupFailure(const QString& reason) = 0;
};
