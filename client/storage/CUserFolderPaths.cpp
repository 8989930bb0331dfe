/*
 * Rewrites absolute paths stored in a moved data folder so that they name the new place. Carry
 * goes through the settings file, the XML files and the recordings' index one after another, and a
 * failure in one does not stop the rest. Moved decides for settings and XML what counts as inside
 * the old folder; the index applies the same test in SQL. Each helper returns an empty text when
 * it succeeded or had nothing to change, otherwise the line that Carry collects.
 */
#include "storage/CUserFolderPaths.h"

#include "storage/CSqlStore.h"
#include "storage/CXmlStoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QUuid>

#include <tinyxml2.h>

namespace {

QString Unwritten(const QString& file, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
}

// Every value of the settings file, texts and lists of texts alike: the library's folders and
// the GUI program's sound files share the file, and keys added later are carried too.
QString CarryInSettings(const QString& file, const QString& oldFolder, const QString& newFolder)
{
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return Unwritten(file, QStringLiteral("the file cannot be read"));
    bool changed = false;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        // The INI reader gives back a value holding unquoted commas as a list, so each item is
        // tested as a path of its own.
        if (value.userType() == QMetaType::QStringList) {
            QStringList list = value.toStringList();
            for (QString& item : list)
                item = CUserFolderPaths::Moved(item, oldFolder, newFolder);
            if (list != value.toStringList()) {
                settings.setValue(key, list);
                changed = true;
            }
        } else if (value.userType() == QMetaType::QString) {
            const QString moved = CUserFolderPaths::Moved(value.toString(), oldFolder, newFolder);
            if (moved != value.toString()) {
                settings.setValue(key, moved);
                changed = true;
            }
        }
    }
    if (!changed)
        return {};
    // Writing is otherwise put off, and status() could not yet tell of a failed write; sync()
    // forces it now.
    settings.sync();
    return settings.status() == QSettings::NoError ? QString()
                                                   : Unwritten(file, QStringLiteral("the file cannot be written"));
}

// Walks an element, its later siblings and, by recursion, all their descendants. A null element,
// as for a leaf or an empty document, gives false.
bool CarryInElement(tinyxml2::XMLElement* element, const QString& oldFolder, const QString& newFolder)
{
    bool changed = false;
    for (; element; element = element->NextSiblingElement()) {
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
             attribute = attribute->Next()) {
            const QString value = QString::fromUtf8(attribute->Value());
            const QString moved = CUserFolderPaths::Moved(value, oldFolder, newFolder);
            if (moved != value) {
                // Setting an attribute that exists changes its value in place, so the loop's
                // pointer stays good.
                element->SetAttribute(attribute->Name(), moved.toUtf8().constData());
                changed = true;
            }
        }
        if (element->GetText()) {
            const QString value = QString::fromUtf8(element->GetText());
            const QString moved = CUserFolderPaths::Moved(value, oldFolder, newFolder);
            if (moved != value) {
                element->SetText(moved.toUtf8().constData());
                changed = true;
            }
        }
        // The recursive call stands left of the ||: the other way round, one change found earlier
        // would skip the children.
        changed = CarryInElement(element->FirstChildElement(), oldFolder, newFolder) || changed;
    }
    return changed;
}

QString CarryInXml(const QString& file, const QString& oldFolder, const QString& newFolder)
{
    tinyxml2::XMLDocument doc;
    if (!CXmlStoreFile::Load(QFile::encodeName(file).constData(), doc))
        return Unwritten(file, QStringLiteral("the file cannot be read as XML"));
    // A document without old paths is not saved, so its file stays untouched.
    if (!CarryInElement(doc.FirstChildElement(), oldFolder, newFolder))
        return {};
    return CXmlStoreFile::Save(QFile::encodeName(file).constData(), doc)
        ? QString()
        : Unwritten(file, QStringLiteral("the file cannot be written"));
}

// The recordings' index names each file and the record folder it lies in.
QString CarryInRecordIndex(const QString& file, const QString& oldFolder, const QString& newFolder)
{
    // A unique name keeps this connection from replacing another one that is open in the program.
    const QString connection = QStringLiteral("carry#") + QUuid::createUuid().toString();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            failure = db.lastError().text();
        // A file without recordings has no such table: nothing to carry.
        else if (db.tables().contains(QStringLiteral("ManualRecord"))) {
            // Both columns change in one transaction, so a failure in the second also takes back
            // the first.
            db.transaction();
            QSqlQuery query(db);
            // With the old folder "/d/ann" (6 characters) and the new one "/d/bob",
            // "/d/ann/rec/1.mp4" keeps its text from character 7 on and becomes
            // "/d/bob/rec/1.mp4".
            const QString sql = QStringLiteral("UPDATE ManualRecord SET %1 = ? || substr(%1, length(?) + 1) "
                                               "WHERE %1 = ? OR substr(%1, 1, length(?)) = ?");
            const QString inside = oldFolder + QLatin1Char('/');
            for (const char* column : {"FileDriver", "FilePath"}) {
                if (!CSqlStore::Exec(query, sql.arg(QLatin1String(column)),
                                     {newFolder, oldFolder, oldFolder, inside, inside})) {
                    failure = query.lastError().text();
                    break;
                }
            }
            if (failure.isEmpty() && !db.commit())
                failure = db.lastError().text();
            if (!failure.isEmpty())
                db.rollback();
        }
    }
    // Qt wants no database or query object left on a connection being removed; the block above
    // ends their lives first.
    QSqlDatabase::removeDatabase(connection);
    return failure.isEmpty() ? QString() : Unwritten(file, failure);
}

} // namespace

// Compares case-sensitively and expects both folders without a trailing slash.
QString CUserFolderPaths::Moved(const QString& path, const QString& oldFolder, const QString& newFolder)
{
    if (path == oldFolder)
        return newFolder;
    // The added slash keeps neighbours apart: with "/d/ann" as the old folder, "/d/anna/x.png"
    // stays. The cut leaves the slash in the remainder, so "/d/ann/x.png" gives "/d/bob" +
    // "/x.png".
    if (path.startsWith(oldFolder + QLatin1Char('/')))
        return newFolder + path.mid(oldFolder.size());
    return path;
}

// Runs after the move, since the files are looked for directly in the new folder; subfolders are
// not searched.
QStringList CUserFolderPaths::Carry(const QString& oldFolder, const QString& newFolder)
{
    QStringList unwritten;
    const auto keep = [&unwritten](const QString& failure) {
        if (!failure.isEmpty())
            unwritten << failure;
    };
    const QDir folder(newFolder);
    // The names were always matched without regard to case (a hand-made Config.ini is read too).
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("config.ini")}, QDir::Files))
        keep(CarryInSettings(file.filePath(), oldFolder, newFolder));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
        keep(CarryInXml(file.filePath(), oldFolder, newFolder));
    const QFileInfo index(folder.filePath(QStringLiteral("storage.db")));
    // Opening a missing SQLite file would create an empty one, hence the test first.
    if (index.isFile())
        keep(CarryInRecordIndex(index.filePath(), oldFolder, newFolder));
    return unwritten;
}
