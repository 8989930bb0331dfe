#include "shell/CFuncWidgetManager.h"

#include "alarms/CAlarmConfigWidget.h"
#include "alarms/CAlarmInfoWidget.h"
#include "alarms/CLogInfoWidget.h"
#include "devicemanager/CBatchUpgradeWidget.h"
#include "devicemanager/CDeviceManagerWidget.h"
#include "emap/CEMapWidget.h"

#include "liveview/CCaptureDialog.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CTourConfigWidget.h"
#include "playback/CBackupWidget.h"
#include "playback/CPlaybackWidget.h"
#include "recordplan/CMyCloudWidget.h"
#include "recordplan/CRecordPlanWidget.h"
#include "recordplan/CRecordSettings.h"
#include "recordplan/CSystemConfigWidget.h"
#include "ground/AppRights.h"
#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"
#include "ground/CAutoCapture.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "ground/CGlobalLogic.h"
#include "shell/CUserManageWidget.h"
#include "ground/CSkin.h"
#include "ground/IPictureDialog.h"
#include "tvwall/CDecCofingPanel.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"
#include "widgets/FancyMessageBox.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QStandardItemModel>
#include <QThread>
#include <QWidget>

CFuncWidgetManager* CFuncWidgetManager::s_instance = nullptr;

CFuncWidgetManager* CFuncWidgetManager::instance()
{
    if (!s_instance)
        s_instance = new CFuncWidgetManager;
    return s_instance;
}

void CFuncWidgetManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CFuncWidgetManager::CFuncWidgetManager()
{
    if (CGlobalLogic* facade = CGlobalLogic::instance()) {
        connect(facade, &CGlobalLogic::capturePicture, this, &CFuncWidgetManager::onPictureCaptured);
        // A removed device's cameras leave the maps with it, also when the e-map window was not
        // opened in this run: they would stay there as nameless marks.
        connect(facade, &CGlobalLogic::deviceRemoved, this, [this](Pelk_DeviceInfo device) {
            if (!m_windows.value(FuncMap))
                CEMapWidget::removeDeviceFromMapFile(device.ID);
        });
    }
    m_pictureDialog = std::make_unique<CCaptureDialog>(CGlobalLogic::instance());

    // The menu and its actions exist on every desktop, so "Quit" and the tip switch work through
    // them (and through whoever triggers them) even where no tray shows the icon.
    m_menu = std::make_unique<QMenu>();
    m_firstAction = m_menu->addAction(tr("Hide alarm tip"));
    QAction* quit = m_menu->addAction(tr("Quit"));
    connect(m_firstAction, &QAction::triggered, this, &CFuncWidgetManager::setAlarmTipWidget);
    connect(quit, &QAction::triggered, this, &CFuncWidgetManager::closeAllWidget);

    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QIcon(getSkinPath() + QStringLiteral("/icons/orvane.png")), this);
    m_tray->setToolTip(CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt"))).appName);
    m_tray->setContextMenu(m_menu.get());
    m_tray->setVisible(true);
    connect(m_tray, &QSystemTrayIcon::activated, this, &CFuncWidgetManager::activated);
}

CFuncWidgetManager::~CFuncWidgetManager()
{
    // Detached main windows are top-level and hold the pages dragged into them.
    for (const QPointer<QWidget>& window : std::as_const(m_detached))
        delete window.data();
    m_detached.clear();
    if (m_tray)
        m_tray->setContextMenu(nullptr);
}

int CFuncWidgetManager::rightOf(int functionId)
{
    switch (functionId) {
    case FuncMonitor:
    case FuncLiveView1:
    case FuncLiveView1 + 1:
    case FuncLiveView1 + 2:
    case FuncLiveView4:
        return AppRights::LiveView;
    case FuncDeviceManager:
        return AppRights::DeviceManage;
    case FuncPlayback:
        return AppRights::Playback;
    case FuncRecordSettings:
        return AppRights::Recording;
    case FuncLog:
        return AppRights::ClientLog;
    // The local system configuration is guarded by the right the user-rights page grants for
    // it (ClientConfig), not by the log right.
    case FuncSystemConfig:
        return AppRights::ClientConfig;
    case FuncDeviceConfig:
        return cfg::windowRight(); // the right the page table names for every page
    case FuncAlarmConfig:
        return AppRights::AlarmConfig;
    case FuncMap:
        return AppRights::Emap;
    // Firmware and decoder outputs are device configuration. The backup window sits beside
    // playback (its conversions are of recordings) and is guarded by that right.
    case FuncBatchUpgrade:
    case FuncDecoder:
        return AppRights::DeviceConfig;
    case FuncBackup:
        return AppRights::Playback;
    default:
        return -1;
    }
}

bool CFuncWidgetManager::checkRight(int functionId) const
{
    const int right = rightOf(functionId);
    if (right < 0)
        return true;
    CGlobalLogic* facade = CGlobalLogic::instance();
    return facade && facade->getUserPower(right);
}

void CFuncWidgetManager::setWindowFactory(int functionId, WindowFactory factory)
{
    m_factories[functionId] = std::move(factory);
}

QWidget* CFuncWidgetManager::createWindow(int functionId)
{
    const auto factory = m_factories.constFind(functionId);
    if (factory != m_factories.constEnd() && *factory)
        return (*factory)(functionId);
    // Each function window adds its line here as it joins the program; until then its id has
    // no window and the caller shows nothing.
    // Each area gets the facade's slice for its concern and the shared models it shows.
    CGlobalLogic* facade = CGlobalLogic::instance();
    CModelManager* models = CModelManager::instance();
    switch (functionId) {
    case FuncDeviceManager:
        return new CDeviceManagerWidget(facade, *models->trees(), *models->lanSearch());
    case FuncPlayback:
        return new CPlaybackWidget(facade, *models->trees(), nullptr, 256);
    case FuncRecordSettings:
        return new CRecordSettings(facade);
    case FuncSystemConfig:
        return new CSystemConfigWidget(facade);
    case FuncCloudAccount:
        return new CMyCloudWidget;
    case FuncRecordPlan:
        return new CRecordPlanWidget(facade, *models->trees());
    case FuncDeviceConfig:
        return new CDeviceConfigWidget(facade, *models->trees());
    case FuncLog:
        return new CLogInfoWidget(facade);
    case FuncAlarmInfo:
        return new CAlarmInfoWidget(*models->alarms());
    case FuncAlarmConfig:
        return new CAlarmConfigWidget;
    case FuncLiveView1:
    case FuncLiveView1 + 1:
    case FuncLiveView1 + 2:
    case FuncLiveView4:
        return new CRealPlayWidget(facade, *models->trees(), *models->model(ModelNo::ViewList), nullptr,
                                   (functionId - FuncLiveView1) * CRealPlayWidget::kWindowsPerPage);
    case FuncTourConfig:
        return new CTourConfigWidget(facade, *models->trees(), *models->model(ModelNo::ViewList));
    case FuncUserManager:
        return new CUserManageWidget;
    case FuncDesktopTip: {
        auto* tip = new CDesktopInfoTipWidget;
        // The tray's first action and the tip's own "Hide" switch the tip; the action is named
        // after what it will do next.
        connect(this, &CFuncWidgetManager::setAlarmTipWidget, tip, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        connect(tip, &CDesktopInfoTipWidget::setActionText, this, &CFuncWidgetManager::onSetActionText);
        // Without a tray nothing could show a hidden tip again, and its menu stays out of reach.
        tip->setHideOffered(m_tray != nullptr);
        return tip;
    }
    case FuncBatchUpgrade:
        return new CBatchUpgradeWidget(facade, *models->deviceList(ModelNo::UpgradeList));
    case FuncMap:
        return new CEMapWidget(facade, *models->trees(), *models->model(ModelNo::MapTree));
    case FuncDecoder:
        return new CDecCofingPanel(facade, *models->trees());
    case FuncBackup:
        return new CBackupWidget(facade);
    default:
        return nullptr;
    }
}

QWidget* CFuncWidgetManager::getWidget(int functionId)
{
    QPointer<QWidget>& window = m_windows[functionId];
    if (!window)
        window = createWindow(functionId);
    if (functionId >= FuncLiveView1 && functionId <= FuncLiveView4 && window)
        m_pageOpen[static_cast<size_t>(functionId - FuncLiveView1)] = true;
    if (functionId == FuncDesktopTip && window) {
        // The alarm list lives in the alarm-information window: it must exist, hidden, while
        // only the tip is shown.
        QPointer<QWidget>& alarms = m_windows[FuncAlarmInfo];
        if (!alarms) {
            alarms = createWindow(FuncAlarmInfo);
            if (alarms)
                alarms->hide();
        }
    }
    if (!window) {
        m_windows.remove(functionId);
        return nullptr;
    }
    window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return window;
}

int CFuncWidgetManager::allocPreviewPage(int request)
{
    if (request != FuncMonitor)
        return -1;
    for (int page = 0; page < kPreviewPages; ++page) {
        if (!m_pageOpen[static_cast<size_t>(page)]) {
            m_pageOpen[static_cast<size_t>(page)] = true;
            return page;
        }
    }
    return -1;
}

void CFuncWidgetManager::setPreviewPageClosed(int functionId)
{
    if (functionId >= FuncLiveView1 && functionId <= FuncLiveView4)
        m_pageOpen[static_cast<size_t>(functionId - FuncLiveView1)] = false;
}

bool CFuncWidgetManager::isPreviewPageOpen(int page) const
{
    return page >= 0 && page < kPreviewPages && m_pageOpen[static_cast<size_t>(page)];
}

void CFuncWidgetManager::setPreviewPageState(int page, bool open)
{
    if (page >= 0 && page < kPreviewPages)
        m_pageOpen[static_cast<size_t>(page)] = open;
}

void CFuncWidgetManager::setSearchThreadFactory(std::function<QThread*(QObject*)> factory)
{
    m_searchFactory = std::move(factory);
}

QThread* CFuncWidgetManager::searchDeviceThread()
{
    if (!m_searchThread && m_searchFactory)
        m_searchThread = m_searchFactory(this);
    return m_searchThread;
}

int CFuncWidgetManager::startSearchDevice(int timeoutMs, int searchType)
{
    QThread* thread = searchDeviceThread();
    if (!thread || thread->isRunning())
        return 1;
    thread->exit(0);
    thread->setProperty("timeoutMs", timeoutMs);
    thread->setProperty("searchType", searchType);
    thread->start(QThread::InheritPriority);
    return 1;
}

int CFuncWidgetManager::addDetachedWindow(QWidget* window)
{
    if (window)
        m_detached.append(window);
    return 1;
}

QList<QWidget*> CFuncWidgetManager::detachedWindows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_detached)
        if (window)
            windows.append(window);
    return windows;
}

void CFuncWidgetManager::setPictureDialog(std::unique_ptr<IPictureDialog> dialog)
{
    m_pictureDialog = std::move(dialog);
}

void CFuncWidgetManager::onPictureCaptured(long device, int channel, int reason, QString path)
{
    // Automatic snapshots are the capture folder's, not the operator's to keep or drop.
    if (CAutoCapture::instance()->takeOwnCapture(path))
        return;
    if (!m_pictureDialog)
        return;
    // A picture that arrives while the dialog shows another waits its turn: a nested run of the
    // same dialog would end at once and delete the new picture unseen.
    m_waitingPictures.append({device, channel, reason, path});
    if (m_showingPicture)
        return;
    m_showingPicture = true;
    while (!m_waitingPictures.isEmpty()) {
        const sPicture picture = m_waitingPictures.takeFirst();
        showPicture(picture.device, picture.channel, picture.reason, picture.path);
    }
    m_showingPicture = false;
}

void CFuncWidgetManager::showPicture(long device, int channel, int reason, const QString& path)
{
    bool keep = true;
    if (m_pictureDialog->setCaptureInfo(device, channel, reason, path) < 0) {
        FancyMessageBox::showMessage(tr("load picture failed"));
        keep = false;
    } else {
        keep = m_pictureDialog->exec() == 1;
    }
    if (!keep && !path.isEmpty())
        QFile::remove(path);
}

void CFuncWidgetManager::onSetActionText(QString text)
{
    m_firstAction->setText(text);
}
