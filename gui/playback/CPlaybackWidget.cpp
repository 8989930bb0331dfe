/*
 * Puts the recording search, the playback windows and their controls into one widget and routes
 * the signals between them. The search panes have one signal that stops windows and clears both
 * record views, and another that sends a query to the logic. Records chosen in a view or opened
 * from disk go through playFiles, which starts them in a window. Window numbers are absolute and
 * begin at m_firstWindow, while rows and indexes begin at 0, so calls convert between the two.
 * m_currentWindow and m_shownView are shared state: they decide what the control bar acts on.
 */
#include "playback/CPlaybackWidget.h"

#include "liveview/CDisplayWidget.h"
#include "liveview/VideoTileTypes.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackSearchLocal.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "widgets/DesktopSeams.h"
#include "playback/PlaybackCommon.h"
#include "ground/CLogicSignals.h"
#include "ground/IPlaybackLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "ground/VendorProtocol.h"
#include "widgets/FancyMessageBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Seek positions run from 0 to this value, whatever the length of the recording. The slider's
// range and the clamps on reported and clicked positions share it, so they have to change
// together.
constexpr int kMaxPosition = 1000;
// Paths from this many characters are refused; the record's name field holds 111 bytes.
constexpr int kMaxPathChars = 109;
// Sent to both speed slots of the bar when the play button pauses or resumes a window.
constexpr int kNormalSpeed = 1024;
// The kind the library reports for a playback window.
constexpr int kPlaybackKind = 3;
// The status of a window whose playback runs (neither paused nor stepping frames).
constexpr int kPlayingStatus = 1;

// Builds a checkable button whose icon follows its state: the Off file shows while it is
// unchecked, the On file while it is checked, so no slot has to swap icons. The parent owns the
// button. The shared object name lets one style sheet rule match both toggles.
QToolButton* makeToggle(QWidget* parent, const char* unchecked, const char* checked, QSize iconSize)
{
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(QStringLiteral("ToggleButton"));
    toggle->setCheckable(true);
    toggle->setToolTip(QObject::tr("Toggle"));
    toggle->setIconSize(iconSize);
    QIcon icon;
    icon.addFile(getSkinPath() + QLatin1String(unchecked), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(getSkinPath() + QLatin1String(checked), QSize(), QIcon::Normal, QIcon::On);
    toggle->setIcon(icon);
    return toggle;
}

} // namespace

// Creates the widgets first and connects them afterwards, since each connection needs both ends to
// exist. Column 0 of the grid stacks the display, slider, bar, record toggle and the two views;
// column 1 holds the toggle for the search tabs and column 2 the tabs. With a null logic the
// connections to its notifier are left out.
CPlaybackWidget::CPlaybackWidget(IPlaybackLogic* logic, const CDeviceTrees& devices, QWidget* parent, int firstWindow)
    : CDropWidget(parent), m_logic(logic), m_currentWindow(firstWindow), m_firstWindow(firstWindow)
{
    setAcceptDrops(true);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);

    // The display gets the same first window as the record views. The index it reports in
    // activeWnd counts from 0 and onActiveWnd adds the first window back: with 256 as the first
    // window, index 2 is window 258.
    m_display = new CDisplayWidget(logic, devices, this, CDisplayWidget::PlaybackTiles, firstWindow, kWindows);
    m_display->setWindowMode(4);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_display, 0, 0);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kMaxPosition);
    m_slider->installEventFilter(this);
    layout->addWidget(m_slider, 1, 0);

    m_toolBar = new CPlaybackToolBtnPanel(this);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->setFixedHeight(52);
    layout->addWidget(m_toolBar, 2, 0);

    QToolButton* tabsToggle =
        makeToggle(this, "/icons/PanelRightArrow.png", "/icons/PanelLeftArrow.png", QSize(9, 192));
    tabsToggle->setFixedWidth(9);
    tabsToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(tabsToggle, 0, 1, 4, 1);

    m_recordToggle = makeToggle(this, "/icons/PanelUpArrow.png", "/icons/PanelDownArrow.png", QSize(192, 9));
    m_recordToggle->setFixedHeight(9);
    m_recordToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_recordToggle, 3, 0);

    m_fileList = new CPlaybackRecordList(logic, devices, firstWindow, this);
    m_timeView = new CPlaybackRecordTime(logic, firstWindow, this);
    // The casts are needed because a braced list in a range-for must have one element type, and
    // the two views are different classes.
    for (CPlaybackRecordBase* view :
         {static_cast<CPlaybackRecordBase*>(m_fileList), static_cast<CPlaybackRecordBase*>(m_timeView)}) {
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view->setFixedHeight(100);
        view->hide();
    }
    layout->addWidget(m_fileList, 4, 0);
    layout->addWidget(m_timeView, 5, 0);
    // m_shownView is the view selected for use, which need not be visible: both views start
    // hidden, matching the unchecked record toggle, and the bar's buttons still go through this
    // one.
    m_shownView = m_fileList;

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabSearchRecord"));
    m_tabs->setFixedWidth(210);
    m_tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_localPane = new CPlaybackSearchLocal(devices, this);
    m_devicePane = new CPlaybackSearchDevice(devices, this);
    m_tabs->addTab(m_localPane, tr("Local"));
    m_tabs->addTab(m_devicePane, tr("Device"));
    layout->addWidget(m_tabs, 0, 2, 6, 1);

    CLogicSignals* facade = logic ? logic->notifier() : nullptr;
    // The two toggles work in opposite senses: checked hides the search tabs, but checked shows
    // the record view.
    connect(tabsToggle, &QToolButton::toggled, m_tabs, &QWidget::setHidden);
    connect(m_recordToggle, &QToolButton::toggled, this, &CPlaybackWidget::onToggleRecordPannel);
    // Direct connections run in the order they are made, so m_currentWindow is already the new
    // window when the time view is told to change its row.
    connect(m_display, &CDisplayWidget::activeWnd, this, &CPlaybackWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::activeWnd, m_timeView, &CPlaybackRecordTime::onChangeCurrentItem);
    // These two are the end of a chain: a pane's preSearchRecord runs
    // onSearchRecord_CloseAllPlayBack, which stops the windows and then emits this widget's own
    // preSearchRecord to clear both views. Connecting a pane straight to the views would lose that
    // order.
    connect(this, &CPlaybackWidget::preSearchRecord, m_fileList, &CPlaybackRecordList::onClearRecordList);
    connect(this, &CPlaybackWidget::preSearchRecord, m_timeView, &CPlaybackRecordTime::onClearRecordList);
    // Opens the record panel in two steps: the notice checks the toggle, and the toggle's own
    // signal then shows the selected view. The button and the panel therefore stay in step, and a
    // notice that repeats the current state does nothing.
    connect(m_localPane, &CPlaybackSearchLocal::noticeHasSelectedChannels, m_recordToggle, &QToolButton::setChecked);
    connect(m_localPane, &CPlaybackSearchLocal::preSearchRecord, this,
            &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(m_devicePane, &CPlaybackSearchDevice::preSearchRecord, this,
            &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(m_devicePane, &CPlaybackSearchDevice::isDownloading, m_fileList, &CPlaybackRecordList::onIsDownloading);
    connect(m_devicePane, &CPlaybackSearchDevice::recordTypeSearch, m_fileList,
            &CPlaybackRecordList::onRecordTypeSearch);
    connect(m_devicePane, &CPlaybackSearchDevice::recordTypeSearch, m_timeView,
            &CPlaybackRecordTime::onRecordTypeSearch);
    connect(m_devicePane, &CPlaybackSearchDevice::noticeHasSelectedChannels, m_recordToggle, &QToolButton::setChecked);
    connect(m_localPane, &CPlaybackSearchLocal::queryRecord, this, &CPlaybackWidget::onQueryLocalRecord);
    connect(m_devicePane, &CPlaybackSearchDevice::queryRecord, this, &CPlaybackWidget::onQueryDeviceRecord);
    if (facade) {
        // Both views receive the results, whichever one is selected, so switching the panel type
        // needs no new search.
        connect(facade, &CLogicSignals::recordSearched, m_fileList, &CPlaybackRecordList::onRecordSearched);
        connect(facade, &CLogicSignals::recordSearched, m_timeView, &CPlaybackRecordTime::onRecordSearched);
    }
    // The three play requests differ in what they fix: a file choice uses the current window from
    // the start, an alarm record adds a start time, and the time view names its own row and start
    // time.
    connect(m_fileList, &CPlaybackRecordList::playAlarmRecord, this, &CPlaybackWidget::onPlaybackAlarmRecord);
    connect(m_fileList, &CPlaybackRecordList::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByFile);
    connect(m_timeView, &CPlaybackRecordTime::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByTime);
    connect(m_timeView, &CPlaybackRecordTime::currentItemChanged, this, &CPlaybackWidget::onActiveWnd);
    connect(m_tabs, &QTabWidget::currentChanged, m_fileList, &CPlaybackRecordList::onGetRecordSource);
    if (facade) {
        connect(facade, &CLogicSignals::playbackStoped, this, &CPlaybackWidget::onPlaybackReported);
        connect(facade, &CLogicSignals::emitChangedStopedStyle, m_toolBar,
                &CPlaybackToolBtnPanel::emitChangedStopedStyle);
        // A report may name another window, or come late from a library thread (a start queued
        // before a search stopped the window): the button is set from what the current window does.
        connect(facade, &CLogicSignals::emitChangedPausedStyle, this, &CPlaybackWidget::showPlayState);
        connect(facade, &CLogicSignals::playbackSlowedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onSlowedSpeed);
        connect(facade, &CLogicSignals::playbackFastedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onFastedSpeed);
    }
    // The bar's speed slots have two sources: the library's reports above and this widget's own
    // signals, which onActiveWnd and onPlayOrPause emit for the current window.
    connect(this, &CPlaybackWidget::playbackSlowedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(this, &CPlaybackWidget::playbackFastedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(this, &CPlaybackWidget::emitChangedStopedStyle, m_toolBar, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyle, m_toolBar, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    if (facade)
        connect(facade, &CLogicSignals::playbackTimePos, this, &CPlaybackWidget::onPlayTimeChanged);
    connect(m_toolBar, &CPlaybackToolBtnPanel::playOrPause, this, &CPlaybackWidget::onPlayOrPause);
    connect(m_toolBar, &CPlaybackToolBtnPanel::stop, this, &CPlaybackWidget::onStopBtnClicked);
    connect(m_toolBar, &CPlaybackToolBtnPanel::nextFrame, this, &CPlaybackWidget::onNextFrame);
    connect(m_toolBar, &CPlaybackToolBtnPanel::preFrame, this, &CPlaybackWidget::onPreFrame);
    connect(m_toolBar, &CPlaybackToolBtnPanel::slow, this, &CPlaybackWidget::onSlowBtnClicked);
    connect(m_toolBar, &CPlaybackToolBtnPanel::fast, this, &CPlaybackWidget::onFastBtnClicked);
    if (facade) {
        // Replies to opening and closing go straight to the display, whereas playbackStoped passes
        // through onPlaybackReported, which drops reports that no longer hold.
        connect(facade, &CLogicSignals::openPlaybackRsp, m_display, &CDisplayWidget::onOpenVideo);
        connect(facade, &CLogicSignals::closePlayBackRsp, m_display, &CDisplayWidget::onCloseVideo);
        connect(facade, &CLogicSignals::windowSoundRefused, m_display, &CDisplayWidget::onSoundRefused);
    }
    connect(this, &CPlaybackWidget::emitclosePlayWnd, m_display, &CDisplayWidget::onCloseVideo);
    connect(m_fileList, &CPlaybackRecordList::playbackStoped, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(m_fileList, &CPlaybackRecordList::playbackPaused, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, this,
            &CPlaybackWidget::onToggleRecordPanelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_localPane,
            &CPlaybackSearchLocal::onChangeRecordPannelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_devicePane,
            &CPlaybackSearchDevice::onChangeRecordPannelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::changeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    connect(m_toolBar, &CPlaybackToolBtnPanel::changeSynPlayState, m_timeView,
            &CPlaybackRecordTime::onSynPlayStateChanged);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitMaximizeWindow, m_display, &CDisplayWidget::onShowFullScreen);
    connect(m_display, &CDisplayWidget::setWndModeNum, m_toolBar, &CPlaybackToolBtnPanel::onSetWndModeNum);
}

// The query is only sent here; the answer comes back separately through the notifier's
// recordSearched signal.
void CPlaybackWidget::onQueryLocalRecord(long device, int channel, QDateTime begin, QDateTime end, int type)
{
    if (m_logic)
        m_logic->qureyLocalRecordByChannel(static_cast<int>(device), channel, begin, end, type);
}

// Sends the query unless the device is known and its vendor lacks record search. When
// getDeviceInfo finds no device, the query is still sent, because there is no vendor to judge by.
void CPlaybackWidget::onQueryDeviceRecord(long device, int channel, QDateTime begin, QDateTime end, int type,
                                          int searchNumber)
{
    if (!m_logic)
        return;
    // A device whose layer here has no record search would answer nothing at all (or a bare
    // refusal without a name): it is not asked, and the operator is told which device it is.
    Pelk_DeviceInfo info;
    if (m_logic->getDeviceInfo(static_cast<int>(device), &info) >= 1
        && !Pelk_VendorCan(info.Vendor, PELK_CAN_SEARCH_RECORDS)) {
        // A search may ask once per channel, so each device is noted on its first refusal and
        // later channels return silently. The names accumulate: a second such device brings a new
        // notice that lists both, which is why the list lives until the next search.
        if (!m_unsearchable.contains(static_cast<int>(device))) {
            m_unsearchable.append(static_cast<int>(device));
            const QString kind = VendorProtocol::name(info.Vendor);
            m_unsearchableNotice.append(
                QStringLiteral("%1 (%2)").arg(FieldText::read(info.Name), kind.isEmpty() ? tr("unknown kind") : kind));
            // One line naming every such device of the search: the toast shows one line.
            FancyMessageBox::showMessage(tr("No recording search here on %1: this kind of device offers none")
                                             .arg(m_unsearchableNotice.join(QStringLiteral(", "))));
        }
        return;
    }
    m_logic->queryDeviceRecord(static_cast<int>(device), channel, begin, end, type, searchNumber);
}

// Stops one window per time row, starting at the first window, and refreshes the play button after
// the stops so that it reads the new state. Clearing the two lists lets the next search name its
// unsearchable devices again. The views are cleared last.
void CPlaybackWidget::onSearchRecord_CloseAllPlayBack()
{
    for (int wnd = m_firstWindow; wnd < m_firstWindow + PlaybackCommon::kTimeRows; ++wnd)
        m_shownView->StopPlayback(wnd);
    showPlayState();
    m_unsearchable.clear();
    m_unsearchableNotice.clear();
    emit preSearchRecord();
}

// Starts the chosen records in the current window, mirrors them in the matching row of the time
// view and moves on to the next window, so that the next choice does not land on this one. Nothing
// moves on when the start fails.
void CPlaybackWidget::onPlaybackRecordsByFile(QList<Pelk_RecordInfo> records)
{
    for (const Pelk_RecordInfo& record : std::as_const(records)) {
        // Source 0 marks a local file, which occupies no device channel, so the check for a
        // channel already playing ends there.
        if (record.source == 0)
            break;
        if (m_display->isChannelShown(record.deviceId, record.channel)) {
            // Channels count from 0 inside the program and from 1 for the operator: channel 0 is
            // shown as 1.
            FancyMessageBox::showMessage(tr("Device %1 channel %2 is playing, close this channel first please")
                                             .arg(PlaybackCommon::deviceName(m_logic, record.deviceId))
                                             .arg(record.channel + 1));
            return;
        }
    }
    // The window is held in a local so that the start and the time view's row refer to the same
    // window even if the current one changes in between. With first window 256, window 258 gives
    // row 2.
    const int wnd = m_currentWindow;
    if (playFiles(wnd, records, QDateTime()) <= 0)
        return;
    m_timeView->onPlayRecordsDirect(wnd - m_firstWindow, records);
    m_display->activateNextWnd();
}

// Plays a single record from its own begin time. Unlike a choice by file, it does not test whether
// the channel is already shown and leaves the current window where it is.
void CPlaybackWidget::onPlaybackAlarmRecord(Pelk_RecordInfo record)
{
    const QList<Pelk_RecordInfo> records{record};
    if (playFiles(m_currentWindow, records, PlaybackCommon::localTime(record.beginTime)) > 0)
        m_timeView->onPlayRecordsDirect(currentIndex(), records);
}

// The request comes from the time view, so its records are not handed back to it. The row alone
// picks the window, which need not be the current one.
void CPlaybackWidget::onPlaybackRecordsByTime(int row, QList<Pelk_RecordInfo> records, QDateTime start)
{
    playFiles(m_firstWindow + row, records, start);
}

// Checks the active window before showing the dialog, so the operator does not pick a file that
// could not be played there.
void CPlaybackWidget::onOpenFile()
{
    if (m_display->isActiveWndPlaying()) {
        FancyMessageBox::showMessage(tr("this window is playing, please close video first"));
        return;
    }
    const QString path = DesktopSeams::getOpenFileName(this, tr("Open File"), QString(),
                                                       tr("Record File") + QStringLiteral("(*.h264 *h265 *.avi)"));
    if (path.isEmpty())
        return;
    // Serves only to give the size of the name field. Both lengths are tested because characters
    // and bytes differ: 60 characters of three bytes each pass the first test but need 180 bytes
    // and fail the second.
    Pelk_RecordInfo probe;
    // Refused rather than cut: a cut path would name another file.
    if (path.size() >= kMaxPathChars || path.toUtf8().size() >= static_cast<int>(sizeof probe.fileName)) {
        FancyMessageBox::showMessage(tr("Open file failed, the record file path was too long"));
        return;
    }
    onPlayLocalFile(path);
}

// Wraps the path in a record with source 0, which playFiles takes as the sign of a local file, and
// starts it in the current window without a start time.
void CPlaybackWidget::onPlayLocalFile(QString path)
{
    Pelk_RecordInfo record;
    record.source = 0;
    // The caller refused a path whose UTF-8 form does not fit the field.
    if (FieldText::copy(path, record.fileName) != path.toUtf8().size())
        return;
    record.fileSize = static_cast<int>(path.size());
    playFiles(m_currentWindow, {record}, QDateTime());
}

// A result above 0 means playback started. Failures of device records are returned without a
// message; for local files two errors get a toast naming the first record's file, and other errors
// are left to the caller through the result.
int CPlaybackWidget::playFiles(int wnd, const QList<Pelk_RecordInfo>& records, const QDateTime& start)
{
    const int result = m_logic->playbackByFile(wnd, records, start);
    if (result > 0 || records.isEmpty() || records.first().source != 0)
        return result;
    const QString name = QFileInfo(FieldText::read(records.first().fileName)).fileName();
    if (result == PELK_ERR_FILE_MISSING)
        FancyMessageBox::showMessage(tr("Record file %1 cannot be played: it is no longer on the disk").arg(name));
    else if (result == PELK_ERR_FILE_UNREADABLE)
        FancyMessageBox::showMessage(
            tr("Record file %1 cannot be played: it holds no picture that can be read").arg(name));
    return result;
}

// Makes a tile or time row current and brings the slider, speeds and play button into line with
// that window. It is reached from the display and from the time view alike.
void CPlaybackWidget::onActiveWnd(int index)
{
    // An index below 0, such as -1 for no row, falls back to the first window, so m_currentWindow
    // stays at or above m_firstWindow. The display still receives the index as it came.
    m_currentWindow = m_firstWindow + std::max(0, index);
    IPlaybackLogic* facade = m_logic;
    int kind = 0;
    const int status = facade->getPlayStatus(m_currentWindow, &kind);
    // The slider and speeds are touched only when the window is a playback one. An idle window
    // resets the slider; for a playing one the slider is left to the next onPlayTimeChanged.
    if (kind == kPlaybackKind) {
        if (status == 0) {
            m_slider->setValue(0);
        } else if (status == kPlayingStatus) {
            const int speed = facade->getPlaySpeed(m_currentWindow);
            if (speed > 0) {
                emit playbackFastedSpeed(speed);
                emit playbackSlowedSpeed(speed);
            }
        }
    }
    showPlayState();
    m_display->onActiveWnd(index);
}

// Statuses 0 and 3 start the row's records; any other status resets the speeds to normal and lets
// the view switch between pause and play. The guard runs on both ways out, after the view has
// acted, so the button shows the resulting state.
void CPlaybackWidget::onPlayOrPause()
{
    // The click has toggled the button already; a start or pause that does not happen (no
    // record chosen, a row without records) must not leave it toggled.
    const auto showState = qScopeGuard([this] { showPlayState(); });
    const int status = m_logic->getPlaybackStatus(m_currentWindow);
    if (status == 0 || status == 3) {
        m_shownView->onPlayRecord(currentIndex());
        return;
    }
    emit playbackSlowedSpeed(kNormalSpeed);
    emit playbackFastedSpeed(kNormalSpeed);
    m_shownView->onPlayOrPause(currentIndex());
}

// Asks the library afresh instead of trusting a report or the button. Without a logic the status
// counts as 0, which gives the paused look.
void CPlaybackWidget::showPlayState()
{
    int kind = 0;
    const int status = m_logic ? m_logic->getPlayStatus(m_currentWindow, &kind) : 0;
    emit emitChangedPausedStyle(status != kPlayingStatus);
}

// StopPlayback and onNextFrame take the absolute window number, while the play, slow and fast
// slots of the same view take the row from currentIndex(). Mixing them up would address another
// window.
void CPlaybackWidget::onStopBtnClicked()
{
    m_shownView->StopPlayback(m_currentWindow);
}
void CPlaybackWidget::onNextFrame()
{
    m_shownView->onNextFrame(m_currentWindow);
}
// Goes directly to the logic, unlike the next-frame step, which passes through the shown view.
void CPlaybackWidget::onPreFrame()
{
    m_logic->playbackPreFrame(m_currentWindow);
}
void CPlaybackWidget::onSlowBtnClicked()
{
    m_shownView->onPlaybackSlowed(currentIndex());
}
void CPlaybackWidget::onFastBtnClicked()
{
    m_shownView->onPlaybackFasted(currentIndex());
}

// The tile is bound to device and channel packed into one value when it opens; closing needs the
// window number alone.
void CPlaybackWidget::onStoped(bool stopped, long device, int channel, int wnd)
{
    // The window the report names: by the time it arrives the current window may have moved on.
    if (stopped)
        m_display->onCloseVideo(wnd);
    else
        m_display->onOpenVideo(wnd, TileBinding::pack(static_cast<int>(device), channel));
}

void CPlaybackWidget::onPlaybackReported(bool stopped, long device, int channel, int wnd)
{
    // A report from a library thread may arrive after its window was stopped or started again
    // (a start queued while a new search stopped every window): the display follows what the
    // window does now.
    int kind = 0;
    const bool plays = m_logic->getPlayStatus(wnd, &kind) > 0;
    // The report passes when it agrees with the window: stopped and idle, or started and playing.
    // A stop that arrives after a restart compares true with true and is dropped.
    if (stopped != plays)
        onStoped(stopped, device, channel, wnd);
}

void CPlaybackWidget::onPlayTimeChanged(long wnd, long position, long time)
{
    // Position -1 marks the end of playback rather than a place in it, so the tile is closed and
    // no time is passed to the time view.
    if (position == -1) {
        emit emitclosePlayWnd(static_cast<int>(wnd));
        emit emitChangedStopedStyle(true);
        showPlayState();
        m_slider->setValue(0);
        return;
    }
    m_timeView->setItemCurrentTime(static_cast<int>(wnd - m_firstWindow), PlaybackCommon::localTime(time));
    // Only the current window moves the slider, and only while it is visible, as the time view
    // hides it. A position of 1200 is cut to 1000. No slider signal is connected to a seek here,
    // so this update does not send one.
    if (m_slider->isVisible() && wnd == m_currentWindow)
        m_slider->setValue(static_cast<int>(std::clamp<long>(position, 0, kMaxPosition)));
}

void CPlaybackWidget::onToggleRecordPannel(bool show)
{
    m_shownView->setVisible(show);
}

// Type 1 selects the time view, any other type the file list. The old view's state is read before
// m_shownView changes, so an open panel stays open and a closed one stays closed. isHidden() is
// used because it reflects the view's own setting even while a parent is not on screen.
void CPlaybackWidget::onToggleRecordPanelType(int type)
{
    if (type == 1) {
        if (!m_shownView->isHidden()) {
            m_fileList->hide();
            m_timeView->show();
        }
        m_slider->hide();
        m_shownView = m_timeView;
        return;
    }
    if (!m_shownView->isHidden()) {
        m_timeView->hide();
        m_fileList->show();
    }
    m_shownView = m_fileList;
    m_slider->show();
}

// Turns a release on the slider into a jump to that place. The width test prevents a division by
// zero.
bool CPlaybackWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::MouseButtonRelease && m_slider->width() > 0) {
        const double x = static_cast<QMouseEvent*>(event)->position().x();
        const double span = m_slider->maximum() - m_slider->minimum();
        // With a slider 600 wide, a release at x = 300 gives 300 / 600 * 1000 = 500. A release
        // outside the slider is clamped to the nearest end, and one at the position already shown
        // sends no seek.
        const int position =
            std::clamp(static_cast<int>(m_slider->minimum() + x / m_slider->width() * span), 0, kMaxPosition);
        if (position != m_slider->value()) {
            m_slider->setValue(position);
            m_logic->seekPlayback(m_currentWindow, position);
        }
    }
    return CDropWidget::eventFilter(watched, event);
}
