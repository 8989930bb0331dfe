/*
 * Joins the tile display, the tool panel, the device tree and the tour into one live page and
 * turns their signals into calls on the shared ILiveViewLogic. Tiles are counted from 0 within the
 * page, while the logic takes window numbers, which are m_baseWindow plus the tile index. Most
 * actions aim at the active tile, so handlers that receive a tile index activate it first. Split
 * changes travel through emitChangeWindowMode to the display and are then noted in CGlobalData.
 * The talk state there is shared by the pages, so they clear it only when it still names the
 * device concerned.
 */
#include "liveview/CRealPlayWidget.h"

#include "liveview/CAddViewProjectDlg.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CLiveTour.h"
#include "liveview/CTreeCommandHandler.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CVideoWnd.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/CLogicSignals.h"
#include "ground/CLogicTexts.h"
#include "ground/CSkin.h"
#include "ground/CSystemState.h"
#include "ground/ILiveViewLogic.h"
#include "ground/PtzCommands.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kInitialTiles = 4;
// The tile counts offered on the tool panel. autoStream relies on the 6 and 8 splits having a
// large first tile, so a new count between 5 and 8 needs a look there.
const QList<int> kSplits{1, 4, 6, 8, 9, 16, 25, 36, 64};

} // namespace

CRealPlayWidget::CRealPlayWidget(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                                 QWidget* parent, int baseWindow)
    : CDropWidget(parent), m_logic(logic), m_baseWindow(baseWindow)
{
    // Registers the type by name so that it can be an argument of queued signals, which Qt has to
    // copy between threads.
    qRegisterMetaType<Pelk_AIFaceInfo_CV_Face>("Pelk_AIFaceInfo_CV_Face");

    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(3, 3, 5, 0);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_display = new CDisplayWidget(logic, devices, this, CDisplayWidget::LiveTiles, m_baseWindow, kInitialTiles);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    left->addWidget(m_display);
    auto* bar = new QGridLayout;
    m_systemState = new CSystemState(this);
    bar->addWidget(m_systemState, 0, 0, 3, 3);
    m_panel = new CVToolBtnPanel(kSplits, static_cast<int>(kSplits.size()), this);
    m_panel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_panel->setMaximumHeight(50);
    bar->addWidget(m_panel, 1, 4, 1, 8);
    left->addLayout(bar);
    outer->addLayout(left);

    auto* right = new QHBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setCheckable(true);
    m_toggle->setFixedWidth(9);
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_toggle->setToolTip(tr("Toggle"));
    m_toggle->setIconSize(QSize(9, 192));
    // Needs m_toggle to exist already, since the icon is chosen from its checked state.
    updateToggleIcon();
    connect(m_toggle, &QToolButton::clicked, this, &CRealPlayWidget::onToggleDeviceTree);
    right->addWidget(m_toggle);
    m_tree = new CDeviceTreeWidget(this, TreeUsage::LiveView, devices, &views, logic);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumWidth(200);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    right->addWidget(m_tree);
    outer->addLayout(right);

    m_treeCommands = new CTreeCommandHandler(logic, devices, this);
    m_tour = new CLiveTour(logic, m_baseWindow, this);

    // A split chosen by hand goes through onSplitChosen, which also stops windows it hides. The
    // tour's steps are connected straight to emitChangeWindowMode and skip that.
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, this, &CRealPlayWidget::onSplitChosen);
    // Each step of a tour running on this page sets its tile count.
    connect(m_tour, &CLiveTour::changeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode);
    // The status goes through the page's own signal, so the panel and any listener outside the
    // page hear the same thing.
    connect(m_tour, &CLiveTour::tourStatusChanged, this, &CRealPlayWidget::emitUpdateTourStatus);
    connect(this, &CRealPlayWidget::emitUpdateTourStatus, m_panel, &CVToolBtnPanel::updateTourStatus);
    connect(this, &CRealPlayWidget::emitUpdateRecordStatus, m_panel, &CVToolBtnPanel::updateRecordStatus);
    connect(m_display, &CDisplayWidget::activeWnd, this, &CRealPlayWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::capture, this, &CRealPlayWidget::onCapture);
    connect(m_display, &CDisplayWidget::startRecord, this, &CRealPlayWidget::onStartRecord);
    connect(m_display, &CDisplayWidget::stopRecord, this, &CRealPlayWidget::onStopRecord);
    connect(m_display, &CDisplayWidget::openSound, this, &CRealPlayWidget::onOpenSound);
    connect(m_display, &CDisplayWidget::closeSound, this, &CRealPlayWidget::onCloseSound);
    connect(m_display, &CDisplayWidget::stopVideo, this, &CRealPlayWidget::onStopVideo);
    connect(m_display, &CDisplayWidget::ptzControl, this, &CRealPlayWidget::onPTZControl);
    connect(m_display, &CDisplayWidget::cruiseControl, this, &CRealPlayWidget::onCruiseControl);
    connect(m_panel, &CVToolBtnPanel::triggerFunction, this, &CRealPlayWidget::onTriggerFunction);
    connect(m_tree, &CDeviceTreeWidget::realPlay, this, &CRealPlayWidget::onRealPlay);
    connect(m_tree, &CDeviceTreeWidget::stopRealPlay, this, &CRealPlayWidget::onStopRealPlay);
    connect(m_tree, &CDeviceTreeWidget::playDevice, this, &CRealPlayWidget::onPlayDevice);
    connect(m_tree, &CDeviceTreeWidget::stopDevice, this, &CRealPlayWidget::onStopDevice);
    connect(m_tree, &CDeviceTreeWidget::rebootDevice, this, &CRealPlayWidget::onRebootDevice);
    connect(m_tree, &CDeviceTreeWidget::synDeviceTime, this, &CRealPlayWidget::onSynDeviceTime);
    connect(m_tree, &CDeviceTreeWidget::syncDeviceTimeByGroup, this, &CRealPlayWidget::onSyncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTreeWidget::talk, this, &CRealPlayWidget::onTalk);
    // The talk and recording signals come from the logic's notifier, not from this page's widgets,
    // so the handlers check whether the device, channel or talk concerns them.
    connect(m_logic->notifier(), &CLogicSignals::talkFailed, this, &CRealPlayWidget::onTalkFailed);
    connect(m_logic->notifier(), &CLogicSignals::talkEndedSilent, this, &CRealPlayWidget::onTalkEndedSilent);
    connect(m_logic->notifier(), &CLogicSignals::talkStarted, this,
            [](long device) { CGlobalData::instance()->noteTalkStarted(static_cast<int>(device)); });
    connect(m_logic->notifier(), &CLogicSignals::talkStopped, this, &CRealPlayWidget::onTalkStopped);
    connect(m_logic->notifier(), &CLogicSignals::recordingEnded, this, &CRealPlayWidget::onRecordingEnded);
    connect(m_tree, &CDeviceTreeWidget::removeGroup, this, &CRealPlayWidget::onRemoveGroup);
    // Has to be connected before the lambda that follows: Qt calls slots in connection order, and
    // noteWindowMode reads the count back from the display. In the other order it would store the
    // previous split.
    connect(this, &CRealPlayWidget::emitChangeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    // The preview file keeps the page's split as it changes, for a start after a crash too.
    connect(this, &CRealPlayWidget::emitChangeWindowMode, this, [this] { noteWindowMode(); });
    connect(this, &CRealPlayWidget::emitMaximizeWindow, m_display, &CDisplayWidget::onShowFullScreen);
    connect(m_tree, &CDeviceTreeWidget::doubleClickedView, this, &CRealPlayWidget::onPlayView);
    connect(this, &CRealPlayWidget::emitSelectDeviceChannel, m_tree, &CDeviceTreeWidget::onSelectDeviceChannel);
    connect(m_display, &CDisplayWidget::gotoFunctionWidget, this, &CRealPlayWidget::emitGotoFunctionWidget);
    connect(this, &CRealPlayWidget::UpdateTalkStatus, this,
            [this](long device, int status) { m_logic->onUpdateTalkStatus(device, status); });
    connect(m_display, &CDisplayWidget::changeFishMode, this, &CRealPlayWidget::onChangeFishMode);
    // A stream change restarts the channel through the same path as a request from the tree,
    // including the stop of its current window.
    connect(m_display, &CDisplayWidget::changeStream, this, &CRealPlayWidget::onRealPlay);

    // The count the page had when the run last ended, when the preview state brought it back.
    const int stored = CGlobalData::instance()->getPreviewPageWndCount(m_baseWindow / kWindowsPerPage);
    // A stored 0, a negative number or one above kWindowsPerPage falls back to four tiles.
    setWindowMode(stored >= 1 && stored <= kWindowsPerPage ? stored : kInitialTiles);
}

int CRealPlayWidget::getWindowMode() const
{
    return m_display->getWindowMode();
}

void CRealPlayWidget::setWindowMode(int count)
{
    m_display->setWindowMode(count);
    // Calling the display directly emits no emitChangeWindowMode, so the count has to be noted
    // here as well.
    noteWindowMode();
}

void CRealPlayWidget::noteWindowMode()
{
    // The page index follows from the base window: a base of twice kWindowsPerPage is page 2. The
    // count is read back from the display, so what is noted is the split in force, not the one
    // requested.
    CGlobalData::instance()->notePageSplit(m_baseWindow / kWindowsPerPage, getWindowMode());
}

void CRealPlayWidget::onSplitChosen(int count)
{
    // The old count is taken before the emit, because the display changes its split during that
    // call. Going from 16 tiles to 4 then checks indexes 4 and up; an equal or larger split hides
    // nothing and returns.
    const int before = getWindowMode();
    emit emitChangeWindowMode(count);
    if (getWindowMode() >= before)
        return;
    const QList<int> recording = stopHiddenWindows(getWindowMode());
    if (!recording.isEmpty())
        FancyMessageBox::showMessage(hiddenRecordingText(recording));
}

QString CRealPlayWidget::hiddenRecordingText(const QList<int>& windows)
{
    // The window numbers in the list start at 0 and the operator sees them from 1, so window 4 is
    // shown as 5. When windowNumbers gives no text, the message tells only how many there are.
    const QString numbers = CLogicTexts::windowNumbers(windows);
    if (windows.size() == 1)
        return tr("Window %1 records and plays on, hidden by the split: a larger split shows it.")
            .arg(windows.first() + 1);
    if (numbers.isEmpty())
        return tr("%1 windows record and play on, hidden by the split: a larger split shows them.").arg(windows.size());
    return tr("Windows %1 record and play on, hidden by the split: a larger split shows them.").arg(numbers);
}

// Walks the tiles from index shown to the end of the page, stops the ones in use that do not
// record, and returns the window numbers of those left running. The caller has to apply the new
// split first.
QList<int> CRealPlayWidget::stopHiddenWindows(int shown)
{
    // A hidden tile's stream is still pulled from the device and decoded, its channel is marked
    // live in the tree and reopens at the next start: nobody sees it. A window that records
    // (by the operator or by its plan, also one whose plan waits for its hours) is what it was
    // opened for, and stays.
    const CLiveLayoutModel* layout = m_display->videoWnd()->layoutModel();
    QList<int> recording;
    for (int index = shown; index < kWindowsPerPage; ++index) {
        const CLiveLayoutModel::Tile entry = layout->tile(index);
        // A tile that was asked to play counts as in use even while its state is Idle, so a
        // pending request is stopped too.
        if (!entry.asked && entry.state == CLiveLayoutModel::Idle)
            continue;
        const int window = m_baseWindow + index;
        if (m_logic->isRecording(window) || m_logic->recordsByPlan(window))
            recording << window;
        else
            m_logic->stopPreviewByWnd(window);
    }
    return recording;
}

// Completes what stopHiddenWindows put off: a hidden window was spared because it recorded, and
// once that ends nothing keeps it open. Only tiles beyond the current split are looked at, so a
// visible camera plays on after its recording.
void CRealPlayWidget::onRecordingEnded(long device, int channel)
{
    const CLiveLayoutModel* layout = m_display->videoWnd()->layoutModel();
    for (int index = getWindowMode(); index < kWindowsPerPage; ++index) {
        const CLiveLayoutModel::Tile entry = layout->tile(index);
        const int window = m_baseWindow + index;
        // The device and channel have to match, and all three recording checks have to be
        // negative. One recording may end while a manual one or a plan still holds the window, and
        // then it stays open.
        if ((entry.asked || entry.state != CLiveLayoutModel::Idle) && entry.device == static_cast<int>(device)
            && entry.channel == channel && !m_logic->isRecording(window) && !m_logic->isManualRecording(window)
            && !m_logic->recordsByPlan(window))
            m_logic->stopPreviewByWnd(window);
    }
}

// Finds a hidden window of this page that holds the channel and records now or by plan, and
// returns its window number, or -1. Unlike the cleanup above, it accepts only tiles that were
// asked for or are Playing.
int CRealPlayWidget::hiddenRecordingWindow(int device, int channel) const
{
    const CLiveLayoutModel* layout = m_display->videoWnd()->layoutModel();
    for (int index = getWindowMode(); index < kWindowsPerPage; ++index) {
        const CLiveLayoutModel::Tile entry = layout->tile(index);
        const int window = m_baseWindow + index;
        if ((entry.asked || entry.state == CLiveLayoutModel::Playing) && entry.device == device
            && entry.channel == channel && (m_logic->isRecording(window) || m_logic->recordsByPlan(window)))
            return window;
    }
    return -1;
}

int CRealPlayWidget::recordingWindow(int device, int channel) const
{
    // Searches the program's list of playing windows, so it also finds a recording on another
    // page, which hiddenRecordingWindow cannot see.
    for (const sPlayingWnd& wnd : CGlobalData::instance()->getPlayingWnds()) {
        if (wnd.deviceId == device && wnd.channel == channel
            && (m_logic->isRecording(wnd.wnd) || m_logic->recordsByPlan(wnd.wnd)))
            return wnd.wnd;
    }
    return -1;
}

int CRealPlayWidget::activeWindow() const
{
    // The display may report a negative index; the page then acts on its first tile, so callers
    // get a window number of this page in that case too.
    return m_baseWindow + qMax(0, m_display->videoWnd()->activeWndIndex());
}

void CRealPlayWidget::setActiveWindow(int window)
{
    // A window of another page cannot be active here, so the first tile is activated instead. With
    // base 64 and window 70, tile 6 becomes active.
    const bool ours = window >= m_baseWindow && window < m_baseWindow + kWindowsPerPage;
    m_display->videoWnd()->SetActiveWnd(ours ? window - m_baseWindow : 0);
}

// Turns a tile index into a window number and makes that tile active. On a negative index it
// returns false and leaves both the output and the active tile untouched, so callers must test the
// result before using the number.
bool CRealPlayWidget::tileWindow(int index, int* window)
{
    if (index < 0)
        return false;
    setActiveWindow(m_baseWindow + index);
    *window = m_baseWindow + index;
    return true;
}

// Picks the stream from the split when the automatic choice is switched on; source 1 marks an
// explicit choice and keeps the caller's stream. Four tiles give stream 0, nine give 1, and six
// give 0 only if the first tile is active. It therefore has to be called before the active tile
// moves on.
int CRealPlayWidget::autoStream(int stream, int source) const
{
    if (source == 1 || !CAppSettings::getAutoStream())
        return stream;
    const int tiles = getWindowMode();
    if (tiles <= 4)
        return 0;
    if (tiles <= 8)
        return activeWindow() == m_baseWindow ? 0 : 1; // the large first tile of the 6 and 8 splits
    return 1;
}

void CRealPlayWidget::onMaximizeWindow()
{
    emit emitMaximizeWindow(true);
}
void CRealPlayWidget::onNormalWindow()
{
    emit emitMaximizeWindow(false);
}

void CRealPlayWidget::onToggleDeviceTree()
{
    // isHidden tells whether the tree itself was hidden, while isVisible would also be false
    // whenever the page is not shown. The click has already flipped the button's checked state, so
    // the icon update follows from it.
    m_tree->setVisible(m_tree->isHidden());
    updateToggleIcon();
}

void CRealPlayWidget::updateToggleIcon()
{
    const QString name = m_toggle->isChecked() ? QStringLiteral("/icons/PanelRightArrow.png")
                                               : QStringLiteral("/icons/PanelLeftArrow.png");
    m_toggle->setIcon(QIcon(getSkinPath() + name));
}

void CRealPlayWidget::onTriggerFunction(int function)
{
    switch (function) {
    case CVToolBtnPanel::FuncMaximize:
        emit emitMaximizeWindow(true);
        break;
    case CVToolBtnPanel::FuncSaveView: {
        // The live page owns the dialog: it stands over the page's window, not loose on the desktop.
        CAddViewProjectDlg dialog(this);
        // Connected before exec, because the name arrives while the dialog is still running and
        // onViewSaved handles it at that point.
        connect(&dialog, &CAddViewProjectDlg::viewSaved, this, &CRealPlayWidget::onViewSaved);
        dialog.exec();
        break;
    }
    case CVToolBtnPanel::FuncTour:
        // The panel only triggers; the tour decides what that means, and its status comes back
        // through tourStatusChanged.
        m_tour->onTrigger();
        break;
    default:
        break;
    }
}

void CRealPlayWidget::onRealPlay(long lDeviceID, int nChannel, int stream, int nSource)
{
    // Decided before anything is stopped or started, since the answer depends on which tile is
    // active now.
    const int chosen = autoStream(stream, nSource);
    const int device = static_cast<int>(lDeviceID);
    // A channel plays in one window of the program: it leaves wherever it played.
    m_logic->stopPreview(device, nChannel);
    const int result = m_logic->startPreview(device, nChannel, activeWindow(), chosen);
    // Results below 1 are error codes. The active tile does not advance then, so the next attempt
    // uses the same tile; the earlier window of the channel has already been stopped.
    if (result < 1) {
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }
    // Channels double-clicked one after another fill the tiles in order; an explicit choice
    // replaces what the active tile shows and leaves it active.
    if (nSource != 1)
        m_display->activateNextWnd();
}

void CRealPlayWidget::onStopRealPlay(long lDeviceID, int nChannel)
{
    const int device = static_cast<int>(lDeviceID);
    // A double-click on a playing camera stops it; a camera that records (shown, or where the
    // split hides it) is not stopped unasked: its recording ends only when the operator says so,
    // and a window its plan records would otherwise stay empty after the next start.
    const int hidden = hiddenRecordingWindow(device, nChannel);
    // A recording hidden on this page gets its own question first, with the window number in a
    // list. Declining leaves the camera running.
    if (hidden >= 0 && !CDisplayWidget::askStopHiddenRecording(window(), {hidden}))
        return;
    // The second search is skipped when a hidden window was found, so the operator is asked once
    // at most. The result of question is 0 for the first button, Yes; any other answer keeps the
    // recording.
    const int recording = hidden >= 0 ? -1 : recordingWindow(device, nChannel);
    if (recording >= 0
        && CMessageBox::question(window(), tr("Prompt"),
                                 tr("The camera records in window %1. Stop it?").arg(recording + 1), tr("Yes"),
                                 tr("No"))
            != 0)
        return;
    m_logic->stopPreview(device, nChannel);
}

void CRealPlayWidget::onStopVideo(int window)
{
    // The window number has to belong to this page: setActiveWindow converts it to a tile, and the
    // next line reads it back through activeWindow.
    setActiveWindow(window);
    m_logic->stopPreviewByWnd(activeWindow());
}

void CRealPlayWidget::onPlayDevice(long lDeviceID, int stream)
{
    const int device = static_cast<int>(lDeviceID);
    // The open stops what it replaces: each channel once, where it plays now.
    const int result = m_logic->startPreviewAllChannels(device, activeWindow(), m_baseWindow, stream, getWindowMode());
    if (result < 1)
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}

void CRealPlayWidget::onStopDevice(long lDeviceID)
{
    m_logic->stopPreviewAllChannels(static_cast<int>(lDeviceID));
}

void CRealPlayWidget::onRemoveGroup(long groupId)
{
    m_treeCommands->onRemoveGroup(groupId);
}

void CRealPlayWidget::onActiveWnd(int index)
{
    const int binding = m_display->wndBinding(index);
    // Zero or a negative binding selects nothing in the tree; a positive one is split into device
    // and channel by TileBinding.
    if (binding > 0)
        emit emitSelectDeviceChannel(TileBinding::device(binding), TileBinding::channel(binding));
}

void CRealPlayWidget::onCapture(int index)
{
    int window = 0;
    // The tile becomes active as a side effect of the conversion, so a snapshot also moves the
    // selection there; the record and sound handlers below do the same.
    if (tileWindow(index, &window))
        m_logic->captureByWnd(window, 0, QString());
}

void CRealPlayWidget::onStartRecord(int index)
{
    int window = 0;
    if (tileWindow(index, &window))
        m_logic->startRecord(window);
}

void CRealPlayWidget::onStopRecord(int index)
{
    int window = 0;
    if (tileWindow(index, &window))
        m_logic->stopRecord(window);
}

void CRealPlayWidget::onOpenSound(int index)
{
    int window = 0;
    if (tileWindow(index, &window))
        m_logic->openSound(window);
}

void CRealPlayWidget::onCloseSound(int index)
{
    int window = 0;
    if (tileWindow(index, &window))
        m_logic->closeSound(window);
}

// Translates a panel code into a library command and sends it to the active window with the
// remembered speed. For head and lens codes, the last argument becomes a stop flag; the others
// pass their value through as the preset, cruise or packed cruise point.
void CRealPlayWidget::onPTZControl(int code, int value)
{
    int command = -1;
    int last = value;
    // Panel codes 0 to 13 are the library's commands of the head and the lens themselves.
    if (code >= PtzCommands::Up && code <= PtzCommands::IrisLast) {
        command = code;
        last = value == 0 ? 1 : 0; // a release stops, a press moves
    } else {
        // Codes 14 to 18 carry a preset or cruise number, and 19 to 21 arrive from onCruiseControl
        // with packed values. The numbers have to agree with the constants of CPtzCtrlPanel and
        // CPointTourDialog.
        switch (code) {
        case 14:
            command = PtzCommands::GotoPreset;
            break;
        case 15:
            command = PtzCommands::SetPreset;
            break;
        case 16:
            command = PtzCommands::ClearPreset;
            break;
        case 17:
            command = PtzCommands::StartCruise;
            break;
        case 18:
            command = PtzCommands::StopCruise;
            break;
        case 19:
            command = PtzCommands::AddCruisePoint;
            break;
        case 20:
            command = PtzCommands::DeleteCruisePoint;
            break;
        case 21:
            command = PtzCommands::ClearCruise;
            break;
        case 23:
            command = value != 0 ? PtzCommands::AuxiliaryOn : PtzCommands::AuxiliaryOff;
            break;
        case 24:
            // A speed change is only remembered. It reaches the device with the next command, so
            // nothing is sent here, and an unknown code likewise ends without a command.
            m_ptzSpeed = value;
            return;
        default:
            return;
        }
    }
    const int result = m_logic->sendPTZCommand(activeWindow(), command, m_ptzSpeed, last);
    if (result >= 0)
        return;
    // Refused before it reached the device (a device whose SDK has no such command): say which
    // camera and what, as the device's own refusals are told.
    const QString reason = CLogicTexts::getErrorText(result);
    int device = 0;
    int channel = 0;
    // The window may have no channel to name; the operator then gets the bare reason instead of a
    // sentence about a camera.
    if (m_logic->getWndChannelInfo(activeWindow(), &device, &channel) < 1) {
        FancyMessageBox::showMessage(reason);
        return;
    }
    const QString what = CLogicTexts::ptzFailureText(m_logic->deviceName(device), channel, command,
                                                     CLogicTexts::ptzNumber(command, last));
    FancyMessageBox::showMessage(what + QLatin1Char(' ') + reason);
}

void CRealPlayWidget::onCruiseControl(int code, int cruise, int preset, int stayTime)
{
    // Packs three numbers into the single value of a PTZ command: cruise in bits 0 to 7, preset in
    // bits 8 to 15, stay time from bit 16 up. Cruise 1, preset 3 and 10 seconds give 0x000A0301.
    // The masks keep an oversized cruise or preset from spilling into its neighbour.
    const unsigned packed = (static_cast<unsigned>(cruise) & 0xFFu) | (static_cast<unsigned>(preset) & 0xFFu) << 8
        | static_cast<unsigned>(stayTime) << 16;
    onPTZControl(code, static_cast<int>(packed));
}

void CRealPlayWidget::onViewSaved(const QString& name)
{
    // Stores the page as it stands at this moment: its base window and current split are passed
    // along with the name. Two error codes get their own wording, and the rest use the general
    // texts.
    const int result = m_logic->createViewProject(name, m_baseWindow, getWindowMode());
    if (result > 0)
        FancyMessageBox::showMessage(tr("View is added success"));
    else if (result == -23)
        FancyMessageBox::showMessage(tr("Add view error,no video"));
    else if (result == -33)
        FancyMessageBox::showMessage(tr("Add view error,name is exist"));
    else
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}

// Replaces the whole page with a stored view. The order matters: the view is read first, so a
// failed read leaves the page playing; then every window of the page is stopped, the split is set,
// and the stored channels are opened.
void CRealPlayWidget::onPlayView(int viewId)
{
    Pelk_ViewProjectInfo view;
    if (m_logic->getViewProject(viewId, &view) <= 0) {
        FancyMessageBox::showMessage(tr("Read view info error"));
        return;
    }
    for (int i = 0; i < kWindowsPerPage; ++i)
        m_logic->stopPreviewByWnd(m_baseWindow + i);
    // A stored count outside 1 … 64 leaves the page's split as it is.
    if (view.WindowMode >= 1 && view.WindowMode <= kWindowsPerPage)
        emit emitChangeWindowMode(view.WindowMode);
    for (int i = 0; i < kWindowsPerPage; ++i) {
        const Pelk_ProjectWindow& entry = view.windows[i];
        if (!entry.isValid)
            continue;
        // The channel may still play on another page, and this frees it before it opens here. The
        // stored stream is used as it is, without autoStream.
        m_logic->stopPreview(entry.DeviceID, entry.Channel);
        m_logic->startPreview(entry.DeviceID, entry.Channel, m_baseWindow + i, entry.Stream);
    }
}

void CRealPlayWidget::onRebootDevice(long lDeviceID)
{
    m_treeCommands->onRebootDevice(lDeviceID);
}
void CRealPlayWidget::onSynDeviceTime(long lDeviceID)
{
    m_treeCommands->onSynDeviceTime(lDeviceID);
}
void CRealPlayWidget::onSyncDeviceTimeByGroup(long groupId)
{
    m_treeCommands->onSyncDeviceTimeByGroup(groupId);
}

// Keeps to one talk at a time and works as a switch. With device 3 talking, a request for 5 stops
// 3 and starts 5, while a request for 3 only stops it.
void CRealPlayWidget::onTalk(long lDeviceID)
{
    CGlobalData* data = CGlobalData::instance();
    const int device = static_cast<int>(lDeviceID);
    const int talking = data->getTalkDevice();
    if (sDeviceState* current = data->findDeviceState(talking)) {
        m_logic->stopTalk(talking);
        current->talking = 0;
        // The mark is removed here, so a later talkStopped signal finds no running talk and does
        // not report the operator's own stop as an unexpected end.
        data->setTalkDevice(-1);
        if (talking == device)
            return; // the second request on the same device ends the talk
    }
    sDeviceState* requested = data->findDeviceState(device);
    // Checked before the start, so a device without a state record never gets a talk that could
    // not be marked.
    if (!requested)
        return;
    const int result = m_logic->startTalk(device);
    if (result < 1) {
        // A talk the library refused did not start: nothing is marked talking.
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }
    // Both marks belong together: the flag in the device's state and the talking device in
    // CGlobalData. Code that ends a talk has to clear the two of them.
    requested->talking = 1;
    data->setTalkDevice(device);
}

void CRealPlayWidget::onTalkFailed(long lDeviceID, int reason)
{
    // The start was accepted at once and marked; the device said no only afterwards.
    unmarkEndedTalk(static_cast<int>(lDeviceID), tr("Talk could not start: %1").arg(CLogicTexts::getErrorText(reason)));
}

void CRealPlayWidget::onTalkEndedSilent(long lDeviceID, const QString& deviceName)
{
    // The library has ended the talk already: no microphone gave sound.
    unmarkEndedTalk(
        static_cast<int>(lDeviceID),
        tr("The talk with %1 has ended: no sound came from the microphone. Check that it is connected and not muted.")
            .arg(deviceName));
}

void CRealPlayWidget::onTalkStopped(long lDeviceID)
{
    // The operator's own stop unmarked the talk before the library told it; a talk still marked
    // and running ended by itself (its device dropped, the microphone went away).
    const int device = static_cast<int>(lDeviceID);
    // Without a running talk there is nothing to unmark or report. The device itself is compared
    // in unmarkEndedTalk.
    if (!CGlobalData::instance()->talkRunning())
        return;
    unmarkEndedTalk(device, tr("The talk with %1 has ended.").arg(m_logic->deviceName(device)));
}

void CRealPlayWidget::unmarkEndedTalk(int device, const QString& why)
{
    // Every page hears the end: the first one unmarks the talk and tells the operator.
    CGlobalData* data = CGlobalData::instance();
    // Keeps a late notice about one device from ending the talk with another: if 3 stops after 5
    // has started, nothing changes.
    if (data->getTalkDevice() != device)
        return;
    if (sDeviceState* state = data->findDeviceState(device))
        state->talking = 0;
    // Cleared before the message is shown, so another page that handles the same signal returns at
    // the check above and the operator reads it once. The device's state may be gone by now, which
    // is why its flag is cleared only if found.
    data->setTalkDevice(-1);
    FancyMessageBox::showMessage(why);
}

void CRealPlayWidget::onChangeFishMode(int window, int mode)
{
    m_logic->setFishEyeMode(window, mode);
}

void CRealPlayWidget::showEvent(QShowEvent* event)
{
    // The tiles the split hides stay dark.
    m_logic->setPlayRenderStatus(m_baseWindow, m_baseWindow + getWindowMode(), 1);
    CDropWidget::showEvent(event);
}

void CRealPlayWidget::hideEvent(QHideEvent* event)
{
    // While another function window is in front the page's windows keep their streams but do
    // not draw.
    m_logic->setPlayRenderStatus(m_baseWindow, m_baseWindow + kWindowsPerPage, 0);
    CDropWidget::hideEvent(event);
}
