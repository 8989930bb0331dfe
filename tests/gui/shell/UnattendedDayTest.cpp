// An operator's day without the operator, compressed: cameras of two device makers and an ONVIF
// camera in front of an RTSP server record by plan (and the operator records the ONVIF camera by
// hand), while the program is killed and started again, a device drops and comes back, another is
// renamed, the RTSP server restarts and other data fills the record disk. Afterwards every planned
// window records again, no recording made before is gone, the index lists each file under its
// camera with its own start, end and type, and each file plays at the pace it was recorded at.
//
// The program runs as the operator runs it, as child processes of this test (this program again,
// running the disabled case below): the library starts once per process and a kill must hit the
// whole program. The test holds the peers, does to them what the day does, and watches the record
// disk; the program under test does what only it can (rename a device, say what it records) when
// the test asks it through files in a control folder. The record disk is the folder the record
// settings window offers on a machine of one volume, ticked there as the operator ticks it; its
// free space the test writes in a file: the disk space shim, preloaded into the program, answers
// for it. On a disk ticked with "Overwrite" instead, the same program keeps what it recorded while
// other data leaves the recordings room above the reserve, and deletes only the oldest recordings
// as the window needs the room once other data leaves little.
#include "ground/CAppPaths.h"
#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"
#include "ground/FieldText.h"
#include "ground/PasswordHex.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "recordplan/CRecordSettings.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/COrvaneStartup.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "OnWindow.h"

#include "AviProbe.h"
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "CTempBaseFolder.h"
#include "QuorilWire.h"
#include "RecordFolders.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Far beyond any step of a run, even on a busy machine: a run that hangs ends with a failure.
constexpr int kBudgetMs = 120000;
// Some seconds of pictures of any camera of the day: the simulator's small pictures at 25 a
// second, the RTSP server's at 10.
constexpr qint64 kSomeSeconds = 20000;
// What the program drops as no recording at all.
constexpr qint64 kNoRecording = 2048;
// The ONVIF camera's pace, apart from the simulator's 25.
constexpr int kOnvifRate = 10;
// Free MiB of the record disk with room (above the window's least reserve of 5000 MB and the
// GiB the recorder wants above it), and once other data filled it.
constexpr int kRoomMb = 8000;
constexpr int kFullMb = 0;

const char* const kStep = "ORVANE_TEST_DAY_STEP"; // "first", "again" or "check"
const char* const kControl = "ORVANE_TEST_DAY_CONTROL";
const char* const kDisk = "ORVANE_TEST_DAY_DISK";
const char* const kPorts = "ORVANE_TEST_DAY_PORTS"; // the cameras' ports, in table order

enum Vendor { kMaker = 0, kOnvif = 1, kHcnet = 2 };

// The operator's cameras, each in the live window of the same number; all record by plan, the
// ONVIF camera also by hand (its AVI file, beside the plan's raw stream in the window's folder,
// keeps the camera's pace for a player).
struct Camera {
    const char* name;
    const char* address; // one device per loopback address
    Vendor vendor;
    int window;
    bool manual;
};
const Camera kCameras[] = {
    {"Hall", "127.0.0.81", kMaker, 0, false},
    {"Yard", "127.0.0.82", kHcnet, 1, false},
    {"Door", "127.0.0.83", kOnvif, 2, true},
};
const char* const kRenamed = "Yard (north)";

QString planFolder(const QString& disk, int wnd)
{
    return OwnRecordFolder(disk) + QStringLiteral("/%1").arg(wnd + 1);
}
// The operator's recording of the ONVIF camera: its AVI file in the window's folder, where the
// plan writes the camera's raw stream.
bool isManualFile(const QString& path)
{
    return path.endsWith(QLatin1String(".avi"))
        && QFileInfo(path).dir().dirName() == QString::number(kCameras[2].window + 1);
}

// Every file of the record disk with its size.
QMap<QString, qint64> recordings(const QString& disk)
{
    QMap<QString, qint64> files;
    QDirIterator it(disk, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QFileInfo(path).size());
    }
    return files;
}

// A file of `folder` that `before` did not hold (or, with `sameFile`, any file of it), of the
// plan or (`manual`) of the operator, has grown by some seconds of pictures since.
bool recordsOn(const QString& folder, const QMap<QString, qint64>& before, bool sameFile, bool manual = false)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        const QString path = file.filePath();
        if ((!sameFile && before.contains(path)) || isManualFile(path) != manual)
            continue;
        if (QFileInfo(path).size() - before.value(path, 0) > kSomeSeconds)
            return true;
    }
    return false;
}

// ---- the program under test's side

// Runs `step` once, from the event loop, on the first visible top-level widget of type T.
template <typename T>
void onWindow(std::function<void(T*)> step)
{
    onWindowOwnedBy<T>(qApp, std::move(step));
}

int deviceAt(CGlobalLogic* facade, const char* address)
{
    Pelk_DeviceInfo record;
    for (int more = facade->getFirstDevice(&record); more >= 1; more = facade->getNextDevice(&record)) {
        if (FieldText::read(record.Address) == QLatin1String(address))
            return record.ID;
    }
    return 0;
}

bool windowShows(CGlobalLogic* facade, int wnd, int device)
{
    int shownDevice = 0;
    int shownChannel = 0;
    return facade->getWndChannelInfo(wnd, &shownDevice, &shownChannel) > 0 && shownDevice == device
        && shownChannel == 0;
}

// Every camera's window shows it and records (`recording`), or none records.
bool allWindows(CGlobalLogic* facade, bool recording)
{
    for (const Camera& camera : kCameras) {
        const int device = deviceAt(facade, camera.address);
        if (recording && !(windowShows(facade, camera.window, device) && facade->isRecording(camera.window) == 1))
            return false;
        if (!recording && facade->isRecording(camera.window) != 0)
            return false;
    }
    return true;
}

// What the windows do and what the disk holds, for a failure's message.
QString state(CGlobalLogic* facade, const QString& disk)
{
    QString text;
    for (const Camera& camera : kCameras) {
        const int device = deviceAt(facade, camera.address);
        Pelk_DeviceInfo record;
        const int login = facade->getDeviceInfo(device, &record) >= 1 ? record.loginHandle : -1;
        text += QStringLiteral("%1: device %2 login %3 shown %4 recording %5\n")
                    .arg(QLatin1String(camera.name))
                    .arg(device)
                    .arg(login)
                    .arg(windowShows(facade, camera.window, device))
                    .arg(facade->isRecording(camera.window));
    }
    const QMap<QString, qint64> files = recordings(disk);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        text += QStringLiteral("%1 %2\n").arg(it.key()).arg(it.value());
    return text;
}

template <typename T>
T* childWithText(QWidget* parent, const QString& text)
{
    for (T* child : parent->findChildren<T*>())
        if (child->text() == text)
            return child;
    return nullptr;
}

// Ticks or unticks a box on its indicator, where a wide box is sure to take the click.
void setTicked(QAbstractButton* box, bool ticked)
{
    if (box && box->isChecked() != ticked)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The record settings window, opened from the main window's function list.
CRecordSettings* recordSettings(COrvaneMainWidget* window)
{
    window->onSelectedFuction(CFuncWidgetManager::FuncRecordSettings);
    return qobject_cast<CRecordSettings*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncRecordSettings));
}

// Apply in the record settings window; true on "Success!".
bool applied(CRecordSettings* settings)
{
    FancyMessageBox::showMessage(QString());
    if (QToolButton* apply = childWithText<QToolButton>(settings, QStringLiteral("Apply")))
        QTest::mouseClick(apply, Qt::LeftButton);
    FancyMessageBox* toast = FancyMessageBox::instance();
    const bool success = toast && toast->text() == QStringLiteral("Success!");
    EXPECT_TRUE(success) << (toast ? toast->text().toStdString() : std::string("no toast"));
    return success;
}

// In the record settings window, as the operator does it: the disk, what happens when it is full
// ("Stop recording" or "Overwrite"), a file an hour long (no cut in the day: every new file comes
// from what the day did).
bool tickTheDisk(COrvaneMainWidget* window, const QString& disk, const char* whenFull = "m_rbStopRec")
{
    CRecordSettings* settings = recordSettings(window);
    if (!settings)
        return false;
    EXPECT_TRUE(settings->driveRoots().contains(disk)) << disk.toStdString() << " offered";
    setTicked(settings->driveBox(disk), true);
    setTicked(settings->findChild<QRadioButton*>(QString::fromLatin1(whenFull)), true);
    QSpinBox* length = settings->findChild<QSpinBox*>(QStringLiteral("m_sbPackageTime"));
    length->selectAll();
    QTest::keyClicks(length, QStringLiteral("60"));
    return applied(settings);
}

// In the record settings window: the window records by plan, the whole day, every day (or, with
// `on` unset, its plan is switched off).
bool planTheWindow(COrvaneMainWidget* window, int wnd, bool on = true)
{
    CRecordSettings* settings = recordSettings(window);
    if (!settings)
        return false;
    settings->windowList()->setCurrentIndex(wnd + 1);
    setTicked(settings->findChild<QCheckBox*>(QStringLiteral("m_ckbEnable")), on);
    if (!on)
        return applied(settings);
    setTicked(settings->findChild<QCheckBox*>(QStringLiteral("m_ckbEveryDay")), true);
    settings->findChild<QTimeEdit*>(QStringLiteral("m_teStart"))->setTime(QTime(0, 0, 0));
    settings->findChild<QTimeEdit*>(QStringLiteral("m_teEnd"))->setTime(QTime(23, 59, 59));
    return applied(settings);
}

// The Record button of the live window's tile on the first live-view page.
QToolButton* recordButton(COrvaneMainWidget* window, int wnd)
{
    window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
    auto* page =
        qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1));
    if (!page)
        return nullptr;
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    auto* tile = qobject_cast<CMonitorWidget*>(grid->wndWidget(grid->wndHandleAt(wnd)));
    return tile ? tile->recordButton() : nullptr;
}

// The operator adds the camera and, once its device shows online, shows it in its window; false
// when the device does not come online.
bool showCamera(CGlobalLogic* facade, const Camera& camera, int port)
{
    const int device =
        facade->addDevice(0, 0, QString::fromLatin1(camera.address), port, QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QString::fromLatin1(camera.name), camera.vendor, true);
    // As the operator waits for the device to show online: a stream asked for while the library
    // still finishes the login is dropped without a word.
    const bool online = device > 0
        && waitUntil(
                            [&] {
                                const QStandardItem* item =
                                    CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, device);
                                return item && item->data(ItemRole::Connected).toInt() == 1;
                            },
                            kBudgetMs);
    facade->startPreview(device, 0, camera.window, 0);
    return online;
}

// The first run: the operator ticks the record disk, adds the cameras, gives the windows their
// cameras, records the ONVIF camera by hand with its tile's Record button and gives every window
// a plan; true once every window records some seconds and the preview file holds the windows.
bool setUpTheDay(CGlobalLogic* facade, COrvaneMainWidget* window, const QString& disk)
{
    const QStringList ports = qEnvironmentVariable(kPorts).split(QLatin1Char(','));
    if (ports.size() != static_cast<qsizetype>(std::size(kCameras)))
        return false;
    EXPECT_EQ(CRecordSettings::systemRecordFolder(), disk);
    // "Stop recording": the day's disk is filled by other data that deleting recordings makes no
    // room against (its free space is what the test writes), and the day keeps every recording.
    if (!tickTheDisk(window, disk))
        return false;
    window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
    for (size_t i = 0; i < std::size(kCameras); ++i)
        EXPECT_TRUE(showCamera(facade, kCameras[i], ports[i].toInt())) << kCameras[i].name;
    // The Record button of a window its plan records offers to stop the plan: the operator's
    // recording starts first.
    for (const Camera& camera : kCameras) {
        if (!camera.manual)
            continue;
        const bool playing =
            waitUntil([&] { return windowShows(facade, camera.window, deviceAt(facade, camera.address)); }, kBudgetMs);
        QToolButton* record = recordButton(window, camera.window);
        EXPECT_TRUE(playing && record) << camera.name;
        if (!playing || !record)
            return false;
        QTest::mouseClick(record, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return facade->isManualRecording(camera.window) == 1; }, kBudgetMs)) << camera.name;
    }
    for (const Camera& camera : kCameras)
        EXPECT_TRUE(planTheWindow(window, camera.window)) << camera.name;
    window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
    const QString preview = CAppPaths::loggedInSettingsFolder() + QStringLiteral("/preview.xml");
    const bool ready = waitUntil(
        [&] {
            QFile file(preview);
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            for (const Camera& camera : kCameras) {
                if (!text.contains(QStringLiteral("WndNo=\"%1\"").arg(camera.window).toLatin1())
                    || !recordsOn(planFolder(disk, camera.window), {}, true)
                    || (camera.manual && !recordsOn(planFolder(disk, camera.window), {}, true, true)))
                    return false;
            }
            return allWindows(facade, true);
        },
        kBudgetMs);
    if (!ready) {
        QFile file(preview);
        file.open(QIODevice::ReadOnly);
        ADD_FAILURE() << "preview: " << file.readAll().toStdString() << "\n" << state(facade, disk).toStdString();
    }
    return ready;
}

// The short notices the operator was shown since the last "told" asked for them.
QStringList& notices()
{
    static QStringList shown;
    return shown;
}

// What the test asks the running program, one command a file ("cmd-N"), answered in "done-N".
QString answer(CGlobalLogic* facade, COrvaneMainWidget* window, const QString& command, const QString& disk)
{
    const auto recording = [&](int wnd) { return waitUntil([&] { return facade->isRecording(wnd) == 1; }, kBudgetMs); };
    if (command.startsWith(QLatin1String("activate "))) {
        // The operator clicks into the picture of the tile of that window.
        window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
        auto* page = qobject_cast<CRealPlayWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1));
        CVideoWnd* grid = page ? page->displayWidget()->videoWnd() : nullptr;
        QWidget* tile = grid ? grid->wndWidget(grid->wndHandleAt(command.mid(9).toInt())) : nullptr;
        QSubWidget* picture = tile ? tile->findChild<QSubWidget*>() : nullptr;
        if (!picture)
            return QStringLiteral("no tile");
        QTest::mouseClick(picture, Qt::LeftButton);
        return grid->activeWndHandle() == grid->wndHandleAt(command.mid(9).toInt()) ? QStringLiteral("ok")
                                                                                    : QStringLiteral("not active");
    }
    if (command.startsWith(QLatin1String("click "))) {
        QToolButton* record = recordButton(window, command.mid(6).toInt());
        if (!record)
            return QStringLiteral("no button");
        QTest::mouseClick(record, Qt::LeftButton);
        return QStringLiteral("ok");
    }
    if (command.startsWith(QLatin1String("marked "))) {
        // "marked <window> <0|1>": the window records by hand, and its Record button says so, or
        // neither.
        const QStringList parts = command.split(QLatin1Char(' '));
        const int wnd = parts.value(1).toInt();
        const bool on = parts.value(2) == QLatin1String("1");
        QToolButton* record = recordButton(window, wnd);
        const bool marked = record
            && waitUntil([&] { return (facade->isManualRecording(wnd) == 1) == on && record->isChecked() == on; },
                         kBudgetMs);
        return marked ? QStringLiteral("ok")
                      : QStringLiteral("recording %1, button %2")
                            .arg(facade->isManualRecording(wnd))
                            .arg(record && record->isChecked());
    }
    if (command.startsWith(QLatin1String("told "))) {
        // A notice ending in the text was shown since the last question.
        const QString text = command.mid(5);
        const bool told = waitUntil(
            [&] {
                return std::any_of(notices().cbegin(), notices().cend(),
                                   [&](const QString& notice) { return notice.endsWith(text); });
            },
            kBudgetMs);
        const QString shown = notices().join(QLatin1Char('|'));
        notices().clear();
        return told ? QStringLiteral("ok") : QStringLiteral("shown: ") + shown;
    }
    // The operator ticks the disk (`whenFull` as for tickTheDisk), adds the camera of that number
    // and shows it in its window; what went wrong, or nothing.
    const auto cameraOnTheDisk = [&](const Camera& camera, const char* whenFull) {
        if (!tickTheDisk(window, disk, whenFull))
            return QStringLiteral("disk refused");
        window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
        // The ports of the day's cameras in table order, or the port of the one camera started.
        const QStringList ports = qEnvironmentVariable(kPorts).split(QLatin1Char(','));
        const qsizetype at = ports.size() == 1 ? 0 : &camera - kCameras;
        if (!showCamera(facade, camera, ports.value(at).toInt()))
            return QStringLiteral("offline");
        if (!waitUntil([&] { return windowShows(facade, camera.window, deviceAt(facade, camera.address)); }, kBudgetMs))
            return QStringLiteral("not shown");
        return QString();
    };
    if (command.startsWith(QLatin1String("overwrite ")) || command.startsWith(QLatin1String("planned "))
        || command.startsWith(QLatin1String("plan "))) {
        // The camera on a disk ticked with "Overwrite" ("overwrite N") or "Stop recording"
        // ("planned N"), its window recording by plan; or only planned ("plan N").
        const bool overwrite = command.startsWith(QLatin1String("overwrite "));
        const Camera& camera = kCameras[command.section(QLatin1Char(' '), 1).toInt()];
        if (const QString wrong = cameraOnTheDisk(camera, overwrite ? "m_rbRecover" : "m_rbStopRec"); !wrong.isEmpty())
            return wrong;
        const bool waits = !command.startsWith(QLatin1String("plan "));
        return planTheWindow(window, camera.window) && (!waits || recording(camera.window)) ? QStringLiteral("ok")
                                                                                            : QStringLiteral("no");
    }
    if (command.startsWith(QLatin1String("by hand "))) {
        // The camera on a disk ticked with "Stop recording", recorded with its tile's Record
        // button.
        const Camera& camera = kCameras[command.mid(8).toInt()];
        if (const QString wrong = cameraOnTheDisk(camera, "m_rbStopRec"); !wrong.isEmpty())
            return wrong;
        QToolButton* record = recordButton(window, camera.window);
        if (!record)
            return QStringLiteral("no button");
        QTest::mouseClick(record, Qt::LeftButton);
        return waitUntil([&] { return facade->isManualRecording(camera.window) == 1 && record->isChecked(); },
                         kBudgetMs)
            ? QStringLiteral("ok")
            : QStringLiteral("no");
    }
    if (command.startsWith(QLatin1String("replan "))) {
        // The window's plan is switched off and on again: its file ends and a new one begins.
        const int wnd = command.mid(7).toInt();
        const bool off =
            planTheWindow(window, wnd, false) && waitUntil([&] { return facade->isRecording(wnd) == 0; }, kBudgetMs);
        return off && planTheWindow(window, wnd) && recording(wnd) ? QStringLiteral("ok") : QStringLiteral("no");
    }
    if (command.startsWith(QLatin1String("records ")))
        return recording(command.mid(8).toInt()) ? QStringLiteral("ok") : QStringLiteral("no");
    if (command == QLatin1String("recording"))
        return waitUntil([&] { return allWindows(facade, true); }, kBudgetMs) ? QStringLiteral("ok")
                                                                              : QStringLiteral("no");
    if (command == QLatin1String("stopped"))
        return waitUntil([&] { return allWindows(facade, false); }, kBudgetMs) ? QStringLiteral("ok")
                                                                               : QStringLiteral("no");
    if (command.startsWith(QLatin1String("lost "))) {
        // The window of that camera no longer records: its device or stream went.
        const int wnd = command.mid(5).toInt();
        return waitUntil([&] { return facade->isRecording(wnd) == 0; }, kBudgetMs) ? QStringLiteral("ok")
                                                                                   : QStringLiteral("no");
    }
    if (command == QLatin1String("rename")) {
        const Camera& yard = kCameras[1];
        const int device = deviceAt(facade, yard.address);
        Pelk_DeviceInfo record;
        if (facade->getDeviceInfo(device, &record) < 1)
            return QStringLiteral("no device");
        FieldText::copy(QString::fromLatin1(kRenamed), record.Name);
        if (facade->editDevice(device, &record) != 1)
            return QStringLiteral("refused");
        const bool on = waitUntil(
            [&] {
                return facade->getDeviceInfo(device, &record) >= 1
                    && FieldText::read(record.Name) == QLatin1String(kRenamed)
                    && windowShows(facade, yard.window, device) && facade->isRecording(yard.window) == 1;
            },
            kBudgetMs);
        return on ? QStringLiteral("ok") : QStringLiteral("no");
    }
    if (command == QLatin1String("index")) {
        // Every file the test listed ("path|address|type" lines) is indexed under its camera,
        // channel 0, with its type; its row's start and end go back to the test ("path|begin|end").
        const QString control = qEnvironmentVariable(kControl);
        QFile list(control + QStringLiteral("/files"));
        if (!list.open(QIODevice::ReadOnly))
            return QStringLiteral("no list");
        QByteArray rows;
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('|');
            if (parts.size() != 3)
                continue;
            const QString path = QString::fromUtf8(parts[0]);
            const int device = deviceAt(facade, parts[1].constData());
            const int type = parts[2].toInt();
            SCOPED_TRACE(path.toStdString());
            std::vector<Pelk_RecordInfo> records(512);
            int count = static_cast<int>(records.size());
            EXPECT_GT(Pelk_Client_QureyLocalRecordByChannel(device, 0, 0, INT_MAX, type, records.data(), &count), 0);
            const Pelk_RecordInfo* found = nullptr;
            for (int i = 0; i < count; ++i) {
                if (QString::fromUtf8(records[static_cast<size_t>(i)].fileName) == path)
                    found = &records[static_cast<size_t>(i)];
            }
            EXPECT_NE(found, nullptr) << "indexed under " << parts[1].constData() << " as type " << type;
            if (!found)
                continue;
            EXPECT_EQ(found->deviceId, device);
            EXPECT_EQ(found->channel, 0);
            EXPECT_EQ(found->recordType, type);
            // The operator's search of the second a recording ended in finds it, also one cut
            // within the second it began (its row's start and end are that one second).
            std::vector<Pelk_RecordInfo> inLastSecond(512);
            int lastCount = static_cast<int>(inLastSecond.size());
            Pelk_Client_QureyLocalRecordByChannel(device, 0, found->endTime, found->endTime, type, inLastSecond.data(),
                                                  &lastCount);
            EXPECT_TRUE(
                std::any_of(inLastSecond.begin(), inLastSecond.begin() + std::max(lastCount, 0),
                            [&](const Pelk_RecordInfo& record) { return QString::fromUtf8(record.fileName) == path; }))
                << "found by a search of the second it ended in";
            rows += parts[0] + '|' + QByteArray::number(static_cast<qint64>(found->beginTime)) + '|'
                + QByteArray::number(static_cast<qint64>(found->endTime)) + '\n';
        }
        QSaveFile out(control + QStringLiteral("/index"));
        if (rows.isEmpty() || !out.open(QIODevice::WriteOnly))
            return QStringLiteral("nothing indexed");
        out.write(rows);
        return out.commit() ? QStringLiteral("ok") : QStringLiteral("not written");
    }
    Q_UNUSED(disk);
    return QStringLiteral("unknown");
}

void quitThroughTrayMenu()
{
    const QList<QAction*> actions = CFuncWidgetManager::instance()->trayMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    actions.at(1)->trigger();
}

} // namespace

// Run only as the program of an unattended-day test, in that test's base folder.
TEST(UnattendedDayRun, DISABLED_RunsTheProgram)
{
    const QString step = qEnvironmentVariable(kStep);
    const QString control = qEnvironmentVariable(kControl);
    const QString disk = qEnvironmentVariable(kDisk);
    ASSERT_FALSE(control.isEmpty());
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { std::abort(); });
    watchdog.start(10 * kBudgetMs);
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
        CGlobalLogic* facade = CGlobalLogic::instance();
        QObject::connect(COperatorNotice::instance(), &COperatorNotice::message,
                         [](const QString& text) { notices().append(text); });
        if (step == QLatin1String("first")) {
            const bool ready = setUpTheDay(facade, window, disk);
            EXPECT_TRUE(ready);
            QFile note(control + QStringLiteral("/ready"));
            if (note.open(QIODevice::WriteOnly))
                note.write(ready ? "ok" : "no");
        }
        for (int n = 1;; ++n) {
            const QString asked = control + QStringLiteral("/cmd-%1").arg(n);
            if (!waitUntil([&] { return QFile::exists(asked); }, 5 * kBudgetMs))
                break;
            QFile in(asked);
            const QString command = in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
            if (command == QLatin1String("quit"))
                break;
            QSaveFile out(control + QStringLiteral("/done-%1").arg(n));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(answer(facade, window, command, disk).toUtf8());
                out.commit();
            }
        }
        quitThroughTrayMenu();
    });
    int argc = 0;
    COrvaneStartup::run(argc, nullptr);
}

namespace {

// One run of the program: started with the disk space shim in front of the record disk, asked
// through the control folder, ended by a kill or its own quit.
class CProgramRun
{
public:
    CProgramRun(const QString& step, const QString& control, const QString& disk, const QString& freeFile,
                const QString& ports, bool diskFills = false, const QString& brokenFile = QString())
        : m_control(control)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kStep), step);
        environment.insert(QString::fromLatin1(kControl), control);
        environment.insert(QString::fromLatin1(kDisk), disk);
        environment.insert(QString::fromLatin1(kPorts), ports);
        environment.insert(QStringLiteral("ORVANE_TEST_DISK_ROOT"), disk);
        environment.insert(QStringLiteral("ORVANE_TEST_DISK_FREE_FILE"), freeFile);
        if (diskFills)
            environment.insert(QStringLiteral("ORVANE_TEST_DISK_FILLS"), QStringLiteral("1"));
        if (!brokenFile.isEmpty())
            environment.insert(QStringLiteral("ORVANE_TEST_DISK_BROKEN_FILE"), brokenFile);
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORVANE_DISK_SPACE_SHIM));
        // A sanitized build's runtime must come first; the shim before it is harmless here.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":verify_asan_link_order=0"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments(
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=UnattendedDayRun.*")});
        QDir(control).removeRecursively();
        QDir().mkpath(control);
        m_process.start();
    }
    ~CProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The program's answer to `command`, "" when it gave none.
    QString ask(const QString& command)
    {
        const int n = ++m_asked;
        {
            QSaveFile out(m_control + QStringLiteral("/cmd-%1").arg(n));
            if (!out.open(QIODevice::WriteOnly))
                return QString();
            out.write(command.toUtf8());
            out.commit();
        }
        if (command == QLatin1String("quit"))
            return QString();
        const QString done = m_control + QStringLiteral("/done-%1").arg(n);
        if (!waitUntil([&] { return QFile::exists(done) || m_process.state() == QProcess::NotRunning; }, 2 * kBudgetMs))
            return QString();
        QFile in(done);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    bool readyNoted()
    {
        const QString note = m_control + QStringLiteral("/ready");
        waitUntil([&] { return QFile::exists(note) || m_process.state() == QProcess::NotRunning; }, 3 * kBudgetMs);
        QFile in(note);
        return in.open(QIODevice::ReadOnly) && in.readAll() == "ok";
    }
    // How the program ended, for a failure's message.
    std::string ending() const
    {
        if (m_process.state() != QProcess::NotRunning)
            return "still running";
        return (m_process.exitStatus() == QProcess::CrashExit ? "crashed, " : "exited, ")
            + std::to_string(m_process.exitCode());
    }
    // Killed as a crash or a power cut ends a program: no chance to close a file.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(kBudgetMs) && m_process.exitStatus() == QProcess::CrashExit;
    }
    // Quit as the operator quits, after every check of the program has passed.
    bool quit()
    {
        ask(QStringLiteral("quit"));
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 2 * kBudgetMs)
            && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QString m_control;
    QProcess m_process;
    int m_asked = 0;
};

// What the day does, after which every window records again: to the peers (by the test), to the
// program (asked), or to the disk.
enum class Happening { DeviceDropsAndReturns, DeviceRenamed, RtspServerRestarts, OtherDataFillsTheDisk };

struct DayEvent {
    const char* name;
    Happening what;
    int window;    // the window it hits, -1 for every window
    bool sameFile; // the window records on in the file it had
};

const DayEvent kDay[] = {
    {"the maker's device drops and returns", Happening::DeviceDropsAndReturns, 0, false},
    {"the second maker's device is renamed", Happening::DeviceRenamed, 1, true},
    {"the RTSP server restarts", Happening::RtspServerRestarts, 2, false},
    {"other data fills the record disk", Happening::OtherDataFillsTheDisk, -1, false},
};

// A raw recording's picture times (RTP clock ticks) from its first key frame on.
std::vector<int64_t> rawPictureTicks(const QString& path)
{
    std::vector<int64_t> ticks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ticks;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    for (size_t at = 0; at < size;) {
        quoril::wire::FrameInfo info;
        if (!quoril::wire::ParseFrameHeader(data + at, size - at, info)
            || info.headerSize + info.payloadLength > size - at)
            break;
        if (info.kind != quoril::wire::kAudioFrameKind) {
            int64_t time = -1;
            quoril::wire::FindPictureTime(data + at + info.headerSize, info.payloadLength, false, time);
            ticks.push_back(time);
        }
        at += info.headerSize + info.payloadLength;
    }
    return ticks;
}

// Seconds of the month from a key frame's packed time (day, hours, minutes, seconds).
int64_t packedSeconds(uint32_t packed)
{
    return int64_t{(packed >> 17) & 0x1F} * 86400 + int64_t{(packed >> 12) & 0x1F} * 3600
        + int64_t{(packed >> 6) & 0x3F} * 60 + (packed & 0x3F);
}

// How long a recording's pictures play: an AVI file's by its frames, a raw stream's by its
// picture clock; -1 when it holds too few to tell.
double playedSeconds(const QString& path)
{
    if (path.endsWith(QLatin1String(".h264"))) {
        const std::vector<int64_t> ticks = rawPictureTicks(path);
        return ticks.size() < 3 ? -1.0
                                : static_cast<double>(ticks.back() - ticks.front()) / quoril::wire::kPictureClock;
    }
    const AviProbe avi = ReadAvi(path.toStdString());
    return avi.opened && avi.pictureSeconds.size() >= 3 ? avi.pictureSeconds.back() - avi.pictureSeconds.front() : -1.0;
}

// The index row of a recording spans it: from the time its name gives for as long as it plays.
void expectSpansItsFile(const QString& path, const QPair<qint64, qint64>& span)
{
    SCOPED_TRACE(path.toStdString());
    const double played = playedSeconds(path);
    ASSERT_GE(played, 0.0) << "some pictures that play";
    const QDateTime named =
        QDateTime::fromString(QFileInfo(path).completeBaseName(), QStringLiteral("yyyyMMddhhmmsszzz"));
    EXPECT_NEAR(static_cast<double>(span.first), static_cast<double>(named.toSecsSinceEpoch()), 1.0) << "its start";
    EXPECT_NEAR(static_cast<double>(span.second), static_cast<double>(named.toMSecsSinceEpoch()) / 1000.0 + played, 2.5)
        << "its end";
}

// The rows of the operation log the program keeps in its user folder (logs.db) with the remark
// `info`, as the log window lists them; -1 while the file cannot be read.
int operationRows(const QString& base, const QString& info)
{
    QDirIterator files(base, {QStringLiteral("logs.db")}, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return -1;
    const QString connection = QStringLiteral("day-log");
    int rows = -1;
    {
        QSqlDatabase logs = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        logs.setDatabaseName(files.next());
        logs.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(logs);
        if (logs.open() && query.prepare(QStringLiteral("SELECT COUNT(*) FROM operateLogInfo WHERE Info = ?"))) {
            query.addBindValue(info);
            if (query.exec() && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// What the program's runs wrote into their error logs (ErrorLog in the base folder).
QString errorLog(const QString& base)
{
    QString text;
    const QDir folder(base + QStringLiteral("/ErrorLog"));
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QFile in(file.filePath());
        if (in.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(in.readAll());
    }
    return text;
}

// A fresh base folder whose administrator logs in without the dialog at every start, the record
// disk the record settings window offers there, and the runs of the program on it.
class ProgramOnItsDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        // The folder the record settings window offers on the system volume.
        m_disk = m_base.Path() + QStringLiteral("/recordings");
        ASSERT_TRUE(m_controlRoot.isValid());
        char hex[256] = {};
        ASSERT_EQ(encryptPasswordHex("tovek", hex, sizeof hex), 1);
        QSettings settings(CAppPaths::configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Login/username"), QStringLiteral("admin"));
        settings.setValue(QStringLiteral("Login/password"), QString::fromLatin1(hex));
        settings.setValue(QStringLiteral("Login/savepassword"), true);
        settings.setValue(QStringLiteral("Login/autologin"), true);
    }

    std::unique_ptr<CProgramRun> start(const char* step)
    {
        return std::make_unique<CProgramRun>(QString::fromLatin1(step),
                                             m_controlRoot.filePath(QString::fromLatin1(step)), m_disk, freeFile(),
                                             m_ports, m_diskFills, m_brokenFile);
    }
    QString freeFile() const { return m_controlRoot.filePath(QStringLiteral("free-mb")); }
    void setFreeMb(int mb) const
    {
        QSaveFile file(freeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(mb));
        ASSERT_TRUE(file.commit());
    }

    // Starts the simulator of the camera (an ONVIF camera's streams come from `rtspUrl`); the
    // port the program reaches it at, 0 when it did not start.
    static int startCamera(CDeviceSimulator& sim, const Camera& camera, const QString& rtspUrl)
    {
        CDeviceSimulator::Options options;
        options.channels = 1;
        options.records = 0;
        options.extra = {QStringLiteral("--address"), QString::fromLatin1(camera.address)};
        const QString option = camera.vendor == kOnvif ? QStringLiteral("--onvif-port")
            : camera.vendor == kHcnet                  ? QStringLiteral("--hcnet-port")
                                                       : QString();
        if (!option.isEmpty())
            options.portOptions << option;
        if (camera.vendor == kOnvif)
            options.extra << QStringLiteral("--rtsp-url") << rtspUrl;
        if (!sim.Start(options))
            return 0;
        return option.isEmpty() ? sim.Port() : sim.OptionPort(option);
    }
    // Starts the simulators of the first `count` cameras in `sims`; the program reaches them all.
    void startCameras(CDeviceSimulator* sims, size_t count, const QString& rtspUrl)
    {
        QStringList ports;
        for (size_t i = 0; i < count; ++i) {
            const int port = startCamera(sims[i], kCameras[i], rtspUrl);
            ASSERT_GT(port, 0) << sims[i].Output().toStdString();
            ports << QString::number(port);
        }
        m_ports = ports.join(QLatin1Char(','));
    }

    // The index rows of the files listed ("path|address|type" lines), asked of a program run of
    // the "check" step: each file with its row's start and end.
    QMap<QString, QPair<qint64, qint64>> indexed(CProgramRun& check, const QByteArray& list)
    {
        QMap<QString, QPair<qint64, qint64>> spans;
        QSaveFile file(m_controlRoot.filePath(QStringLiteral("check/files")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
        EXPECT_TRUE(file.commit());
        EXPECT_EQ(check.ask(QStringLiteral("index")).toStdString(), "ok");
        QFile rows(m_controlRoot.filePath(QStringLiteral("check/index")));
        if (!rows.open(QIODevice::ReadOnly))
            return spans;
        for (const QByteArray& line : rows.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('|');
            if (parts.size() == 3)
                spans.insert(QString::fromUtf8(parts[0]), {parts[1].toLongLong(), parts[2].toLongLong()});
        }
        return spans;
    }

    CTempBaseFolder m_base;
    QString m_disk;
    QTemporaryDir m_controlRoot;
    QString m_ports;
    bool m_diskFills = false; // with no MiB left, writes into the disk fail as on a full disk
    QString m_brokenFile;     // while this file exists, writes into the disk fail as on a broken one
};

class UnattendedDay : public ProgramOnItsDisk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnItsDisk::SetUp());
        if (IsSkipped())
            return;
        REQUIRE_RTSP_SERVER();
        CRtspServer::Options stream;
        stream.rate = kOnvifRate;
        ASSERT_TRUE(m_rtsp.Start(stream)) << m_rtsp.Output().toStdString();
        ASSERT_NO_FATAL_FAILURE(startCameras(m_sims, std::size(kCameras), m_rtsp.Url()));
        setFreeMb(kRoomMb);
    }
    // Every planned window records some seconds into a file that `before` did not hold.
    bool everyWindowRecordsAnew(const QMap<QString, qint64>& before) const
    {
        return waitUntil(
            [&] {
                for (const Camera& camera : kCameras) {
                    if (!recordsOn(planFolder(m_disk, camera.window), before, false))
                        return false;
                }
                return true;
            },
            kBudgetMs);
    }
    // Does what the day does (and, for a device or a disk, what ends it), then waits until the
    // windows it hit record again.
    void live(const DayEvent& event, CProgramRun& program)
    {
        SCOPED_TRACE(event.name);
        const QMap<QString, qint64> before = recordings(m_disk);
        switch (event.what) {
        case Happening::DeviceDropsAndReturns:
            m_sims[0].Kill();
            ASSERT_EQ(program.ask(QStringLiteral("lost %1").arg(event.window)), QStringLiteral("ok"));
            ASSERT_TRUE(m_sims[0].Restart()) << m_sims[0].Output().toStdString();
            break;
        case Happening::DeviceRenamed:
            ASSERT_EQ(program.ask(QStringLiteral("rename")), QStringLiteral("ok"));
            break;
        case Happening::RtspServerRestarts:
            m_rtsp.Stop();
            ASSERT_EQ(program.ask(QStringLiteral("lost %1").arg(event.window)), QStringLiteral("ok"));
            ASSERT_TRUE(m_rtsp.Restart()) << m_rtsp.Output().toStdString();
            break;
        case Happening::OtherDataFillsTheDisk:
            setFreeMb(kFullMb);
            ASSERT_EQ(program.ask(QStringLiteral("stopped")), QStringLiteral("ok")) << "recording stops on a full disk";
            setFreeMb(kRoomMb);
            break;
        }
        for (const Camera& camera : kCameras) {
            if (event.window >= 0 && camera.window != event.window)
                continue;
            EXPECT_TRUE(waitUntil([&] { return recordsOn(planFolder(m_disk, camera.window), before, event.sameFile); },
                                  kBudgetMs))
                << camera.name << " records again";
        }
        EXPECT_EQ(program.ask(QStringLiteral("recording")), QStringLiteral("ok")) << "every window records";
    }

    CRtspServer m_rtsp;
    CDeviceSimulator m_sims[std::size(kCameras)];
};

} // namespace

TEST_F(UnattendedDay, EveryWindowRecordsAgainAndNothingRecordedIsLost)
{
    const QString disk = m_disk;
    // Morning: the operator sets the day up; the program is killed while everything records.
    QMap<QString, qint64> killedAt;
    {
        std::unique_ptr<CProgramRun> first = start("first");
        ASSERT_TRUE(first->readyNoted()) << "the first run records every window; it " << first->ending();
        ASSERT_TRUE(first->kill());
        killedAt = recordings(disk);
    }

    // Day: the program comes back by itself and lives through what happens.
    QMap<QString, qint64> evening;
    {
        std::unique_ptr<CProgramRun> again = start("again");
        EXPECT_TRUE(everyWindowRecordsAnew(killedAt)) << "every window records again after the kill";
        ASSERT_EQ(again->ask(QStringLiteral("recording")), QStringLiteral("ok"));
        for (const DayEvent& event : kDay)
            ASSERT_NO_FATAL_FAILURE(live(event, *again));
        EXPECT_TRUE(again->quit());
        evening = recordings(disk);
    }

    // Nothing recorded is gone, none is shorter than it was.
    for (auto it = killedAt.cbegin(); it != killedAt.cend(); ++it) {
        if (it.value() > kNoRecording) {
            EXPECT_GE(QFileInfo(it.key()).size(), it.value()) << it.key().toStdString();
        }
    }

    // Next morning: every file of the day is indexed under its camera with its type and span.
    QByteArray list;
    QStringList planned;
    QStringList manual;
    for (auto it = evening.cbegin(); it != evening.cend(); ++it) {
        if (it.value() <= kNoRecording)
            continue;
        const QString path = it.key();
        for (const Camera& camera : kCameras) {
            if (QFileInfo(path).absolutePath() != planFolder(disk, camera.window))
                continue;
            const bool inPlan = !isManualFile(path);
            list += path.toUtf8() + '|' + camera.address + '|' + QByteArray::number(inPlan ? 3 : 4) + '\n';
            (inPlan ? planned : manual) << path;
        }
    }
    EXPECT_GE(planned.size(), static_cast<qsizetype>(std::size(kCameras) * 3))
        << "before the kill, after it, after the disk";
    EXPECT_EQ(manual.size(), 1) << "the operator's recording, cut by the kill";
    QMap<QString, QPair<qint64, qint64>> spans;
    {
        std::unique_ptr<CProgramRun> check = start("check");
        EXPECT_EQ(check->ask(QStringLiteral("recording")), QStringLiteral("ok")) << "every window records again";
        spans = indexed(*check, list);
        EXPECT_TRUE(check->quit());
    }
    for (const QString& path : planned + manual)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString() << " is still there";

    // Each row spans its file: from the time its name gives for as long as its pictures play.
    // And each file plays at the pace it was recorded at: an AVI file of the devices' pictures
    // plays between its first and last key frame as long as the device's clock ran between
    // them; the ONVIF camera's pictures keep the camera's steps, in the operator's AVI file as
    // in the plan's raw stream.
    int pacedByTheDevice = 0;
    for (const QString& path : planned + manual) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(spans.contains(path));
        const qint64 begin = spans.value(path).first;
        const qint64 end = spans.value(path).second;
        double played = 0;
        if (path.endsWith(QLatin1String(".h264"))) {
            const std::vector<int64_t> ticks = rawPictureTicks(path);
            ASSERT_GE(ticks.size(), 3u);
            // Each step the camera's, give or take what a new sender report moves the clock's
            // mapping (a tenth of a millisecond), and no drift over the file.
            constexpr int64_t kTicks = quoril::wire::kPictureClock / kOnvifRate;
            for (size_t i = 1; i < ticks.size(); ++i)
                ASSERT_NEAR(ticks[i] - ticks[i - 1], kTicks, kTicks / 100) << "picture " << i;
            EXPECT_NEAR(ticks.back() - ticks.front(), static_cast<int64_t>(ticks.size() - 1) * kTicks, kTicks / 2);
            played = static_cast<double>(ticks.back() - ticks.front()) / quoril::wire::kPictureClock;
        } else {
            const AviProbe avi = ReadAvi(path.toStdString());
            ASSERT_TRUE(avi.opened);
            ASSERT_GE(avi.pictureSeconds.size(), 3u);
            played = avi.pictureSeconds.back() - avi.pictureSeconds.front();
            if (isManualFile(path)) {
                EXPECT_EQ(avi.frameRate.num, kOnvifRate);
                EXPECT_EQ(avi.frameRate.den, 1);
                for (size_t i = 0; i < avi.pictureSeconds.size(); ++i)
                    ASSERT_NEAR(avi.pictureSeconds[i] - avi.pictureSeconds[0], static_cast<double>(i) / kOnvifRate,
                                0.5 / kOnvifRate)
                        << "picture " << i;
            } else if (avi.keyTimes.size() >= 3) {
                // Key frames a second apart, stamped to the second.
                const double deviceSeconds =
                    static_cast<double>(packedSeconds(avi.keyTimes.back()) - packedSeconds(avi.keyTimes.front()));
                EXPECT_NEAR(played, deviceSeconds, 2.0) << "played as fast as recorded";
                ++pacedByTheDevice;
            }
        }
        const QDateTime named =
            QDateTime::fromString(QFileInfo(path).completeBaseName(), QStringLiteral("yyyyMMddhhmmsszzz"));
        // A file the disk filling or the evening's quit cut within the second it began (a key
        // frame makes it large at once) spans no whole second; how long it played says the rest.
        EXPECT_LE(begin, end);
        EXPECT_NEAR(static_cast<double>(begin), static_cast<double>(named.toSecsSinceEpoch()), 1.0) << "its start";
        EXPECT_NEAR(static_cast<double>(end), static_cast<double>(named.toMSecsSinceEpoch()) / 1000.0 + played, 2.5)
            << "its end";
    }
    EXPECT_GT(pacedByTheDevice, 0) << "some files of the devices long enough to see their pace";
}

namespace {

// The reserve the record settings window keeps unless the operator asks more, in the disk's MiB.
constexpr int kReserveMb = 5000;

// The first camera of the day alone.
class FirstCameraAlone : public ProgramOnItsDisk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnItsDisk::SetUp());
        if (IsSkipped())
            return;
        const int port = startCamera(m_sim, kCameras[0], QString());
        ASSERT_GT(port, 0) << m_sim.Output().toStdString();
        m_ports = QString::number(port);
    }

    CDeviceSimulator m_sim;
};

// On a disk the program overwrites.
class OverwriteOnTheDisk : public FirstCameraAlone
{
};

} // namespace

// "Overwrite" deletes no recording for a margin the recordings cannot give back: once other data
// brought the disk under a GiB above the reserve, more than all recordings hold, with room above
// the reserve left for far more than the window writes, the window records on and the recording
// it made before stays.
TEST_F(OverwriteOnTheDisk, KeepsEveryRecordingWhileTheRecordingsHaveRoomAboveTheReserve)
{
    // The margin above the reserve the record settings window asks of a disk it offers.
    setFreeMb(kReserveMb + 1100);
    std::unique_ptr<CProgramRun> program = start("overwrite");
    ASSERT_EQ(program->ask(QStringLiteral("overwrite 0")), QStringLiteral("ok")) << program->ending();
    const QString folder = planFolder(m_disk, kCameras[0].window);
    ASSERT_TRUE(waitUntil([&] { return recordsOn(folder, {}, true); }, kBudgetMs));
    // The history: the file ends when the operator switches the plan off and on again.
    const QMap<QString, qint64> history = recordings(folder);
    ASSERT_EQ(program->ask(QStringLiteral("replan 0")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([&] { return recordsOn(folder, history, false); }, kBudgetMs));

    // Other data takes 200 MiB, and the disk watch passes while the window writes on.
    setFreeMb(kReserveMb + 900);
    for (int i = 0; i < 2; ++i) {
        const QMap<QString, qint64> before = recordings(folder);
        EXPECT_TRUE(waitUntil([&] { return recordsOn(folder, before, true); }, kBudgetMs));
    }
    for (auto it = history.cbegin(); it != history.cend(); ++it)
        EXPECT_TRUE(QFileInfo::exists(it.key())) << it.key().toStdString() << " is still there";
    EXPECT_EQ(program->ask(QStringLiteral("records 0")), QStringLiteral("ok"));
    EXPECT_TRUE(program->quit());
}

namespace {

// The ONVIF camera, sending large pictures: its recordings grow by MiB a second.
class OverwriteBesideOtherData : public ProgramOnItsDisk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnItsDisk::SetUp());
        if (IsSkipped())
            return;
        REQUIRE_RTSP_SERVER();
        CRtspServer::Options stream;
        stream.rate = kOnvifRate;
        stream.video = QStringLiteral("mjpeg");
        stream.pattern = QStringLiteral("snow");
        ASSERT_TRUE(m_rtsp.Start(stream)) << m_rtsp.Output().toStdString();
        const int port = startCamera(m_sim, kCameras[2], m_rtsp.Url());
        ASSERT_GT(port, 0) << m_sim.Output().toStdString();
        m_ports = QString::number(port);
    }
    // MiB the files of the disk hold.
    qint64 recordedMb() const
    {
        qint64 bytes = 0;
        const QMap<QString, qint64> files = recordings(m_disk);
        for (qint64 size : files)
            bytes += size;
        return bytes >> 20;
    }

    CRtspServer m_rtsp;
    CDeviceSimulator m_sim;
};

// The newest file of the folder reaches `mb` MiB.
bool newestReaches(const QString& folder, qint64 mb)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    return !files.isEmpty() && files.last().size() >= (mb << 20);
}

} // namespace

// Other data leaves the recordings little room above the reserve: "Overwrite" keeps the window
// recording by deleting the oldest recordings as the window needs the room, not all of them.
// The disk is played as a real one: what the recordings write takes its room, what is deleted
// gives it back.
TEST_F(OverwriteBesideOtherData, DeletesTheOldestRecordingsAtTheWindowsPace)
{
    constexpr qint64 kFileMb = 3;
    constexpr int kHistory = 5;
    setFreeMb(kReserveMb + 1100);
    std::unique_ptr<CProgramRun> program = start("overwrite");
    const int wnd = kCameras[2].window;
    ASSERT_EQ(program->ask(QStringLiteral("overwrite 2")), QStringLiteral("ok")) << program->ending();
    const QString folder = planFolder(m_disk, wnd);
    // The history: files of some MiB, each ended by the plan switched off and on.
    QStringList history;
    for (int i = 0; i < kHistory; ++i) {
        ASSERT_TRUE(waitUntil([&] { return newestReaches(folder, kFileMb); }, kBudgetMs)) << "file " << i;
        history = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(program->ask(QStringLiteral("replan %1").arg(wnd)), QStringLiteral("ok"));
    }
    ASSERT_GE(history.size(), kHistory);

    // Other data leaves 16 MiB above the reserve, less what the recordings write from now on.
    const qint64 start = recordedMb();
    const auto playTheDisk = [&] { setFreeMb(static_cast<int>(kReserveMb + 16 - (recordedMb() - start))); };
    const auto oldestGone = [&] { return !QFileInfo::exists(folder + QLatin1Char('/') + history.first()); };
    ASSERT_TRUE(waitUntil(
        [&] {
            playTheDisk();
            return oldestGone();
        },
        kBudgetMs))
        << "the oldest is deleted";
    // Recording goes on at the cost of the oldest files, the newest stays.
    const QString current = folder + QLatin1Char('/') + QDir(folder).entryList(QDir::Files, QDir::Name).last();
    const qint64 size = QFileInfo(current).size();
    EXPECT_TRUE(waitUntil(
        [&] {
            playTheDisk();
            return QFileInfo(current).size() >= size + (kFileMb << 20);
        },
        kBudgetMs))
        << "the window records on";
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + history.last())) << "the newest stays";
    EXPECT_EQ(program->ask(QStringLiteral("records %1").arg(wnd)), QStringLiteral("ok"));
    EXPECT_TRUE(program->quit());
}

namespace {

// Recorded by hand onto a disk that fills as a real one does: once no MiB is left, what the
// program writes there fails.
class ManualRecordingOnAFullDisk : public FirstCameraAlone
{
protected:
    void SetUp() override
    {
        m_diskFills = true;
        FirstCameraAlone::SetUp();
    }
};

} // namespace

// The operator records by hand and the disk fills: the recording ends by itself, the operator is
// told why, the log says so and the tile's Record button goes off; what was recorded stays,
// indexed for as long as it plays. A click on the full disk ends the same way and leaves no empty
// file. Once there is room, a click records again and the next one stops it, also from a tile
// that was not the active one, the button saying so each time. Before, the recording went on
// writing nothing with the button red, and a stop clicked on a tile that was not the active one
// left the button red, so that the next click started a new recording.
TEST_F(ManualRecordingOnAFullDisk, EndsAndSaysWhyAndTheRecordButtonFollows)
{
    constexpr const char* kStopped = "recording stopped, disk full.";
    setFreeMb(kRoomMb);
    const Camera& camera = kCameras[0];
    const QString folder = planFolder(m_disk, camera.window);
    const QString click = QStringLiteral("click %1").arg(camera.window);
    const QString marked = QStringLiteral("marked %1 ").arg(camera.window);
    QString first;
    {
        std::unique_ptr<CProgramRun> program = start("manual");
        ASSERT_EQ(program->ask(QStringLiteral("by hand 0")).toStdString(), "ok") << program->ending();
        ASSERT_TRUE(waitUntil([&] { return recordsOn(folder, {}, true); }, kBudgetMs));
        first = QDir(folder).entryInfoList(QDir::Files, QDir::Name).last().filePath();

        setFreeMb(kFullMb);
        EXPECT_EQ(program->ask(QStringLiteral("told ") + QLatin1String(kStopped)).toStdString(), "ok");
        EXPECT_EQ(program->ask(marked + QLatin1Char('0')).toStdString(), "ok") << "the button went off by itself";

        const QMap<QString, qint64> full = recordings(folder);
        EXPECT_EQ(program->ask(click).toStdString(), "ok");
        EXPECT_EQ(program->ask(QStringLiteral("told ") + QLatin1String(kStopped)).toStdString(), "ok")
            << "a recording started on the full disk";
        EXPECT_EQ(program->ask(marked + QLatin1Char('0')).toStdString(), "ok");
        EXPECT_TRUE(waitUntil([&] { return recordings(folder) == full; }, kBudgetMs)) << "no empty file left behind";

        setFreeMb(kRoomMb);
        const QMap<QString, qint64> before = recordings(folder);
        EXPECT_EQ(program->ask(click).toStdString(), "ok");
        EXPECT_EQ(program->ask(marked + QLatin1Char('1')).toStdString(), "ok") << "a click records again";
        EXPECT_TRUE(waitUntil([&] { return recordsOn(folder, before, false); }, kBudgetMs));
        // The operator looks at another tile first: the click that stops the recording also makes
        // its tile the active one again.
        EXPECT_EQ(program->ask(QStringLiteral("activate 1")).toStdString(), "ok");
        EXPECT_EQ(program->ask(click).toStdString(), "ok");
        EXPECT_EQ(program->ask(marked + QLatin1Char('0')).toStdString(), "ok") << "the next click stops it";
        EXPECT_TRUE(program->quit());
    }

    // Both recordings stay, each indexed as the operator's from its start for as long as it plays.
    const QMap<QString, qint64> files = recordings(folder);
    ASSERT_EQ(files.size(), 2) << QStringList(files.keys()).join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(files.firstKey(), first);
    QByteArray list;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        list += it.key().toUtf8() + '|' + camera.address + "|4\n";
    QMap<QString, QPair<qint64, qint64>> spans;
    {
        std::unique_ptr<CProgramRun> check = start("check");
        spans = indexed(*check, list);
        EXPECT_TRUE(check->quit());
    }
    ASSERT_EQ(spans.size(), 2);
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        expectSpansItsFile(it.key(), it.value());
}

namespace {

// The day's cameras record by plan onto a disk that breaks: while the test's file exists, every
// write into it fails as on a disk that failed or was remounted read-only after errors, while its
// files are still made and it says it has room.
class PlanRecordingOnABrokenDisk : public UnattendedDay
{
protected:
    void SetUp() override
    {
        m_brokenFile = m_controlRoot.filePath(QStringLiteral("broken"));
        UnattendedDay::SetUp();
    }
    void breakTheDisk(bool broken) const
    {
        QFile file(m_brokenFile);
        ASSERT_TRUE(broken ? file.open(QIODevice::WriteOnly) : file.remove());
    }
    int rows(const QString& info) const { return operationRows(m_base.Path(), info); }
};

// Four passes of the plan check, which asks every 5 seconds for each window's recording.
constexpr int kFourPlanChecksMs = 20000;

} // namespace

// Every window records by plan and the disk starts refusing writes: each recording ends by itself
// with one row saying why and a line of the error log naming its file and the system's words, and
// the plan check's next passes try none of them again at once (each try on a disk that still makes
// files would add a start and a stop row). Once the disk writes again every window records again,
// its row saying after what, and every file is indexed for what it holds. Before, the recordings
// went on writing nothing: marked, unlogged, indexed for the whole time.
TEST_F(PlanRecordingOnABrokenDisk, EachWindowEndsWithOneRowAndRecordsAgainOnceTheDiskWrites)
{
    const QString stopped = QStringLiteral("Record plan, Stopped: disk write failed");
    const QString again = QStringLiteral("Record plan, Recording again after: disk write failed");
    const int windows = static_cast<int>(std::size(kCameras));
    {
        std::unique_ptr<CProgramRun> program = start("plans");
        for (int i = 0; i < windows; ++i)
            ASSERT_EQ(program->ask(QStringLiteral("planned %1").arg(i)).toStdString(), "ok")
                << kCameras[i].name << ", the program " << program->ending();
        QStringList cut;
        for (const Camera& camera : kCameras) {
            const QString folder = planFolder(m_disk, camera.window);
            ASSERT_TRUE(waitUntil([&] { return recordsOn(folder, {}, true); }, kBudgetMs)) << camera.name;
            cut << QDir(folder).entryInfoList(QDir::Files, QDir::Name).last().fileName();
        }

        breakTheDisk(true);
        const QMap<QString, qint64> broken = recordings(m_disk);
        for (const Camera& camera : kCameras)
            EXPECT_EQ(program->ask(QStringLiteral("lost %1").arg(camera.window)).toStdString(), "ok")
                << camera.name << "'s window no longer marked as recording";
        EXPECT_TRUE(waitUntil([&] { return rows(stopped) == windows; }, kBudgetMs)) << rows(stopped);
        const QString systemWords = QString::fromLocal8Bit(std::strerror(EIO));
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString log = errorLog(m_base.Path());
                return std::all_of(cut.cbegin(), cut.cend(), [&](const QString& file) {
                    return log.contains(QStringLiteral("/%1 (%2)").arg(file, systemWords));
                });
            },
            kBudgetMs))
            << errorLog(m_base.Path()).toStdString();

        EXPECT_FALSE(waitUntil([&] { return rows(again) != 0 || rows(stopped) != windows; }, kFourPlanChecksMs))
            << "tried again at once: " << rows(again) << " starts, " << rows(stopped) << " stops";

        breakTheDisk(false);
        for (const Camera& camera : kCameras)
            EXPECT_TRUE(
                waitUntil([&] { return recordsOn(planFolder(m_disk, camera.window), broken, false); }, 2 * kBudgetMs))
                << camera.name << " records again once the disk writes";
        EXPECT_TRUE(waitUntil([&] { return rows(again) == windows; }, kBudgetMs)) << rows(again);
        EXPECT_EQ(rows(stopped), windows);
        EXPECT_TRUE(program->quit());
    }

    // Every file, the ones the broken disk cut included, is indexed for as long as it plays.
    QByteArray list;
    int listed = 0;
    for (const Camera& camera : kCameras) {
        const QMap<QString, qint64> files = recordings(planFolder(m_disk, camera.window));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.value() <= kNoRecording)
                continue;
            list += it.key().toUtf8() + '|' + camera.address + "|3\n";
            ++listed;
        }
    }
    EXPECT_GE(listed, 2 * windows) << "the cut file and the next of each window";
    QMap<QString, QPair<qint64, qint64>> spans;
    {
        std::unique_ptr<CProgramRun> check = start("check");
        spans = indexed(*check, list);
        EXPECT_TRUE(check->quit());
    }
    EXPECT_EQ(spans.size(), listed);
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        expectSpansItsFile(it.key(), it.value());
}

// Someone left a file where the first window's folder goes, so its plan can make no file there.
// That is told once, with a row and a line of the error log naming the folder and why; the plan
// check's next passes add nothing; and once the file is gone the window records, its row saying
// after what. Before, the plan tried at every pass without a word and the window recorded nothing.
TEST_F(PlanRecordingOnABrokenDisk, AWindowWhoseFolderIsAFileIsToldOnceAndRecordsOnceTheFileIsGone)
{
    const QString stopped = QStringLiteral("Record plan, Stopped: record folder not writable");
    const QString again = QStringLiteral("Record plan, Recording again after: record folder not writable");
    const QString blocked = planFolder(m_disk, kCameras[0].window);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocked).path()));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<CProgramRun> program = start("plans");
    ASSERT_EQ(program->ask(QStringLiteral("plan 0")).toStdString(), "ok") << program->ending();
    EXPECT_TRUE(waitUntil([&] { return rows(stopped) == 1; }, kBudgetMs)) << rows(stopped);
    const QString line = QStringLiteral("cannot make its file in %1 (it is no folder)").arg(blocked);
    EXPECT_TRUE(waitUntil([&] { return errorLog(m_base.Path()).contains(line); }, kBudgetMs))
        << errorLog(m_base.Path()).toStdString();
    EXPECT_FALSE(waitUntil([&] { return rows(stopped) != 1 || rows(again) != 0; }, kFourPlanChecksMs))
        << "tried again at once: " << rows(again) << " starts, " << rows(stopped) << " stops";

    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_TRUE(waitUntil([&] { return recordsOn(blocked, {}, true); }, 2 * kBudgetMs))
        << "records once its folder can be made";
    EXPECT_TRUE(waitUntil([&] { return rows(again) == 1; }, kBudgetMs)) << rows(again);
    EXPECT_EQ(rows(stopped), 1);
    EXPECT_TRUE(program->quit());
}

namespace {

// Two cameras of two makers, each recorded by hand from its tile, on a disk ticked in the record
// settings window; no window has a record plan.
class TwoCamerasByHand : public ProgramOnItsDisk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnItsDisk::SetUp());
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(startCameras(m_sims, std::size(m_sims), QString()));
        setFreeMb(kRoomMb);
    }
    int rows(const QString& info) const { return operationRows(m_base.Path(), info); }

    CDeviceSimulator m_sims[2];
};

// The hidden tags recordings keep beside their files while they are written.
QStringList recordingTags(const QString& disk)
{
    QStringList tags;
    QDirIterator it(disk, {QStringLiteral(".*.tag")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        tags << it.next();
    return tags;
}

} // namespace

// The operator records two cameras by hand and quits while both record. The quit closes both
// files: no tag is left beside them, each is indexed as the operator's recording for as long as
// it plays, and the log has one row for each recording's end, the quit's. The next start finds
// nothing cut off. Before, the quit left both tags, the next start took the files for ones a
// kill had cut and logged a second end of each, "program ended unexpectedly"; and each end was
// also logged as the end of a record plan that never ran.
TEST_F(TwoCamerasByHand, AQuitEndsBothRecordingsOnceAndLeavesNothingToRecover)
{
    const QString ended = QStringLiteral("Stopped: program ended");
    const QString planEnded = QStringLiteral("Record plan, Stopped: program ended");
    const QString killed = QStringLiteral("Stopped: program ended unexpectedly");
    {
        std::unique_ptr<CProgramRun> program = start("manual");
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(program->ask(QStringLiteral("by hand %1").arg(i)).toStdString(), "ok")
                << kCameras[i].name << ", the program " << program->ending();
            ASSERT_TRUE(
                waitUntil([&] { return recordsOn(planFolder(m_disk, kCameras[i].window), {}, true); }, kBudgetMs))
                << kCameras[i].name;
        }
        EXPECT_EQ(recordingTags(m_disk).size(), 2) << "each recording keeps its tag while it records";
        EXPECT_TRUE(program->quit());
    }
    EXPECT_EQ(recordingTags(m_disk), QStringList()) << "the quit closed both recordings";
    EXPECT_EQ(rows(ended), 2);
    EXPECT_EQ(rows(planEnded), 0) << "no plan recorded";

    QByteArray list;
    for (int i = 0; i < 2; ++i) {
        const QMap<QString, qint64> files = recordings(planFolder(m_disk, kCameras[i].window));
        ASSERT_EQ(files.size(), 1) << kCameras[i].name;
        list += files.firstKey().toUtf8() + '|' + kCameras[i].address + "|4\n";
    }
    QMap<QString, QPair<qint64, qint64>> spans;
    {
        std::unique_ptr<CProgramRun> check = start("check");
        spans = indexed(*check, list);
        EXPECT_TRUE(check->quit());
    }
    ASSERT_EQ(spans.size(), 2);
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        expectSpansItsFile(it.key(), it.value());
    EXPECT_EQ(rows(killed), 0) << "the next start found nothing cut off";
    EXPECT_EQ(rows(ended), 2);
}
