// What a program that uses the library sees: PelkClient's include folder holds the public
// header, the vendor table it includes and the alarm kinds over it, nothing else, so the GUI and
// the tools cannot reach an internal header whose symbols the shared library hides. This test is
// built like such a program: it links the shared library alone and includes nothing of the
// library but the public header.
#include "PelkClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace {

// The include folders a program linking PelkClient gets from this project (Qt's own folders
// come along through the library's link interface and are left out).
QStringList PublicIncludeFolders()
{
    const QStringList roots = {QDir(QStringLiteral(PELK_SOURCE_ROOT)).absolutePath() + QLatin1Char('/'),
                               QDir(QStringLiteral(PELK_BUILD_ROOT)).absolutePath() + QLatin1Char('/')};
    QStringList ours;
    for (const QString& folder :
         QString::fromUtf8(PELK_PUBLIC_INCLUDE_DIRS).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString path = QDir(folder).absolutePath() + QLatin1Char('/');
        if (path.startsWith(roots[0]) || path.startsWith(roots[1]))
            ours << folder;
    }
    return ours;
}

TEST(PublicHeader, IncludeFolderHoldsOnlyThePublicHeaders)
{
    const QStringList folders = PublicIncludeFolders();
    ASSERT_EQ(folders.size(), 1) << folders.join(QLatin1Char(' ')).toStdString();

    const QDir folder(folders.front());
    ASSERT_TRUE(folder.exists()) << folders.front().toStdString();
    QStringList files;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << folder.relativeFilePath(it.next());
    files.sort();
    EXPECT_EQ(files,
              (QStringList{QStringLiteral("PelkAlarmKinds.h"), QStringLiteral("PelkClient.h"),
                           QStringLiteral("PelkConfigBlocks.h"), QStringLiteral("PelkVendors.h"),
                           QStringLiteral("VarnelBlocks.h")}));
}

TEST(PublicHeader, AreTheHeadersTheLibraryIsBuiltWith)
{
    const QStringList folders = PublicIncludeFolders();
    ASSERT_FALSE(folders.isEmpty());
    const QString api = QFileInfo(QStringLiteral(PELK_SOURCE_HEADER)).absolutePath();
    const QString varnel = QStringLiteral(PELK_SOURCE_ROOT "/platform/varnel");
    const struct {
        QString name;
        QString folder;
    } headers[] = {{QStringLiteral("PelkClient.h"), api},
                   {QStringLiteral("PelkVendors.h"), api},
                   {QStringLiteral("PelkAlarmKinds.h"), api},
                   {QStringLiteral("PelkConfigBlocks.h"), api},
                   {QStringLiteral("VarnelBlocks.h"), varnel}};
    for (const auto& [name, sourceFolder] : headers) {
        QFile published(folders.front() + QLatin1Char('/') + name);
        QFile source(sourceFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(published.open(QIODevice::ReadOnly)) << name.toStdString();
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(published.readAll() == source.readAll()) << name.toStdString();
    }
}

TEST(PublicHeader, ExportsAreReachableThroughIt)
{
    EXPECT_EQ(Pelk_Client_GetVendorCap(), 143);
    EXPECT_EQ(Pelk_Client_GetPlatformCap(), 3);
}

} // namespace
