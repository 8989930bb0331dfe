#include "TvWallShots.h"
#include "ShotWait.h"

#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneMainWidget.h"
#include "ground/CGlobalLogic.h"
#include "tvwall/CDecCofingPanel.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/QTVWallScene.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/CMyFilterTreeView.h"
#include "widgets/ItemRoles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGraphicsView>
#include <QHostAddress>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

CDecCofingPanel* decoderWindow()
{
    return qobject_cast<CDecCofingPanel*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDecoder));
}

// Two decoders of 4 analog and 8 digital channels, each on a loopback address of its own (the
// client keeps one device per address); their ids, or an empty list.
QList<int> decoders()
{
    static QList<int> ids;
    if (!ids.isEmpty())
        return ids;
    CGlobalLogic* facade = CGlobalLogic::instance();
    const char* addresses[] = {"127.0.0.61", "127.0.0.62"};
    const char* names[] = {"Lobby decoder", "Hall decoder"};
    for (int i = 0; i < 2; ++i) {
        // Owned by the application: the simulator ends with it.
        auto* simulator = new QProcess(qApp);
        quint16 port = 0;
        if (!startDeviceSimulator(*simulator, port,
                                  {QStringLiteral("--device-type"), QStringLiteral("3"),
                                   QStringLiteral("--digital-channels"), QStringLiteral("8"),
                                   QStringLiteral("--address"), QLatin1String(addresses[i])}))
            return {};
        const int id = facade->addDevice(0, 0, QLatin1String(addresses[i]), port, QString(), QStringLiteral("admin"),
                                         QStringLiteral("admin"), QLatin1String(names[i]), 0, true);
        if (id <= 0)
            return {};
        ids << id;
    }
    const bool inTree = QTest::qWaitFor(
        [] {
            for (int id : ids)
                if (!CModelManager::instance()->trees()->findDeviceItem(ModelNo::DecoderTree, id))
                    return false;
            return true;
        },
        kShotWaitMs);
    if (!inTree)
        ids.clear();
    return ids;
}

// Drops the decoder tree's row of `decoder` on the wall at a view point, as a drag does.
void dropOnWall(CDecCofingPanel* window, int decoder, QPoint at)
{
    QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DecoderTree, decoder);
    if (!item)
        return;
    std::unique_ptr<QMimeData> mime(CModelManager::instance()->model(ModelNo::DecoderTree)->mimeData({item->index()}));
    QWidget* viewport = window->wallView()->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

// The main window the start-up opened, with the decoder window as its tab, as the operator
// opens it; null when there is none.
COrvaneMainWidget* decoderTabOfMainWindow()
{
    COrvaneMainWidget* main = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<COrvaneMainWidget*>(widget); window && window->isVisible())
            main = window;
    if (!main)
        return nullptr;
    main->onSelectedFuction(CFuncWidgetManager::FuncDecoder);
    CDecCofingPanel* window = decoderWindow();
    return window && window->window() == main ? main : nullptr;
}

QWidget* shownWindow(CDecCofingPanel* window)
{
    window->resize(1280, 720);
    window->show();
    return window;
}

} // namespace

QWidget* showTvWallNoScheme()
{
    CDecCofingPanel* window = decoderWindow();
    return window ? shownWindow(window) : nullptr;
}

QWidget* showTvWallEditing()
{
    CDecCofingPanel* window = decoderWindow();
    const QList<int> ids = decoders();
    if (!window || ids.size() != 2)
        return nullptr;
    shownWindow(window);
    // New, with the name typed into the dialog.
    QTimer::singleShot(0, window, [] {
        if (!QTest::qWaitFor([] { return qobject_cast<CInputDialog*>(QApplication::activeModalWidget()) != nullptr; },
                             kShotWaitMs))
            return;
        if (auto* dialog = qobject_cast<CInputDialog*>(QApplication::activeModalWidget())) {
            dialog->lineEdit()->setText(QApplication::translate("guishots", "Lobby wall"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    if (!window->isEditing())
        return nullptr;
    dropOnWall(window, ids[0], QPoint(60, 50));
    dropOnWall(window, ids[1], QPoint(260, 120));
    return window->wallScene()->itemCount() == 2 ? window : nullptr;
}

QWidget* showTvWallViewing()
{
    CDecCofingPanel* window = decoderWindow();
    if (!window || window->saveButton()->isHidden())
        return nullptr;
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    return shownWindow(window);
}

// The output box of `decoder` as the decoder window opens it, once its labels are read.
static CDecoderDisplayBox* openBox(CDecCofingPanel* window, int decoder)
{
    window->onShowDecoderDisplay(decoder);
    CDecoderDisplayBox* box = window->displayBox();
    if (box)
        box->waitForWorker();
    return box;
}

QWidget* showTvWallOutputBox()
{
    CDecCofingPanel* window = decoderWindow();
    const QList<int> ids = decoders();
    if (!window || ids.isEmpty())
        return nullptr;
    CDecoderDisplayBox* box = openBox(window, ids[0]);
    return box && box->isVisible() ? box : nullptr;
}

// The output box over the main window, after the operator clicked in the main window beside it
// (on the decoder tree's empty space, halfway down). On an X server the click is real pointer
// input and the picture is the main window's place on the screen, where the window manager's
// stacking shows; offscreen, where nothing is stacked, the two windows are painted together.
QWidget* showTvWallOutputBoxAfterClick()
{
    const QList<int> ids = decoders();
    // The decoder window as the operator opens it: a tab of the main window.
    COrvaneMainWidget* main = ids.isEmpty() ? nullptr : decoderTabOfMainWindow();
    CDecCofingPanel* window = decoderWindow();
    if (!main || !window)
        return nullptr;
    CDecoderDisplayBox* box = openBox(window, ids[0]);
    if (!box)
        return nullptr;
    // The box was made for the decoder window's earlier pictures, on a window of its own; the
    // operator drags it over the wall.
    box->move(window->wallView()->mapToGlobal(QPoint(0, 0)));
    if (!box->isVisible() || !QTest::qWaitForWindowExposed(box, kShotWaitMs))
        return nullptr;
    QWidget* tree = window->decoderTree()->viewport();
    const QPoint beside = tree->mapToGlobal(QPoint(tree->width() / 2, tree->height() / 2));
    if (box->frameGeometry().contains(beside))
        return nullptr;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
        // The picture is taken once the screen has settled, after the window manager's answer.
        if (!xdotool.waitForFinished(kShotWaitMs) || xdotool.exitCode() != 0)
            return nullptr;
        return main;
    }
    QTest::mouseClick(tree, Qt::LeftButton, {}, tree->mapFromGlobal(beside));
    static QPointer<QLabel> together;
    delete together;
    QPixmap picture = main->grab();
    QPainter painter(&picture);
    painter.drawPixmap(box->geometry().topLeft() - main->geometry().topLeft(), box->grab());
    painter.end();
    together = new QLabel;
    together->setPixmap(picture);
    together->setFixedSize(picture.deviceIndependentSize().toSize());
    together->show();
    return together;
}

// The HK camera of the refused drop, taken off the list again after its picture.
static int g_refusedCamera = 0;

// An HK camera dragged from the camera tree of the decoder window (a tab of the main window)
// onto a digital window of the decoder's output box, which lies over the wall: the maker's
// decoder cannot pull it, and the notice over the window says so.
QWidget* showTvWallCameraRefused()
{
    const QList<int> ids = decoders();
    COrvaneMainWidget* main = ids.isEmpty() ? nullptr : decoderTabOfMainWindow();
    CDecCofingPanel* window = decoderWindow();
    if (!main || !window)
        return nullptr;
    // The camera answers in the HK protocol on a port of its own.
    quint16 hcPort = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.64")), 0))
            return nullptr;
        hcPort = probe.serverPort();
    }
    // Owned by the application: the simulator ends with it.
    auto* simulator = new QProcess(qApp);
    quint16 port = 0;
    if (!startDeviceSimulator(*simulator, port,
                              {QStringLiteral("--device-type"), QStringLiteral("2"), QStringLiteral("--channels"),
                               QStringLiteral("1"), QStringLiteral("--address"), QStringLiteral("127.0.0.64"),
                               QStringLiteral("--hcnet-port"), QString::number(hcPort)}))
        return nullptr;
    const int camera = CGlobalLogic::instance()->addDevice(
        0, 0, QStringLiteral("127.0.0.64"), hcPort, QString(), QStringLiteral("admin"), QStringLiteral("admin"),
        QApplication::translate("guishots", "Gate camera"), PELK_VENDOR_HCNET, true);
    g_refusedCamera = camera;
    const bool inTree = camera > 0
        && QTest::qWaitFor(
                            [camera] {
                                const QStandardItem* item =
                                    CModelManager::instance()->trees()->findDeviceItem(ModelNo::SourceTree, camera);
                                return item && item->data(ItemRole::TreeDeviceType).isValid();
                            },
                            kShotWaitMs);
    CDecoderDisplayBox* box = inTree ? openBox(window, ids[0]) : nullptr;
    if (!box || !box->isVisible())
        return nullptr;
    box->move(window->wallView()->mapToGlobal(QPoint(0, 0)));
    // The operator drags from the camera tree: the main window is the one at work, and the
    // notice stands over it.
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, kShotWaitMs))
        return nullptr;
    QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::SourceTree, camera);
    std::unique_ptr<QMimeData> mime(CModelManager::instance()->model(ModelNo::SourceTree)->mimeData({item->index()}));
    CVideoWnd* windows = box->outputWindows();
    // The first digital window: the decoder's first four are analog.
    QWidget* surface = windows->wndWidget(windows->wndHandleAt(4))->renderArea()->videoFrame();
    const QPoint at = surface->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &drop);
    box->waitForWorker();
    FancyMessageBox* toast = FancyMessageBox::instance();
    if (!toast || !QTest::qWaitFor([toast] { return toast->isVisible() && toast->opacity() > 0.99; }, kShotWaitMs))
        return nullptr;
    return main;
}

void putAwayTvWallCameraRefused()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->hide();
    if (g_refusedCamera > 0 && CGlobalLogic::instance())
        CGlobalLogic::instance()->removeDevice(g_refusedCamera);
    g_refusedCamera = 0;
}

QWidget* showTvWallNameDialog()
{
    auto* dialog = new CInputDialog;
    dialog->setWindowTitle(QApplication::translate("CDecCofingPanel", "New Scheme"));
    dialog->promptLabel()->setText(QApplication::translate("CDecCofingPanel", "Scheme Name:"));
    dialog->lineEdit()->setText(QApplication::translate("CDecCofingPanel", "New Scheme") + QStringLiteral(" 2"));
    dialog->show();
    return dialog;
}
