// A throw-away base folder for one test: the client library's data folder, ErrorLog/ and
// config.ini go into a fresh temporary folder, which is removed (and the base folder restored
// to its default) when the object goes away.
//
// Header only, so it can be used by every test that links the client library:
//     CTempBaseFolder base;
//     ASSERT_TRUE(base.IsValid());
//     ... CBaseFolder::Path() == base.Path() ...
#ifndef ORVANE_CTEMPBASEFOLDER_H
#define ORVANE_CTEMPBASEFOLDER_H

#include "api/util/CBaseFolder.h"

#include <QString>
#include <QTemporaryDir>

class CTempBaseFolder {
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

#endif // ORVANE_CTEMPBASEFOLDER_H
