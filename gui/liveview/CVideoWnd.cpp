/*
 * Keeps the tiles of a display in step with a layout model and turns what tiles and panels report
 * into signals for the owner. Model changes come in through connectModel and reach the tiles by
 * index in showTileState and showActiveChange; commands from outside mostly name a tile by its
 * handle. Every tile made is in m_map by handle, and also either in m_tiles, where its position is
 * its model index, or in m_spare, waiting to be placed. initWindows has to come first, since it
 * sets the tile kind and limit and stacks the page that SetShowWndNum fills.
 */
#include "liveview/CVideoWnd.h"

#include "liveview/CColorControlWidget.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CPlayViewWidget.h"
#include "liveview/CRubberBandOverlay.h"
#include "liveview/CTourViewWidget.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWindow.h"
#include "liveview/QSubWidget.h"
#include "ground/CAppSettings.h"
#include "ground/CLogicTexts.h"
#include "ground/CLiveLayoutModel.h"
#include "widgets/ToolWindow.h"

#include <QHash>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

CVideoWnd::CVideoWnd(QWidget* parent) : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
    setObjectName(QStringLiteral("CVideoWnd"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Being a child of this manager marks the model as its own: setLayoutModel deletes the old
    // model only when the parent is this.
    m_layoutModel = new CLiveLayoutModel(kMaxTiles, this);
    connectModel();
}

// Runs once per model. The lambdas have this as their context object, so the disconnect by
// receiver in setLayoutModel and in the destructor removes them together with the slot
// connections.
void CVideoWnd::connectModel()
{
    connect(m_layoutModel, &CLiveLayoutModel::tileChanged, this, &CVideoWnd::showTileState);
    connect(m_layoutModel, &CLiveLayoutModel::activeChanged, this, &CVideoWnd::showActiveChange);
    connect(m_layoutModel, &CLiveLayoutModel::pictureSizeChanged, this, &CVideoWnd::onRealResolutionChanged);
    connect(m_layoutModel, &CLiveLayoutModel::recordingChanged, this,
            [this](int index, bool recording) { setBtnCheck(wndHandleAt(index), Btn_Record, recording ? 1 : 0); });
    // The tile's Audio button was pressed on, but nothing will be heard: it goes off again.
    connect(m_layoutModel, &CLiveLayoutModel::soundRefused, this, [this](int index) {
        setWndSoundOn(wndHandleAt(index), false);
        setBtnCheck(wndHandleAt(index), Btn_Audio, 0);
    });
}

// Compares the model's entry with what the tile showed last, kept in m_shownPlaying and
// m_waitingTiles, so that resets happen only on a transition and a repeated call is harmless to a
// running picture. There are three outcomes: playing, waiting for the camera, or idle with a
// possible refusal text. An index with no tile yet is skipped; SetShowWndNum calls again when the
// tile is placed.
void CVideoWnd::showTileState(int index)
{
    CVideoWidget* tile = tileAt(index);
    if (!tile)
        return;
    const CLiveLayoutModel::Tile entry = m_layoutModel->tile(index);
    const bool playing = entry.state == CLiveLayoutModel::Playing;
    // Both former states are read before the sets are updated below. m_shownPlaying goes by tile
    // and not by index, so a playing tile that removePage moves to another index is not taken for
    // a new start and reset.
    const bool wasPlaying = m_shownPlaying.contains(tile);
    const bool waiting = entry.state == CLiveLayoutModel::Lost || entry.state == CLiveLayoutModel::Reconnecting;
    const bool wasWaiting = m_waitingTiles.contains(index);
    tile->showState();
    if (playing)
        m_shownPlaying.insert(tile);
    else
        m_shownPlaying.remove(tile);
    if (playing) {
        m_waitingTiles.remove(index);
        // Only the change to playing resets the tile and clears its old message; a further change
        // while it plays just sets the title again.
        if (!wasPlaying) {
            tile->slot_resetWnd();
            tile->setWndMessage(Msg_Text, 0, QString());
        }
        // Set after the reset, which clears the title: the operator sees which camera plays here.
        if (m_titleOf) {
            const QString title = m_titleOf(entry.device, entry.channel);
            tile->setTitle(title);
            // Kept with the binding so that the waiting branch can tell whether the title still
            // belongs to the camera now assigned to this index.
            m_playedTitles.insert(index, {m_layoutModel->binding(index), title});
        }
        return;
    }
    // Only a negative refusal is a failed open; zero and above give an empty reason.
    const QString reason = entry.refusal < 0 ? CLogicTexts::openFailureText(entry.refusal) : QString();
    if (wasPlaying) {
        tile->refresh();
        tile->slot_resetWnd();
        tile->setSoundOn(false);
        if (auto* band = tile->renderArea()->videoFrame()->findChild<CRubberBandOverlay*>())
            band->setBand({}, {});
        // The colour panel showed the closed window's values.
        setColorValues(64, 64, 64, 64);
    }
    if (waiting) {
        // The tile's tool bar is hidden while nothing plays, so the camera's name is said in
        // the tile with why it is dark, until it plays again.
        m_waitingTiles.insert(index);
        // The title last played wins while the binding is unchanged; otherwise the title source is
        // asked, and without a source the title stays empty. An index that never played yields an
        // empty text and so falls through to the source as well.
        const ShownTitle played = m_playedTitles.value(index);
        const QString title = played.binding == m_layoutModel->binding(index) && !played.text.isEmpty() ? played.text
            : m_titleOf ? m_titleOf(entry.device, entry.channel)
                        : QString();
        // Lost takes precedence over a refusal reason. With the title "Gate" a lost tile reads
        // "Gate", then "Offline, reconnecting…" on a second line; with a reason R, a reconnecting
        // tile reads "R, reconnecting…" there. Without a title the state stands alone.
        QString state;
        if (entry.state == CLiveLayoutModel::Lost)
            state = tr("Offline, reconnecting…");
        else if (reason.isEmpty())
            state = tr("Reconnecting…");
        else
            state = tr("%1, reconnecting…").arg(reason);
        // Has to follow the reset in the wasPlaying branch, which would clear the title again.
        tile->setTitle(title);
        tile->setWndMessage(Msg_Text, 0, title.isEmpty() ? state : title + QLatin1Char('\n') + state);
        return;
    }
    m_waitingTiles.remove(index);
    if (wasWaiting)
        tile->slot_resetWnd();
    // A refused open says why until something plays in the tile.
    if (wasPlaying || wasWaiting || !reason.isEmpty())
        tile->setWndMessage(Msg_Text, 0, reason);
}

// Either index may be -1 or name a tile not placed yet; tileAt then gives null and that side is
// skipped.
void CVideoWnd::showActiveChange(int previous, int current)
{
    if (CVideoWidget* old = tileAt(previous))
        old->showState();
    if (CVideoWidget* tile = tileAt(current))
        tile->showState();
}

// Titles already on the tiles stay until their next state change or a call to refreshTitles.
void CVideoWnd::setTitleSource(std::function<QString(int, int)> titleOf)
{
    m_titleOf = std::move(titleOf);
}

// Also renews the stored title, so a camera that drops out later is announced under its new name.
// Tiles that are waiting keep the title they show.
void CVideoWnd::refreshTitles()
{
    if (!m_titleOf)
        return;
    for (int index = 0; index < kMaxTiles; ++index) {
        CVideoWidget* tile = tileAt(index);
        const CLiveLayoutModel::Tile entry = m_layoutModel->tile(index);
        if (tile && entry.state == CLiveLayoutModel::Playing) {
            const QString title = m_titleOf(entry.device, entry.channel);
            tile->setTitle(title);
            m_playedTitles.insert(index, {m_layoutModel->binding(index), title});
        }
    }
}

void* CVideoWnd::activeWndHandle() const
{
    return wndHandleAt(m_layoutModel->activeIndex());
}

// The model can hold an active index for which no tile is placed; that counts as no active tile
// here.
int CVideoWnd::activeWndIndex() const
{
    const int index = m_layoutModel->activeIndex();
    return tileAt(index) ? index : -1;
}

CVideoWnd::~CVideoWnd()
{
    // A model of the ground outlives its view, and changes as the view's owner stops its windows
    // on the way out: no change may reach the tiles while they go.
    disconnect(m_layoutModel, nullptr, this, nullptr);
}

// Null and the current model are ignored. A model from outside stays its owner's and must outlive
// this manager, whose destructor still disconnects from it.
void CVideoWnd::setLayoutModel(CLiveLayoutModel* model)
{
    if (!model || model == m_layoutModel)
        return;
    // Disconnected before the delete, so nothing the old model emits on its way out reaches the
    // tiles.
    disconnect(m_layoutModel, nullptr, this, nullptr);
    if (m_layoutModel->parent() == this)
        delete m_layoutModel;
    m_layoutModel = model;
    // Bindings are only comparable within one model, so titles remembered under the old one must
    // not match by chance. m_shownPlaying is kept on purpose: it lets the loop below reset tiles
    // that played in the old model and do not in the new one.
    m_playedTitles.clear();
    connectModel();
    for (int index = 0; index < m_tiles.size(); ++index)
        showTileState(index);
}

// May be called again: the stacked page and the existing tiles stay, and kind and option apply
// only to tiles made afterwards. The limit is clamped to 0 … kMaxTiles, so 100 becomes 64, and
// with 0 no tile is ever placed.
void CVideoWnd::initWindows(int kind, int maxTiles, int option)
{
    m_kind = kind;
    m_maxTiles = qBound(0, maxTiles, kMaxTiles);
    m_option = option;
    if (m_stacked == 0)
        stackPage(m_pages.isEmpty() ? createPage() : m_pages.first());
    if (!m_map.isEmpty())
        SetActiveWnd(m_map.firstKey(), true);
    SetShowWndNum(1);
    // The panels are made and connected once; a second set of connections would deliver each of
    // their signals twice.
    if (m_ptzPanel)
        return;
    // The panels are the manager's children: they serve its tiles and die with it. They are
    // windows of their own, shown over the manager's window as its tool windows, so that a click
    // into a tile does not bury them under the main window.
    m_ptzPanel = new CPtzCtrlPanel(this);
    m_ptzPanel->hide();
    m_colorPanel = new CColorControlWidget(this);
    m_colorPanel->hide();
    connect(m_colorPanel, &CColorControlWidget::colorChanged, this, &CVideoWnd::colorChanged);
    connect(m_colorPanel, &CColorControlWidget::colorDefault, this, &CVideoWnd::colorDefault);
    connect(m_colorPanel, &CColorControlWidget::defaultColor, this, &CVideoWnd::defaultColor);
    connect(m_ptzPanel, &CPtzCtrlPanel::ptzContral, this, &CVideoWnd::ptzContral);
    connect(m_ptzPanel, &CPtzCtrlPanel::cruiseControl, this, &CVideoWnd::cruiseControl);
}

void CVideoWnd::setColorValues(int brightness, int contrast, int saturation, int hue)
{
    if (m_colorPanel)
        m_colorPanel->setColor(brightness, contrast, saturation, hue);
}

// The new page is not in use yet: it waits behind the stacked ones in m_pages until stackPage
// counts it in.
CVideoWindow* CVideoWnd::createPage()
{
    auto* page = new CVideoWindow(this);
    m_pages.append(page);
    page->hide();
    return page;
}

void CVideoWnd::stackPage(CVideoWindow* page)
{
    m_stack->addWidget(page);
    ++m_stacked;
    if (m_stacked > 1) {
        hide();
        show();
    }
}

// Makes a tile of the current kind and leaves it in m_spare; SetShowWndNum places it. For an
// unknown kind it returns null and changes nothing, which ends the caller's loop.
CVideoWidget* CVideoWnd::createWnd()
{
    CVideoWidget* tile = nullptr;
    switch (m_kind) {
    case MonitorTile:
    case MonitorTileAlt: {
        auto* monitor = new CMonitorWidget(this, m_created, m_option);
        connect(monitor, &CMonitorWidget::sig_onPtzClicked, this, &CVideoWnd::sig_onPtzClicked);
        connect(this, &CVideoWnd::showPtzWidget, monitor, &CMonitorWidget::onShowPtzWidget);
        connect(monitor, &CMonitorWidget::sig_onSetRender, this, &CVideoWnd::sig_onSetRender);
        tile = monitor;
        break;
    }
    case PlaybackTile:
        tile = new CPlayViewWidget(this, m_created);
        break;
    case TourTile:
        tile = new CTourViewWidget(this, m_created, 5, 5);
        break;
    default:
        return nullptr;
    }
    connect(tile, &CVideoWidget::sig_ChangeProtortion, this, &CVideoWnd::slot_OnChangeProtortion);
    connect(tile, &CVideoWidget::sig_ChangeFishMode, this, &CVideoWnd::slot_OnChangeFishMode);
    // Settings made before this tile existed are applied here, since their setters reach only the
    // tiles there are at the time, or none.
    tile->setKeepProportion(m_keepProportion);
    if (m_decoderBox) {
        tile->setDropEnabled(true);
        tile->setDropFilter(m_decoderBox);
    }
    m_map.insert(tile->wndHandle(), tile);
    m_spare.append(tile);
    ++m_created;
    return tile;
}

// Grows the page to nNum tiles where it has fewer, then lets it show the first nNum. Shrinking
// removes nothing: going from 9 to 4 leaves nine tiles placed, with their model entries, and going
// back to 9 creates none.
void CVideoWnd::SetShowWndNum(int nNum)
{
    // Counts come from stored views and tours too: only 1 … 64 tiles are ever shown.
    if (nNum < 1 || nNum > kMaxTiles || m_pages.isEmpty())
        return;
    CVideoWindow* page = m_pages.first();
    int need = nNum - page->wndCount();
    if (need > 0) {
        // Over the limit the whole request is dropped and the present split stays, rather than
        // being filled in part.
        if (m_tiles.size() + need > m_maxTiles)
            return;
        // Spare tiles are used up before new ones are made: m_created minus the placed tiles is
        // the number of spares. With 4 placed, 6 created and 9 wanted, need is 5 and toMake is 4 -
        // 6 + 5 = 3, which with the 2 spares makes 5.
        const int toMake = m_tiles.size() - m_created + need;
        for (int i = 0; i < toMake; ++i) {
            if (!createWnd())
                break;
        }
        while (need > 0 && !m_spare.isEmpty()) {
            CVideoWidget* tile = m_spare.takeFirst();
            m_tiles.insert(m_tiles.size(), tile);
            page->addWnd(tile);
            // The model may already hold an entry for this index, which the tile has to show at
            // once. A reused tile that was playing when it became spare is reset here if the entry
            // does not play.
            showTileState(static_cast<int>(m_tiles.size()) - 1);
            --need;
        }
    }
    m_shown = nNum;
    page->SetShowWndNum(nNum);
    page->updateLayout();
    if (m_current == 0)
        m_stack->setCurrentWidget(page);
    // A double-click plays into the active tile: a smaller split that hides it makes the
    // first tile active, so nothing plays where the operator cannot see it.
    if (activeWndIndex() >= nNum) {
        if (CVideoWidget* first = tileAt(0))
            SetActiveWnd(first->wndHandle(), true);
    }
}

// Does nothing for an unknown handle, a spare tile or the tile already active, so no signal is
// repeated. bSend decides only whether the activation is announced; soundWndChanged goes out
// either way.
void CVideoWnd::SetActiveWnd(void* hWnd, bool bSend)
{
    CVideoWidget* tile = m_map.value(hWnd);
    const int index = indexOfWnd(hWnd);
    if (!tile || index < 0 || index == activeWndIndex())
        return;
    // Read before setActive, after which the model names the new tile.
    void* previous = activeWndHandle();
    m_layoutModel->setActive(index);
    if (bSend) {
        emit sig_activeWnd(hWnd);
        emit activeWnd(tile->index());
    }
    emit soundWndChanged(previous, hWnd);
}

// Steps through the shown tiles and wraps around: with 4 shown, index 3 is followed by 0. An
// enlarged page stays on its tile, as the next one would be out of sight. The argument has no
// effect.
void CVideoWnd::ActiveNext(bool)
{
    CVideoWindow* page = this->page(m_current);
    if (page && page->layoutState() == CVideoWindow::Enlarged)
        return;
    CVideoWidget* current = tileAt(activeWndIndex());
    if (!current) {
        if (m_map.isEmpty())
            return;
        current = m_map.first();
    }
    int next = m_tiles.indexOf(current) + 1;
    if (next >= m_shown)
        next = 0;
    if (CVideoWidget* tile = tileAt(next))
        SetActiveWnd(tile->wndHandle(), true);
}

void CVideoWnd::SetActiveWnd(int index)
{
    if (CVideoWidget* tile = tileAt(index))
        SetActiveWnd(tile->wndHandle(), false);
}

// A height of 0 would divide by zero. The cast keeps the fraction: 1920 x 1080 gives about 1.78,
// where integer division would give 1.
void CVideoWnd::onRealResolutionChanged(int index, int width, int height)
{
    if (height == 0)
        return;
    if (CVideoWidget* tile = tileAt(index))
        tile->setNativeRatio(static_cast<double>(width) / height);
}

void CVideoWnd::slot_setActiveWnd(void* hWnd)
{
    SetActiveWnd(hWnd, true);
}

void CVideoWnd::slot_OnRightMouseClick(void* hWnd)
{
    emit sig_OnRightMouseClick(hWnd);
}

void CVideoWnd::slot_OnWndBtnClicked(void* hWnd, Btn_Type_EX btnType)
{
    // The sound is toggled before the signal goes out, so a receiver that asks isWndSoundOn gets
    // the new state. If the model then refuses the sound, the soundRefused handler switches it off
    // again.
    if (btnType == Btn_Audio) {
        if (CVideoWidget* tile = m_map.value(hWnd))
            tile->setSoundOn(!tile->isSoundOn());
    }
    emit wndBtnClicked(hWnd, btnType);
}

// Relays for the active tile without toggling its sound; the handle is null when no tile is
// active.
void CVideoWnd::slot_OnWndBtnClicked(Btn_Type_EX btnType)
{
    emit wndBtnClicked(activeWndHandle(), btnType);
}

void CVideoWnd::slot_dbWndClick(void* hWnd)
{
    if (m_current < 0 || m_current >= m_stacked)
        return;
    // The per-user settings file of the logged-in user, through the one settings store.
    const bool autoStream = CAppSettings::getAutoStream();
    CVideoWindow* page = m_pages[m_current];
    // The mode changes first, so the signal below carries the layout state the double-click led
    // to.
    page->changeShowMode(hWnd);
    if (autoStream)
        emit sig_DoubleClickChangedStreamType(hWnd, page->layoutState());
}

void CVideoWnd::slot_SliderMoved(int value)
{
    emit sig_SliderMoved(activeWndHandle(), value);
}

// Choice 1 follows the picture's ratio and passes no fixed one; 2 and 3 stop following and fix 4:3
// (about 1.33) or 16:9 (about 1.78). Other values above 3 or below 0 leave the tile alone.
void CVideoWnd::slot_OnChangeProtortion(void* hWnd, int choice)
{
    CVideoWidget* tile = m_map.value(hWnd);
    if (!tile)
        return;
    switch (choice) {
    case 0:
        tile->setFollowRatio(false);
        tile->setRatio(0);
        break;
    case 1:
        tile->setFollowRatio(true);
        break;
    case 2:
        tile->setFollowRatio(false);
        tile->setRatio(4.0 / 3.0);
        break;
    case 3:
        tile->setFollowRatio(false);
        tile->setRatio(16.0 / 9.0);
        break;
    default:
        break;
    }
}

void CVideoWnd::onRClickedTab(int) {}

void CVideoWnd::onCloseTab()
{
    if (m_current == 0)
        return;
    removePage(m_current);
    m_current = qBound(0, m_current, m_stacked - 1);
    if (activeWndIndex() + 1 >= m_tiles.size())
        m_layoutModel->setActive(-1);
    if (CVideoWindow* front = page(m_current))
        m_stack->setCurrentWidget(front);
}

void CVideoWnd::slot_ColorBtnClicked()
{
    ToolWindow::present(m_colorPanel);
}

void CVideoWnd::slot_PtzBtnClicked()
{
    ToolWindow::present(m_ptzPanel);
}

void CVideoWnd::slot_OnChangeFishMode(void* hWnd, int index)
{
    emit sig_ChangeFishMode(hWnd, index);
}

void CVideoWnd::moveAnyBar()
{
    if (CVideoWidget* tile = tileAt(activeWndIndex()))
        tile->moveBar();
}

void CVideoWnd::setWndFloating(void* hWnd, bool floating)
{
    if (CVideoWidget* tile = m_map.value(hWnd))
        tile->setSubFloating(floating);
}

// Only tiles created after this call accept drops through the box, so it belongs before
// initWindows, which already makes the first tile.
void CVideoWnd::setDecoderDisplayBox(QObject* box)
{
    m_decoderBox = box;
}

// Applies to all tiles made so far, spare ones included; the stored value serves those createWnd
// makes later.
void CVideoWnd::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    for (CVideoWidget* tile : std::as_const(m_map))
        tile->setKeepProportion(keep);
    m_keepProportion = keep;
}

// The range check the index methods rely on: -1 and indexes past the placed tiles give null, so
// callers can pass an index on unchecked.
CVideoWidget* CVideoWnd::tileAt(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles[index] : nullptr;
}

void* CVideoWnd::wndHandleAt(int index) const
{
    CVideoWidget* tile = tileAt(index);
    return tile ? tile->wndHandle() : nullptr;
}

CVideoWidget* CVideoWnd::wndWidget(void* handle) const
{
    return m_map.value(handle);
}

int CVideoWnd::indexOfWnd(void* handle) const
{
    CVideoWidget* tile = m_map.value(handle);
    return tile ? indexOfTile(tile) : -1;
}

int CVideoWnd::indexOfTile(const CVideoWidget* tile) const
{
    return static_cast<int>(m_tiles.indexOf(const_cast<CVideoWidget*>(tile)));
}

// Counts the tiles the page shows in its split, not those it holds, which may be more.
int CVideoWnd::pageWndCount(int index) const
{
    CVideoWindow* p = page(index);
    return p ? p->showCount() : 0;
}

// Like the other methods that take a handle, this looks it up in m_map, so it reaches spare tiles
// too, and an unknown handle does nothing.
void CVideoWnd::refreshWnd(void* handle)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->refresh();
}
void CVideoWnd::resetWnd(void* handle)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->slot_resetWnd();
}
void CVideoWnd::setWndTitle(void* handle, const QString& text)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setTitle(text);
}
void CVideoWnd::setWndMessage(void* handle, const QString& text)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setWndMessage(Msg_Text, 0, text);
}
void CVideoWnd::setWndSpeed(void* handle, int value)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setWndMessage(Msg_Speed, value, QString());
}
void CVideoWnd::setWndPosition(void* handle, int value)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setWndMessage(Msg_Position, value, QString());
}
// Only the record and audio buttons can be set from outside; other types are ignored.
void CVideoWnd::setBtnCheck(void* handle, int type, int state)
{
    if (!handle || (type != Btn_Record && type != Btn_Audio))
        return;
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setBtnCheck(static_cast<Btn_Type_EX>(type), state != 0);
}
void CVideoWnd::setWndSoundOn(void* handle, bool on)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setSoundOn(on);
}
bool CVideoWnd::isWndSoundOn(void* handle) const
{
    CVideoWidget* tile = m_map.value(handle);
    return tile && tile->isSoundOn();
}
void CVideoWnd::setWndMouseMode(void* handle, int mode)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setMouseMode(mode);
}
void CVideoWnd::setWndRatio(void* handle, double ratio)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setRatio(ratio);
}
void CVideoWnd::setWndFollowRatio(void* handle, bool follow)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->setFollowRatio(follow);
}
// The methods that take an index reach placed tiles only; a spare tile has no index.
void CVideoWnd::setWndRatioAt(int index, double ratio)
{
    if (CVideoWidget* tile = tileAt(index))
        tile->setRatio(ratio);
}
void CVideoWnd::setWndNativeRatioAt(int index, double ratio)
{
    if (CVideoWidget* tile = tileAt(index))
        tile->setNativeRatio(ratio);
}
void CVideoWnd::refreshWndAt(int index)
{
    if (CVideoWidget* tile = tileAt(index))
        tile->refresh();
}
void CVideoWnd::showFishEyeMode(void* handle, bool visible, int mountMode)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->showFishEyeMode(visible, mountMode);
}
bool CVideoWnd::isWndFloating(void* handle) const
{
    CVideoWidget* tile = m_map.value(handle);
    return tile && tile->isFloating();
}
// For an unknown handle the result is a null rectangle and globalTopLeft is not written.
QRect CVideoWnd::wndFrameGeometry(void* handle, QPoint* globalTopLeft) const
{
    CVideoWidget* tile = m_map.value(handle);
    return tile ? tile->frameGeometry(globalTopLeft) : QRect();
}
void CVideoWnd::coverWnd(void* handle, const QString& text)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->cover(text);
}
void CVideoWnd::uncoverWnd(void* handle)
{
    if (CVideoWidget* tile = m_map.value(handle))
        tile->uncover();
}

// Tiles hidden by a smaller split keep their entries, so the search is bounded by the number
// shown: with 9 tiles placed and a split of 4, a channel in tile 6 does not count.
bool CVideoWnd::isChannelShown(int device, int channel) const
{
    CVideoWindow* current = page(m_current);
    if (!current)
        return false;
    const int shown = qMin(current->showCount(), static_cast<int>(m_tiles.size()));
    return m_layoutModel->indexOf(device, channel, shown) >= 0;
}

// Pass pageCount(), which keeps the stacked pages at the front of m_pages: with one page stacked,
// addPage(1) returns 1 and addPage(0) returns -1. A page removed earlier is reused before a new
// one is made.
int CVideoWnd::addPage(int n)
{
    if (n < m_stacked)
        return -1;
    stackPage(n < m_pages.size() ? m_pages[n] : createPage());
    return m_stacked - 1;
}

// Takes a page out of the stack without deleting it: the page moves to the end of m_pages and its
// tiles to m_spare, both for reuse. wndClosed is emitted for each tile taken, while the model
// still holds the old entries.
void CVideoWnd::removePage(int index)
{
    CVideoWindow* removed = page(index);
    if (!removed || index >= m_stacked)
        return;
    m_stack->removeWidget(removed);
    m_pages.removeAt(index);
    m_pages.append(removed);
    // The layout is by tile index: what the remaining tiles show, and the active one, move
    // with them.
    CVideoWidget* active = tileAt(activeWndIndex());
    // Saved by tile before any index shifts, because the model knows indexes only.
    QHash<CVideoWidget*, CLiveLayoutModel::Tile> shown;
    for (int i = 0; i < m_tiles.size(); ++i)
        shown.insert(m_tiles[i], m_layoutModel->tile(i));
    while (removed->wndCount() > 0) {
        CVideoWidget* tile = nullptr;
        removed->takeWnds(1, &tile);
        m_tiles.removeAll(tile);
        m_spare.append(tile);
        emit wndClosed(tile->wndHandle());
        tile->hide();
    }
    // Writes the entries back at the new positions and empties the rest. If tiles 1 and 2 of four
    // leave, the entry of tile 3 moves to index 1 and indexes 2 and up are cleared.
    for (int i = 0; i < m_layoutModel->tileCount(); ++i)
        m_layoutModel->setTile(i, i < m_tiles.size() ? shown.value(m_tiles[i]) : CLiveLayoutModel::Tile());
    // If the active tile left with the page, or there was none, indexOf gives -1 and no tile is
    // active.
    m_layoutModel->setActive(static_cast<int>(m_tiles.indexOf(active)));
    removed->hide();
    --m_stacked;
}

// QWidget's own handler would ignore the event and so pass it to the parent; this empty one leaves
// it accepted, and the key press ends here. The release handler below does the same.
void CVideoWnd::keyPressEvent(QKeyEvent*) {}
void CVideoWnd::keyReleaseEvent(QKeyEvent*) {}
