#include "liveview/CDisplayWidget.h"

#include "liveview/CRubberBandOverlay.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/DigitalZoom.h"
#include "liveview/QSubWidget.h"
#include "ground/AppRights.h"
#include "ground/CGlobalData.h"
#include "ground/CLogicTexts.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/IDisplayLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringList>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDisplay, "orvane.liveview.display")

namespace {

constexpr int kNeutralColour = 64;
constexpr int kRecordSettingsFunction = 8;
// Tiles that start playing in one turn of the event loop. Each shows its tool bar and is
// painted anew (about a millisecond); the 64 windows of an "open all" shown at once held the
// GUI thread for a tenth of a second and more.
constexpr int kOpenedTilesPerTurn = 8;

} // namespace

CDisplayWidget::CDisplayWidget(IDisplayLogic* logic, const CDeviceTrees& devices, QWidget* parent, int kind,
                               int baseWindow, int count)
    : QWidget(parent), m_logic(logic), m_base(baseWindow), m_kind(kind), m_devices(devices)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_videoWnd = new CVideoWnd(this);
    layout->addWidget(m_videoWnd);

    m_videoWnd->initWindows(kind, CVideoWnd::kMaxTiles, 6);
    // A live page's tiles view the page's model in the ground, which the facade writes from
    // the library's reports about the page's windows: they reach this page and no other.
    if (kind == LiveTiles) {
        m_videoWnd->setLayoutModel(CGlobalData::instance()->liveLayout(m_base / CVideoWnd::kMaxTiles));
        m_videoWnd->setTitleSource([this](int device, int channel) {
            watchTreeNames();
            return tileTitle(device, channel);
        });
    }
    m_videoWnd->installEventFilter(this);
    count = qBound(1, count, CVideoWnd::kMaxTiles);
    m_videoWnd->SetShowWndNum(count);
    m_videoWnd->SetActiveWnd(0);
    m_videoWnd->setKeepProportion(true);
    m_videoWnd->setColorValues(kNeutralColour, kNeutralColour, kNeutralColour, kNeutralColour);
    createPlayWindows(0, count, true);

    m_openedTimer.setInterval(0);
    connect(&m_openedTimer, &QTimer::timeout, this, &CDisplayWidget::showOpenedBatch);
    connect(this, &CDisplayWidget::changeWindowMode, this, &CDisplayWidget::setWindowMode);
    connect(m_videoWnd, &CVideoWnd::activeWnd, this, &CDisplayWidget::activeWnd);
    connect(m_videoWnd, &CVideoWnd::ptzContral, this, &CDisplayWidget::ptzControl);
    connect(m_videoWnd, &CVideoWnd::cruiseControl, this, &CDisplayWidget::cruiseControl);
    connect(this, &CDisplayWidget::showPtzWidget, m_videoWnd, &CVideoWnd::showPtzWidget);
    connect(m_videoWnd, &CVideoWnd::activeWnd, this, &CDisplayWidget::onActiveWnd);
    connect(m_videoWnd, &CVideoWnd::wndBtnClicked, this, &CDisplayWidget::onVideoOpration);
    connect(m_videoWnd, &CVideoWnd::colorChanged, this, &CDisplayWidget::onColorChanged);
    connect(m_videoWnd, &CVideoWnd::soundWndChanged, this, &CDisplayWidget::onSoundWndChanged);
    connect(m_videoWnd, &CVideoWnd::sig_OnRightMouseClick, this, &CDisplayWidget::onMouseRightClicked);
    connect(m_videoWnd, &CVideoWnd::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
    connect(m_videoWnd, &CVideoWnd::sig_SelectRegion, this, &CDisplayWidget::slot_SelectRegion);
    connect(m_videoWnd, &CVideoWnd::sig_onPtzClicked, this, &CDisplayWidget::slot_PtzClicked);
    connect(m_videoWnd, &CVideoWnd::sig_onSetRender, this, &CDisplayWidget::onSetRender);
    connect(m_videoWnd, &CVideoWnd::sig_ChangeFishMode, this, &CDisplayWidget::OnChangeFishMode);
    connect(m_videoWnd, &CVideoWnd::sig_DoubleClickChangedStreamType, this,
            &CDisplayWidget::onDoubleClickChangedStreamType);
}

void CDisplayWidget::showPlaying(int index, int device, int channel)
{
    m_videoWnd->layoutModel()->opened(index, device, channel);
}

void CDisplayWidget::watchTreeNames()
{
    if (m_retitleTimer.isSingleShot())
        return;
    // One pass over the tiles however many rows change at once (a device's channel names
    // arrive together, status changes of many devices too).
    m_retitleTimer.setSingleShot(true);
    m_retitleTimer.setInterval(0);
    connect(&m_retitleTimer, &QTimer::timeout, m_videoWnd, &CVideoWnd::refreshTitles);
    if (QStandardItemModel* tree = m_devices.tree(ModelNo::DeviceTree))
        connect(tree, &QStandardItemModel::itemChanged, &m_retitleTimer, qOverload<>(&QTimer::start));
}

QString CDisplayWidget::tileTitle(int device, int channel) const
{
    const QString name = m_logic->deviceName(device);
    const QStandardItem* item = m_devices.findChannelItem(ModelNo::DeviceTree, device, channel, NodeKind::Channel);
    // A camera's single channel is its device row: its number says nothing.
    if (!item || item->data(ItemRole::Kind).toInt() != NodeKind::Channel)
        return name;
    return name.isEmpty() ? item->text() : QStringLiteral("%1 - %2").arg(name, item->text());
}

void CDisplayWidget::createPlayWindows(int from, int to, bool withRecordState)
{
    // Playback windows are bound as such (kind 1), live ones as kind 0.
    const int playKind = m_kind == PlaybackTiles ? 1 : 0;
    for (int index = from; index < to; ++index) {
        const int window = m_base + index;
        void* handle = m_videoWnd->wndHandleAt(index);
        m_logic->createPlayWindow(window, reinterpret_cast<uintptr_t>(handle), playKind);
        int device = 0;
        int channel = 0;
        if (m_logic->getWndChannelInfo(window, &device, &channel) <= 0) {
            // The model outlives the pages: what an earlier view of it left playing has gone.
            if (m_videoWnd->layoutModel()->tile(index).state == CLiveLayoutModel::Playing)
                m_videoWnd->layoutModel()->closed(index);
            continue;
        }
        showPlaying(index, device, channel);
        if (withRecordState)
            m_videoWnd->setBtnCheck(handle, Btn_Record, m_logic->isRecording(window));
    }
    m_createdWnds = qMax(m_createdWnds, to);
}

int CDisplayWidget::windowOf(void* hWnd) const
{
    const int index = m_videoWnd->indexOfWnd(hWnd);
    return index < 0 ? -1 : m_base + index;
}

bool CDisplayWidget::askStopHiddenRecording(QWidget* parent, const QList<int>& windows)
{
    const QString numbers = CLogicTexts::windowNumbers(windows);
    QString question;
    if (windows.size() == 1)
        question = tr("The camera records in window %1, hidden by the split. Stop it?").arg(windows.first() + 1);
    else if (!numbers.isEmpty())
        question = tr("Windows %1 record, hidden by the split. Stop them?").arg(numbers);
    else
        question = tr("%n windows record, hidden by the split. Stop them?", nullptr, int(windows.size()));
    return CMessageBox::question(parent, tr("Prompt"), question, tr("Yes"), tr("No")) == 0;
}

QWidget* CDisplayWidget::parentForQuestions() const
{
    QWidget* active = QApplication::activeWindow();
    return active ? active : window();
}

int CDisplayWidget::wndBinding(int index) const
{
    return m_videoWnd->layoutModel()->binding(index);
}

void CDisplayWidget::activateNextWnd()
{
    m_videoWnd->ActiveNext(false);
}

bool CDisplayWidget::isChannelShown(long device, int channel) const
{
    return m_videoWnd->isChannelShown(static_cast<int>(device), channel);
}

bool CDisplayWidget::isActiveWndPlaying() const
{
    const int index = m_videoWnd->activeWndIndex();
    return index >= 0 && m_videoWnd->layoutModel()->isPlaying(index);
}

void CDisplayWidget::showFishEyeMode(int window, bool visible, int mountMode)
{
    m_videoWnd->showFishEyeMode(m_videoWnd->wndHandleAt(window - m_base), visible, mountMode);
}

CRubberBandOverlay* CDisplayWidget::rubberBand(void* hWnd) const
{
    const CVideoWidget* tile = m_videoWnd->wndWidget(hWnd);
    return tile ? tile->renderArea()->videoFrame()->findChild<CRubberBandOverlay*>() : nullptr;
}

void CDisplayWidget::setWindowMode(int count)
{
    // Counts come from stored views and tours too: only 1 … 64 touch the library's windows.
    if (count < 1 || count > CVideoWnd::kMaxTiles)
        return;
    m_logic->setPlayRenderStatus(m_base, m_base + count, 1);
    m_logic->setPlayRenderStatus(m_base + count, m_base + CVideoWnd::kMaxTiles, 0);
    // A window that records plays on where the split hides it (and comes back so after a
    // restart): it needs its tile and its play window as much as a shown one.
    const int held = m_kind == LiveTiles ? CGlobalData::instance()->windowsHeld(m_base / CVideoWnd::kMaxTiles) : 0;
    const int needed = qMax(count, held);
    if (needed > count && needed > m_createdWnds)
        m_videoWnd->SetShowWndNum(needed);
    m_videoWnd->SetShowWndNum(count);
    if (needed > m_createdWnds)
        createPlayWindows(m_createdWnds, needed, false);
}

int CDisplayWidget::getWindowMode() const
{
    return m_videoWnd->pageWndCount(0);
}

void CDisplayWidget::onOpenVideo(int index, long param)
{
    // Windows of other display areas have no tile here.
    if (!m_videoWnd->wndHandleAt(index - m_base))
        return;
    const int binding = static_cast<int>(param);
    showPlaying(index - m_base, TileBinding::device(binding), TileBinding::channel(binding));
}

void CDisplayWidget::onVideoOpened(int index, long param)
{
    if (!m_videoWnd->wndHandleAt(index - m_base))
        return;
    // A later report for the same window replaces one not shown yet.
    m_opened.insert(index - m_base, static_cast<int>(param));
    if (!m_openedTimer.isActive())
        m_openedTimer.start();
}

void CDisplayWidget::showOpenedBatch()
{
    for (int shown = 0; shown < kOpenedTilesPerTurn && !m_opened.isEmpty(); ++shown) {
        const auto first = m_opened.constBegin();
        const int index = first.key();
        const int binding = first.value();
        m_opened.erase(first);
        showPlaying(index, TileBinding::device(binding), TileBinding::channel(binding));
    }
    if (m_opened.isEmpty())
        m_openedTimer.stop();
}

void CDisplayWidget::onCloseVideo(int window)
{
    void* handle = m_videoWnd->wndHandleAt(window - m_base);
    if (!handle)
        return;
    // An open reported before the close and not shown yet is over.
    m_opened.remove(window - m_base);
    // The tile resets itself, and this area's colour panel, as its entry closes.
    m_videoWnd->layoutModel()->closed(window - m_base);
}

void CDisplayWidget::onSoundRefused(int window, int result)
{
    if (m_videoWnd->wndHandleAt(window - m_base))
        m_videoWnd->layoutModel()->noteSoundRefused(window - m_base, result);
}

void CDisplayWidget::onVideoOpration(void* hWnd, Btn_Type_EX operation)
{
    const int window = windowOf(hWnd);
    if (window < 0)
        return;
    switch (operation) {
    case Btn_Stop:
        emit stopVideo(window);
        break;
    case Btn_Record:
        onRecordButton(hWnd, window);
        break;
    case Btn_Capture:
        m_logic->captureByWnd(window, 0, QString());
        break;
    case Btn_Audio:
        m_logic->switchSound(window);
        break;
    default:
        break;
    }
}

void CDisplayWidget::onRecordButton(void* hWnd, int window)
{
    if (m_logic->isManualRecording(window)) {
        m_logic->stopRecord(window);
        // The click of a tile that was not the active one made it active first, and that set
        // its button from the recording that still ran; no report of the stop turns it off.
        m_videoWnd->setBtnCheck(hWnd, Btn_Record, 0);
        return;
    }
    if (m_logic->isRecording(window)) {
        // What records here is the window's plan: stopping it means disabling the plan, which
        // ends a recording meant to run around the clock, so the operator says so first.
        if (m_logic->recordsByPlan(window)) {
            const int answer = CMessageBox::question(
                parentForQuestions(), tr("Prompt"),
                tr("Window %1 records by its record plan. Stop and disable the plan?").arg(window + 1), tr("Yes"),
                tr("No"));
            if (answer == 0 && m_logic->disableRecordPlan(window) != 1)
                FancyMessageBox::showMessage(
                    tr("The record plan of window %1 is disabled until the program ends: the change could not be saved.")
                        .arg(window + 1));
        }
        // The button turns as the plan check stops the recording.
        m_videoWnd->setBtnCheck(hWnd, Btn_Record, m_logic->isRecording(window));
        return;
    }
    Pelk_RecordSettings settings;
    m_logic->getRecordSettings(&settings);
    if (settings.Disks.empty()) {
        // Without a disk there is nowhere to record: the question offers the record settings,
        // and recording stays off whatever the answer.
        const int answer = CMessageBox::question(parentForQuestions(), tr("Prompt"),
                                                 tr("No disk has been set yet, go to set?"), tr("Yes"), tr("No"));
        m_videoWnd->setBtnCheck(hWnd, Btn_Record, 0);
        if (answer == 0)
            emit gotoFunctionWidget(kRecordSettingsFunction);
        return;
    }
    const int result = m_logic->startRecord(window);
    if (result < 0) {
        // Refused: the button goes back to what the window does.
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        m_videoWnd->setBtnCheck(hWnd, Btn_Record, m_logic->isRecording(window));
    }
}

void CDisplayWidget::onColorChanged(int nBrightness, int nContrast, int nSaturation, int nHue)
{
    const int index = m_videoWnd->activeWndIndex();
    if (index < 0)
        return;
    Pelk_ColorInfo colour;
    colour.brightness = nBrightness;
    colour.contrast = nContrast;
    colour.saturation = nSaturation;
    colour.hue = nHue;
    m_logic->setColorInfo(m_base + index, &colour);
}

void CDisplayWidget::onActiveWnd(int index)
{
    Pelk_ColorInfo colour; // 64 each until the window reports its own
    m_logic->getColorInfo(m_base + index, &colour);
    m_videoWnd->setColorValues(colour.brightness, colour.contrast, colour.saturation, colour.hue);
    m_videoWnd->setBtnCheck(m_videoWnd->wndHandleAt(index), Btn_Record, m_logic->isRecording(m_base + index));
    m_videoWnd->SetActiveWnd(index);
}

void CDisplayWidget::onSoundWndChanged(void* oldWnd, void* newWnd)
{
    if (m_videoWnd->isWndSoundOn(oldWnd))
        m_logic->closeSound(m_base + m_videoWnd->indexOfWnd(oldWnd));
    if (m_videoWnd->isWndSoundOn(newWnd))
        m_logic->openSound(m_base + m_videoWnd->indexOfWnd(newWnd));
}

void CDisplayWidget::onSetRender(int window, bool on)
{
    m_logic->setPlayRenderStatus(window, -1, on);
}

void CDisplayWidget::slot_PtzClicked()
{
    if (m_logic->getUserPower(AppRights::Ptz))
        emit showPtzWidget(true);
    else
        FancyMessageBox::showMessage(CLogicTexts::noPowerText());
}

void CDisplayWidget::OnChangeFishMode(void* hWnd, int mode)
{
    const int window = windowOf(hWnd);
    if (window >= 0)
        emit changeFishMode(window, mode);
}

void CDisplayWidget::onDoubleClickChangedStreamType(void* hWnd, int state)
{
    const int window = windowOf(hWnd);
    if (window < 0)
        return;
    int device = 0;
    int channel = 0;
    if (m_logic->getWndChannelInfo(window, &device, &channel) <= 0)
        return; // an idle tile has no stream to switch
    qCDebug(lcDisplay) << "stream switch of window" << window << "device" << device << "channel" << channel;
    // An enlarged tile gets the main stream, the grid the sub stream.
    emit changeStream(device, channel, state == 2 ? 0 : 1, 1);
}

void CDisplayWidget::onMouseRightClicked(void* hWnd)
{
    CVideoWidget* tile = m_videoWnd->wndWidget(hWnd);
    if (!tile)
        return;
    QMenu menu(this);
    const int index = m_videoWnd->indexOfWnd(hWnd);
    const CLiveLayoutModel::Tile entry = m_videoWnd->layoutModel()->tile(index);
    if (m_kind == LiveTiles && (entry.asked || entry.state != CLiveLayoutModel::Idle)) {
        // A tile that holds a camera names it and closes like its tool bar's Close: a lost or
        // reconnecting tile shows no tool bar, and this is where the operator reaches it.
        const QString name = tile->title();
        if (!name.isEmpty()) {
            QAction* camera = menu.addAction(name);
            camera->setData(MenuCamera);
            camera->setEnabled(false);
        }
        QAction* close = menu.addAction(tr("Close"));
        close->setData(MenuClose);
        close->setProperty("window", m_base + index);
    }
    if (m_kind == LiveTiles)
        menu.addAction(tr("Close All Video"))->setData(MenuCloseAll);
    if (entry.state == CLiveLayoutModel::Playing) {
        QAction* zoom = menu.addAction(tr("Digital Zoom"));
        zoom->setData(MenuDigitalZoom);
        zoom->setCheckable(true);
        zoom->setChecked(tile->isZoomMode());
        if (m_base == kPlaybackBase) {
            QAction* audio = menu.addAction(tr("Audio"));
            audio->setData(MenuAudio);
            audio->setCheckable(true);
            audio->setChecked(tile->isSoundOn());
        }
    }
    if (menu.isEmpty())
        return;
    connect(&menu, &QMenu::triggered, this, &CDisplayWidget::onMenuTriggered);
    emit menuAboutToShow(&menu);
    menu.exec(QCursor::pos());
}

void CDisplayWidget::onMenuTriggered(QAction* pAction)
{
    if (!pAction)
        return;
    void* active = m_videoWnd->activeWndHandle();
    const int activeWindow = m_base + m_videoWnd->activeWndIndex();
    switch (pAction->data().toInt()) {
    case MenuClose:
        emit stopVideo(pAction->property("window").toInt());
        break;
    case MenuCloseAll: {
        // What the split hides and records is not stopped unasked: the operator does not see
        // it close, and its recording is what it was opened for.
        const CLiveLayoutModel* layout = m_videoWnd->layoutModel();
        QList<int> hiddenRecording;
        for (CVideoWidget* tile : m_videoWnd->wndMap()) {
            const int index = tile->index();
            const CLiveLayoutModel::Tile entry = layout->tile(index);
            const int window = m_base + index;
            if (index >= getWindowMode() && (entry.asked || entry.state != CLiveLayoutModel::Idle)
                && (m_logic->isRecording(window) || m_logic->recordsByPlan(window)))
                hiddenRecording << window;
        }
        const bool stopHidden =
            hiddenRecording.isEmpty() || askStopHiddenRecording(parentForQuestions(), hiddenRecording);
        for (CVideoWidget* tile : m_videoWnd->wndMap()) {
            const int window = m_base + tile->index();
            if (stopHidden || !hiddenRecording.contains(window))
                m_logic->stopPreviewByWnd(window);
        }
        break;
    }
    case MenuDigitalZoom: {
        const bool on = pAction->isChecked();
        m_videoWnd->setWndMouseMode(active, on ? 2 : 0);
        if (on)
            break;
        const int origin[2] = {0, 0};
        m_logic->displayRegion(activeWindow, origin, origin, 0, 0, false);
        if (CVideoWidget* tile = m_videoWnd->wndWidget(active))
            tile->setZoomRect(0, 0, -1, -1);
        break;
    }
    case MenuAudio: {
        const bool on = pAction->isChecked();
        m_videoWnd->setWndSoundOn(active, on);
        if (on)
            m_logic->openSound(activeWindow);
        else
            m_logic->closeSound(activeWindow);
        break;
    }
    default:
        break;
    }
}

void CDisplayWidget::slot_RectanglePoint(void* hWnd, QPoint start, QPoint current)
{
    CVideoWidget* tile = m_videoWnd->wndWidget(hWnd);
    if (!tile)
        return;
    CRubberBandOverlay* band = rubberBand(hWnd);
    if (!band)
        band = new CRubberBandOverlay(tile->renderArea()->videoFrame());
    band->setBand(start, current);
}

void CDisplayWidget::slot_SelectRegion(void* hWnd, QPoint start, QPoint end, int nWidth, int nHeight)
{
    CVideoWidget* tile = m_videoWnd->wndWidget(hWnd);
    const int window = windowOf(hWnd);
    if (!tile || window < 0)
        return;
    const QWidget* surface = tile->renderArea()->videoFrame();
    ZoomRegion current;
    tile->zoomRect(&current.left, &current.top, &current.right, &current.bottom);
    const ZoomRegion next = DigitalZoom::select(current, start, end, surface->width(), surface->height());
    const int topLeft[2] = {next.left, next.top};
    const int bottomRight[2] = {next.right, next.bottom};
    if (m_logic->displayRegion(window, topLeft, bottomRight, nWidth, nHeight, true) >= 0)
        tile->setZoomRect(next.left, next.top, next.right, next.bottom);
}

void CDisplayWidget::onShowFullScreen(bool bMaximumed)
{
    if (bMaximumed) {
        m_videoWnd->setWindowFlags(Qt::Window);
        m_videoWnd->showFullScreen();
        m_videoWnd->raise();
        // Over the full-screen grid, not over the page it leaves, which it covers: the page is
        // still the active window until the window manager has mapped the grid.
        FancyMessageBox::showMessageOver(m_videoWnd, tr("Press the key 'ESC' to exit the full screen"));
        return;
    }
    m_videoWnd->setWindowFlags(Qt::Widget);
    m_videoWnd->show();
}

bool CDisplayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_videoWnd && event->type() == QEvent::KeyPress && m_videoWnd->isFullScreen()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        onShowFullScreen(false);
        emit setWndModeNum();
    }
    return QWidget::eventFilter(watched, event);
}
