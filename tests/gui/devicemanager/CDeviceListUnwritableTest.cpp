// The operator's device list whose file cannot take a row: a named pipe stands at its name when
// the program starts (a restore gone wrong, somebody's hand). Manual Add says which file and why
// instead of an unknown error, and nothing is written through the pipe.
#include "devicemanager/CDeviceEditDlg.h"

#include "DeviceManagerTestSupport.h"
#include "ground/CAppPaths.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

QString deviceListFile()
{
    return CAppPaths::baseFolder() + QStringLiteral("/data/users/admin/devices.db");
}

class PipeAtTheDeviceList : public OperatorEnvironment
{
protected:
    void prepare() override
    {
        const QString file = deviceListFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
};

[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PipeAtTheDeviceList);

TEST(DeviceListUnwritable, ManualAddNamesTheFileAndWhyAndTheDialogStays)
{
    CDeviceEditDlg dialog(CGlobalLogic::instance());
    dialog.setDeviceId(-1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.nameEdit(), QStringLiteral("Gate"));
    QTest::keyClicks(dialog.addressEdit(), QStringLiteral("127.0.2.61"));
    dialog.vendorCombo()->setCurrentIndex(dialog.vendorCombo()->findData(1));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    const QString why = QStringLiteral("The device list cannot be written: %1: not a regular file (a link, a folder, "
                                       "a pipe or a device)")
                            .arg(deviceListFile());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.refusalLabel()->text(), why);
    EXPECT_EQ(toastText(), why);
    Pelk_DeviceInfo device;
    EXPECT_EQ(CGlobalLogic::instance()->getFirstDevice(&device), 0) << "no device is listed that was not kept";
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(deviceListFile()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is left as it was";
}

} // namespace
