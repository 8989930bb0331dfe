// One INI settings file whose section, key and file names are matched without regard to case,
// as the program's settings files were always read: `[GUI] showtheme` answers `Gui/showtheme`,
// and a per-user `Config.ini` is the file asked for as `config.ini`. Qt's settings class is
// case-sensitive on Linux, so every key is first resolved to the spelling the file already
// uses; a key that is new takes the spelling of an existing section of the same name. Writing
// therefore never adds a second section or key that differs only in case, and keys other
// programs keep in the same file (the client library's, Kestrup's) stay as they are.
#pragma once

#include "CSetting.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

class CSettingsFile
{
public:
    // `path` names the file; when its folder holds a file of the same name in another case,
    // that file is used instead. A missing or malformed file reads as empty.
    explicit CSettingsFile(const QString& path);
    ~CSettingsFile();
    CSettingsFile(const CSettingsFile&) = delete;
    CSettingsFile& operator=(const CSettingsFile&) = delete;

    QString fileName() const;
    // Why the file can neither be read nor keep a change (no permission, not a regular file,
    // ...), naming no file; empty when it can.
    QString problem() const;

    // "Section/Name" as this file spells it (see above).
    QString resolve(const QString& key) const;
    bool contains(const QString& key) const;

    // The stored value converted to the setting's type, or its default when absent.
    template <typename T, typename D>
    T read(const CSetting<T, D>& setting) const
    {
        const QByteArray key = resolve(setting.Key()).toUtf8();
        return CSetting<T, D>{key.constData(), setting.fallback}.Read(*m_settings);
    }

    // Sets the value under the resolved key; nothing is on disk before sync(). The file is
    // made a regular file of its owner only first (a link is replaced by a copy of what it led
    // to, which stays as it was); a device or a pipe under its name is never written, and the
    // value is then dropped.
    template <typename T, typename D>
    void write(const CSetting<T, D>& setting, const T& value)
    {
        if (writable())
            m_settings->setValue(resolve(setting.Key()), QVariant::fromValue(value));
    }

    // Removes the key as this file spells it; nothing is on disk before sync().
    void remove(const QString& key)
    {
        if (writable())
            m_settings->remove(resolve(key));
    }

    // Writes pending changes to the disk; false when the file could not be written or is no
    // file a write may replace.
    bool sync();

private:
    bool writable();

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    enum { Unchecked, Writable, Refused } m_writable = Unchecked;
};
