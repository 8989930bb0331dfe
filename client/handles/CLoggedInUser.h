// The operator who is logged in, the data folder of that operator and the process role: what
// the per-user stores need to know to find their files. The client context holds one.
//
// A user name becomes a folder name (<base>/data/users/<name>), so names that could leave that
// folder or hide in it are refused before they reach a path.
#ifndef PELK_CLOGGEDINUSER_H
#define PELK_CLOGGEDINUSER_H

#include "api/PelkClient.h"

#include <QReadWriteLock>
#include <QString>

class CLoggedInUser
{
public:
    enum AccountKind { LocalAccount = 0, CloudAccount = 1 };
    enum ProcessRole { GuiProcess = 0, RecordingProcess = 1 };

    // Kind of the account logged in last (0 local, 1 cloud; 0 before any login), for the
    // stores that behave differently for a cloud account.
    static int CurrentAccountKind();

    // False for an empty name, "." or "..", a name containing "..", '/', '\\' or a control
    // character, or one starting with a dot.
    static bool IsSafeUserName(const QString& name);

    // <base>/data/users/<name> for a local account, <base>/data/cloudusers/<name> for a cloud
    // account; empty for any other kind and for a name IsSafeUserName refuses.
    static QString DataFolderFor(const Pelk_UserInfo& user);

    // Makes `user` the logged-in user and sets the data folder (without creating it). Refused
    // (false, nothing changes) when the account is local or cloud and its name is not safe.
    bool SetUser(const Pelk_UserInfo& user);
    // Back to the state before any login.
    void Clear();

    Pelk_UserInfo User() const;
    QString DataDir() const;

    int GetProcessRole() const;
    void SetProcessRole(int role);

private:
    mutable QReadWriteLock m_lock;
    Pelk_UserInfo m_user;
    QString m_dataDir;
    int m_processRole = GuiProcess;
};

#endif // PELK_CLOGGEDINUSER_H
