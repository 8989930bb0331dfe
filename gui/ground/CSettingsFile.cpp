#include "ground/CSettingsFile.h"

#include "CDataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The file of `path`, or one in the same folder whose name differs only in case.
QString ExistingSpelling(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return path;
}

} // namespace

CSettingsFile::CSettingsFile(const QString& path)
    : m_path(ExistingSpelling(path))
    , m_settings(std::make_unique<QSettings>(CDataFile::SettingsFileName(m_path), QSettings::IniFormat))
{
}

CSettingsFile::~CSettingsFile() = default;

QString CSettingsFile::fileName() const
{
    return m_path;
}

QString CSettingsFile::problem() const
{
    return CDataFile::SettingsProblem(m_path);
}

QString CSettingsFile::resolve(const QString& key) const
{
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return key;
    const QString section = key.left(slash);
    const QString name = key.mid(slash + 1);

    // The section spelled as asked is searched first, then the others that match.
    QStringList sections;
    for (const QString& group : m_settings->childGroups()) {
        if (group == section)
            sections.prepend(group);
        else if (group.compare(section, Qt::CaseInsensitive) == 0)
            sections.append(group);
    }
    for (const QString& group : sections) {
        m_settings->beginGroup(group);
        const QStringList keys = m_settings->childKeys();
        m_settings->endGroup();
        if (keys.contains(name))
            return group + QLatin1Char('/') + name;
        for (const QString& stored : keys)
            if (stored.compare(name, Qt::CaseInsensitive) == 0)
                return group + QLatin1Char('/') + stored;
    }
    return (sections.isEmpty() ? section : sections.first()) + QLatin1Char('/') + name;
}

bool CSettingsFile::contains(const QString& key) const
{
    return m_settings->contains(resolve(key));
}

bool CSettingsFile::writable()
{
    // The lock's name is checked at every change: a value set while something Qt's lock waits on
    // sits there would hold the save, and the settings object's end, for good; it is dropped.
    if (m_writable != Unchecked)
        return m_writable == Writable && CDataFile::FreeSettingsLock(m_path);
    m_writable =
        CDataFile::MakeOwnerOnlyRegular(m_path) && CDataFile::SettingsFileName(m_path) == m_path ? Writable : Refused;
    // A link to a device was read as empty; the regular file in its place is written.
    if (m_writable == Writable && m_settings->fileName() != m_path)
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    return m_writable == Writable;
}

bool CSettingsFile::sync()
{
    if (m_writable == Refused || (m_writable == Writable && !CDataFile::FreeSettingsLock(m_path)))
        return false;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
