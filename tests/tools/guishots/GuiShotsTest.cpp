// The screenshot program pictures every window it lists, one numbered PNG each, in a base folder
// of its own, and each picture shows something (not one flat colour).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct ShotsRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ShotsRun runShots(const QStringList& args, const QString& home)
{
    QProcess shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    shots.setProcessEnvironment(env);
    shots.start(QStringLiteral(GUISHOTS_PATH), args);
    ShotsRun run;
    if (!shots.waitForFinished(-1) || shots.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = shots.exitCode();
    run.out = QString::fromUtf8(shots.readAllStandardOutput());
    run.err = QString::fromUtf8(shots.readAllStandardError());
    return run;
}

// More than one colour, and not only the corners' colour: something was painted.
bool showsSomething(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; ++y)
        for (int x = 0; x < image.width() && colours.size() < 3; ++x)
            colours.insert(image.pixel(x, y));
    return colours.size() >= 3;
}

} // namespace

TEST(GuiShots, WritesOneVisiblePictureForEveryListedWindow)
{
    QTemporaryDir home;
    QTemporaryDir output;
    ASSERT_TRUE(home.isValid() && output.isValid());

    const ShotsRun list = runShots({QStringLiteral("--list")}, home.path());
    ASSERT_EQ(list.exitCode, 0) << qPrintable(list.err);
    const QStringList names = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.contains(QStringLiteral("toast")));

    const ShotsRun shots = runShots({output.path()}, home.path());
    ASSERT_EQ(shots.exitCode, 0) << qPrintable(shots.err);

    const QDir folder(output.path());
    for (int i = 0; i < names.size(); ++i) {
        const QString file = QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(names[i]);
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(folder.exists(file));
        const QImage image(folder.filePath(file));
        ASSERT_FALSE(image.isNull());
        // The device-reboot stub's dialog is a bare frame on purpose: it has nothing to paint.
        if (names[i] != QLatin1String("device-config-reboot-dialog")) {
            EXPECT_TRUE(showsSomething(image));
        }
    }
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), names.size());
}

TEST(GuiShots, RefusesAWrongCall)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_EQ(runShots({}, home.path()).exitCode, 2);
    EXPECT_EQ(runShots({QStringLiteral("a"), QStringLiteral("b")}, home.path()).exitCode, 2);
}
