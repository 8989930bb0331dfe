// A throw-away base folder for one test: the client library's data folder, ErrorLog/ and
// config.ini go into a fresh temporary folder, which is removed (and the base folder restored
// to its default) when the object goes away.
//
// Header only, so it can be used by every test that links the client library:
//     CTempBaseFolder base;
//     ASSERT_TRUE(base.IsValid());
//     ... CBaseFolder::Path() == base.Path() ...
//
// Tests of the GUI program reach the library only through its public header, so they cannot set
// the library's base folder directly: there the folder is given to both as ORVANE_HOME (the
// previous value is restored afterwards), which the library, the GUI and Kestrup all follow.
#ifndef ORVANE_CTEMPBASEFOLDER_H
#define ORVANE_CTEMPBASEFOLDER_H

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#if __has_include("base/util/CBaseFolder.h")
#include "base/util/CBaseFolder.h"

class CTempBaseFolder
{
public:
    CTempBaseFolder()
    {
        if (m_dir.isValid())
            CBaseFolder::SetPath(m_dir.path());
    }
    ~CTempBaseFolder() { CBaseFolder::SetPath(QString()); }
    CTempBaseFolder(const CTempBaseFolder&) = delete;
    CTempBaseFolder& operator=(const CTempBaseFolder&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return CBaseFolder::Path(); }
    QString FilePath(const QString& relative) const { return CBaseFolder::FilePath(relative); }

private:
    QTemporaryDir m_dir;
};
#else
class CTempBaseFolder
{
public:
    CTempBaseFolder() : m_hadPrevious(qEnvironmentVariableIsSet(kVariable)), m_previous(qgetenv(kVariable))
    {
        if (m_dir.isValid())
            qputenv(kVariable, QDir::cleanPath(m_dir.path()).toLocal8Bit());
    }
    ~CTempBaseFolder()
    {
        if (m_hadPrevious)
            qputenv(kVariable, m_previous);
        else
            qunsetenv(kVariable);
    }
    CTempBaseFolder(const CTempBaseFolder&) = delete;
    CTempBaseFolder& operator=(const CTempBaseFolder&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return QDir::cleanPath(m_dir.path()); }
    QString FilePath(const QString& relative) const { return Path() + QLatin1Char('/') + relative; }

private:
    static constexpr const char* kVariable = "ORVANE_HOME";
    QTemporaryDir m_dir;
    bool m_hadPrevious;
    QByteArray m_previous;
};
#endif

#endif // ORVANE_CTEMPBASEFOLDER_H
