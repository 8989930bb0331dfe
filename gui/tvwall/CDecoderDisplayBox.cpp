/*
 * Shows one decoder's outputs as a grid of tiles and turns cameras dropped on them into writes of
 * the decoder's configuration. Both paths, the read begun by showDecoder and the read-change-write
 * begun by onDrop, run as a job through startWorker and end in onWorkerFinished on the GUI thread,
 * the one place where results reach m_block and the tile labels. m_working guards the pair: it
 * rises before a job starts and falls when its result is applied, so no two jobs overlap. Jobs
 * work on copied values, not on members, which the GUI thread may change meanwhile.
 */
#include "tvwall/CDecoderDisplayBox.h"

#include "widgets/CFloatingPanel.h"
#include "liveview/CMonitorToolBar.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "widgets/CDialogTitle.h"
#include "ground/ITvWallLogic.h"
#include "ground/CLogicTexts.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "tvwall/DecoderDragStream.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CLoadingWidget.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QStandardItem>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The name a live tile gives the camera at that address and port, when it is a device of the
// list: one camera reads the same everywhere.
QString cameraName(const CDeviceTrees& trees, const QString& address, int port, int channel)
{
    const CDeviceListModel* devices = trees.deviceList(ModelNo::AddedDeviceList);
    if (!devices)
        return QString();
    for (int row = 0; row < devices->rowCount(); ++row) {
        const Pelk_DeviceInfo* device = devices->deviceAt(row);
        // Address and port must both match, since devices behind one address may differ only by
        // port. The first match decides the name.
        if (!device || device->Port != port || FieldText::read(device->Address) != address)
            continue;
        const QString name = FieldText::read(device->Name);
        const QStandardItem* item = trees.findChannelItem(ModelNo::DeviceTree, device->ID, channel, NodeKind::Channel);
        if (!item || item->data(ItemRole::Kind).toInt() != NodeKind::Channel)
            return name;
        // A device "Gate" with the channel node "Cam 2" reads "Gate - Cam 2"; a nameless device
        // reads just "Cam 2", and above, a device without a channel node reads just "Gate".
        return name.isEmpty() ? item->text() : QStringLiteral("%1 - %2").arg(name, item->text());
    }
    return QString();
}

} // namespace

namespace {

constexpr int kConfigId = 61;
// A dropped record of this type is itself the source device, and onDrop takes its channel 0.
constexpr int kCameraType = 2;

// A negative count becomes 0, so sums and loop bounds built on it stay valid.
int clampChannels(int count)
{
    return std::clamp(count, 0, DigitalChannelBlock::kChannels);
}

} // namespace

CDecoderDisplayBox::CDecoderDisplayBox(ITvWallLogic* logic, CDeviceTrees& devices, QWidget* parent)
    : QFrame(parent), m_logic(logic), m_devices(devices)
{
    // A tool window of the decoder window, without frame: the window system keeps a tool window
    // above its owner (on X11 a plain window gets no transient parent at all), so a click in
    // the decoder window, where the cameras are dragged from, does not bury the box.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("CDecoderDisplayBox{border:1px solid black;}"));
    m_titlebar = FloatingPanel::makeTitle(this, QString());
    m_titlebar->setColor(getSkinColor(5));

    m_loading = new CLoadingWidget(this);
    // The tiles live inside the loading widget, so disabling that widget in startWorker disables
    // them all with it.
    auto* body = new QVBoxLayout(m_loading);
    body->setContentsMargins(0, 0, 0, 0);
    m_videoWnd = new CVideoWnd(m_loading);
    m_videoWnd->setDecoderDisplayBox(this);
    m_videoWnd->initWindows(CVideoWnd::PlaybackTile, CVideoWnd::kMaxTiles, 6);
    m_videoWnd->SetShowWndNum(36);
    body->addWidget(m_videoWnd);

    m_toolBar = new CMonitorToolBar(this);
    m_toolBar->setStyleSheet(QStringLiteral(
        "CMonitorToolBar{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(107, 107, 107, 255), "
        "stop:1 rgba(60, 60, 60, 255));}"));
    m_toolBar->hide();
    m_syncCheck = new QCheckBox(tr("SyncWndMode"), this);
    m_syncCheck->setStyleSheet(QStringLiteral(
        "QCheckBox{background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(107, 107, 107, 255), "
        "stop:1 rgba(60, 60, 60, 255));border-top:1px solid rgb(128,128,128);border-bottom:1px solid rgb(128,128,128);}"));
    m_syncCheck->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titlebar, 0, 0, 1, 2);
    layout->addWidget(m_loading, 1, 0, 1, 2);
    layout->addWidget(m_toolBar, 2, 0);
    layout->addWidget(m_syncCheck, 2, 1);
    layout->setRowStretch(1, 1);

    connect(m_videoWnd, &CVideoWnd::sig_OnRightMouseClick, this, &CDecoderDisplayBox::onRightMenu);
    connect(m_toolBar, &CMonitorToolBar::changePageNum, this, &CDecoderDisplayBox::changePageNo);
    // clicked comes from the user's click alone, so setting the box from code sends no split to
    // the decoder.
    connect(m_syncCheck, &QCheckBox::clicked, this, &CDecoderDisplayBox::onSyncWndMode);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &CDecoderDisplayBox::onWorkerFinished);
}

CDecoderDisplayBox::~CDecoderDisplayBox()
{
    // The worker writes into nothing of ours, but its result must not arrive at a dead box.
    disconnect(&m_watcher, nullptr, this, nullptr);
    // The job still holds the logic pointer, and the watcher's own destructor would not wait for
    // it.
    m_watcher.waitForFinished();
}

// Rounds the channel count up to the next split on offer, testing from the largest down so that
// each test needs only its lower bound. 4 analog and 16 digital channels make 20, which gives 25
// tiles; 9 gives 9, 10 gives 16, and a decoder without channels still gets 1.
int CDecoderDisplayBox::windowCountFor(int channels)
{
    if (channels >= 37)
        return 64;
    if (channels >= 26)
        return 36;
    if (channels >= 17)
        return 25;
    if (channels >= 10)
        return 16;
    if (channels == 9)
        return 9;
    if (channels >= 5)
        return 8;
    if (channels >= 2)
        return 4;
    return 1;
}

bool CDecoderDisplayBox::showDecoder(long decId)
{
    m_decoder = static_cast<int>(decId);
    Pelk_DeviceInfo device;
    ITvWallLogic* logic = m_logic;
    if (!logic || logic->getDeviceInfo(m_decoder, &device) != 1) {
        FancyMessageBox::showMessage(
            tr("The device's id is not existing!Please delete this PreProgram and add the device again!"));
        return false;
    }
    // The counts index windows and records: a device reporting more than it can have is held.
    m_analog = clampChannels(device.AnalogChan);
    m_digital = clampChannels(device.DigitalChan);
    m_windowCount = windowCountFor(m_analog + m_digital);
    // Only the latest request is remembered. m_decoder and the counts already belong to it, so the
    // result of a read still running no longer fits them.
    if (isBusy()) {
        m_pendingDecoder = m_decoder;
        return true;
    }
    // Copied for the job, because another showDecoder may change m_decoder while it runs.
    const int decoder = m_decoder;
    startWorker([logic, decoder] {
        Outcome outcome;
        outcome.decoder = decoder;
        // The call writes straight into this buffer, so it must have its full size beforehand.
        outcome.block = QByteArray(DigitalChannelBlock::kSize, '\0');
        outcome.result =
            logic->getDeviceConfig_V2(decoder, -1, kConfigId, outcome.block.data(), DigitalChannelBlock::kSize, -1);
        return outcome;
    });
    // True means started or queued, not read: a failure shows up later in onWorkerFinished.
    return true;
}

// Call it only when no job runs: setFuture would let go of the earlier one and its result would be
// lost. Both callers check m_working first.
void CDecoderDisplayBox::startWorker(std::function<Outcome()> job)
{
    m_working = true;
    m_loading->setEnabled(false);
    m_watcher.setFuture(QtConcurrent::run(std::move(job)));
}

void CDecoderDisplayBox::waitForWorker()
{
    // The finished signal is queued to this thread: apply the result now. A pending decoder
    // starts another read, which is waited for too.
    while (m_working) {
        m_watcher.waitForFinished();
        onWorkerFinished();
    }
}

void CDecoderDisplayBox::onWorkerFinished()
{
    // waitForWorker may have applied the result by calling here directly; the finished signal that
    // still arrives then must not apply it twice.
    if (!m_working)
        return;
    // Must fall before the pending branch below: showDecoder would otherwise find the box busy and
    // merely queue the decoder again.
    m_working = false;
    m_loading->setEnabled(true);
    const Outcome outcome = m_watcher.result();
    if (outcome.isRead) {
        if (m_pendingDecoder) {
            // Another decoder was asked for meanwhile: read that one instead.
            const int next = m_pendingDecoder;
            m_pendingDecoder = 0;
            if (!showDecoder(next))
                hide();
            // The next read may already be running at this point, so a listener that needs an idle
            // box has to ask isBusy.
            emit workerFinished();
            return;
        }
        // A read must return more than 0 to count; 0 is a failure too, as in the drop's job.
        if (outcome.result <= 0) {
            FancyMessageBox::showMessage(tr("Get digital channel config failed."));
            hide();
            emit workerFinished();
            return;
        }
        m_block = outcome.block;
        // The split makes the tiles a larger decoder needs: label them once they are there.
        changePageNo(m_windowCount);
        labelWindows();
        emit workerFinished();
        return;
    }
    // assignments and results run in parallel: the job appends exactly one result per assignment.
    for (int i = 0; i < outcome.assignments.size(); ++i) {
        const Assignment& done = outcome.assignments[i];
        const int result = outcome.results.value(i);
        if (result == PELK_ERR_DECODER_SOURCE) {
            // The library refused the camera before the decoder was written: name both and why.
            Pelk_DeviceInfo decoder;
            Pelk_DeviceInfo camera;
            if (m_logic && m_logic->getDeviceInfo(outcome.decoder, &decoder) == 1
                && m_logic->getDeviceInfo(done.device, &camera) == 1) {
                FancyMessageBox::showMessage(CLogicTexts::decoderSourceText(decoder, camera));
            } else {
                // Either device may have left the list while the job ran; the plain error text
                // needs neither.
                FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
            }
            continue;
        }
        if (result < 0) {
            FancyMessageBox::showMessage(tr("set channel failed"));
            // The tile keeps its old label, and the other assignments are still reported.
            continue;
        }
        const QString address = QString::fromUtf8(done.source.address);
        const QString name = cameraName(m_devices, address, done.source.port, done.source.channel);
        // A camera that is not in the list is shown by address and channel counted from 1, so
        // channel 2 ends in ":3". The sum is made in 64 bits so that it cannot overflow.
        m_videoWnd->setWndMessage(
            m_videoWnd->wndHandleAt(done.window),
            !name.isEmpty() ? name : address + QLatin1Char(':') + QString::number(qint64(done.source.channel) + 1));
    }
    // Empty when no write succeeded, and then the block known so far stays. Otherwise it is the
    // block of the last successful write.
    if (!outcome.block.isEmpty())
        m_block = outcome.block;
    emit workerFinished();
}

void CDecoderDisplayBox::labelWindows()
{
    const auto named = [this](const QString& address, int port, int channel) {
        return cameraName(m_devices, address, port, channel);
    };
    // Tiles run through the analog channels first, then the digital ones: with 4 analog channels
    // tile 4 is digital channel 0. Spare tiles are labelled too, so with 16 digital channels and
    // 25 tiles the last asks for digital channel 20.
    for (int i = 0; i < m_windowCount; ++i) {
        const QString text =
            i < m_analog ? tr("Analog Channel") : DigitalChannelBlock::label(m_block, i - m_analog, named);
        m_videoWnd->setWndMessage(m_videoWnd->wndHandleAt(i), text);
    }
}

QString CDecoderDisplayBox::windowLabel(int index) const
{
    CVideoWidget* tile = m_videoWnd->wndWidget(m_videoWnd->wndHandleAt(index));
    return tile ? tile->renderArea()->message() : QString();
}

void CDecoderDisplayBox::changePageNo(int nCount)
{
    m_windowCount = nCount;
    // In sync mode the decoder is asked first and the tiles follow only if it agrees. Without it
    // the split is changed on screen alone.
    if (m_syncCheck->isChecked() && m_logic && m_logic->setDecoderSplit(m_decoder, nCount, 0) < 0) {
        FancyMessageBox::showMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    m_videoWnd->SetShowWndNum(nCount);
}

void CDecoderDisplayBox::onRightMenu(void*) {}

void CDecoderDisplayBox::onVideoClosed(QString, void* hWnd)
{
    m_videoWnd->refreshWnd(hWnd);
}

void CDecoderDisplayBox::onShowModeChanged(void*, int) {}

// Switching sync on sends the present split once; later changes go through changePageNo. Switching
// it off sends nothing.
void CDecoderDisplayBox::onSyncWndMode(bool checked)
{
    if (!checked)
        return;
    if (m_logic && m_logic->setDecoderSplit(m_decoder, m_windowCount, 0) < 0) {
        FancyMessageBox::showMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    m_videoWnd->SetShowWndNum(m_windowCount);
}

// Drag events arrive at the video frame inside a tile, so the search compares that inner widget
// and returns the handle of the tile around it, or null if none matches.
void* CDecoderDisplayBox::handleOf(QObject* watched) const
{
    for (int i = 0; i < m_videoWnd->wndCount(); ++i) {
        void* handle = m_videoWnd->wndHandleAt(i);
        CVideoWidget* tile = m_videoWnd->wndWidget(handle);
        if (tile && static_cast<QObject*>(tile->renderArea()->videoFrame()) == watched)
            return handle;
    }
    return nullptr;
}

bool CDecoderDisplayBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!watched->isWidgetType())
            break;
        // While the decoder is being read or written no drop is taken.
        event->setAccepted(!m_working);
        // Returning true ends the event here, so the watched widget cannot overturn the answer. Qt
        // delivers a drop only where the drag was accepted.
        return true;
    case QEvent::Drop:
        if (!watched->isWidgetType())
            break;
        onDrop(handleOf(watched), static_cast<QDropEvent*>(event));
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// Checks from the decoder to the source and fills `out` only when all of them pass. The decoder's
// counts are fetched afresh rather than taken from m_analog and m_digital.
bool CDecoderDisplayBox::prepareAssignment(int index, int sourceDevice, int sourceChannel, Assignment& out) const
{
    ITvWallLogic* logic = m_logic;
    Pelk_DeviceInfo decoder;
    if (!logic || logic->getDeviceInfo(m_decoder, &decoder) != 1)
        return false;
    const int analog = clampChannels(decoder.AnalogChan);
    const int digital = clampChannels(decoder.DigitalChan);
    // With 4 analog and 16 digital channels, window 20 is refused here, window 3 is refused below
    // as analog, and window 6 becomes digital channel 2.
    if (index < 0 || index >= analog + digital) {
        FancyMessageBox::showMessage(tr("Set channel failed, check channel is exist."));
        return false;
    }
    if (index < analog) {
        FancyMessageBox::showMessage(tr("This channel is an analog channel."));
        return false;
    }
    Pelk_DeviceInfo source;
    if (logic->getDeviceInfo(sourceDevice, &source) != 1 || source.loginHandle <= 0) {
        FancyMessageBox::showMessage(tr("The device is not Online."));
        return false;
    }
    // A source with 8 analog channels can give channels 0 to 7. A camera dropped as a device asks
    // for channel 0 and so must report at least one.
    if (sourceChannel < 0 || sourceChannel >= source.AnalogChan) {
        // A recorder's digital channels come from elsewhere and cannot be forwarded.
        FancyMessageBox::showMessage(tr("Digital channel can not set."));
        return false;
    }
    out.window = index;
    out.channel = index - analog;
    out.device = sourceDevice;
    // The texts are copied as bytes so that the job need not look up the device from its thread.
    out.source.userName = FieldText::read(source.UserName).toUtf8();
    out.source.password = FieldText::read(source.Password).toUtf8();
    out.source.address = FieldText::read(source.Address).toUtf8();
    out.source.port = source.Port;
    out.source.channel = sourceChannel;
    out.source.deviceType = source.DeviceType;
    return true;
}

void CDecoderDisplayBox::onDrop(void* hWnd, QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(DecoderDrag::kMimeType)))
        return;
    // A drag can outlast the moment a job starts, so the drop is checked again: a second job must
    // not replace the running one.
    if (m_working) {
        event->ignore();
        return;
    }
    bool complete = false;
    const QList<DecoderDrag::Record> records =
        DecoderDrag::read(mime->data(QString::fromLatin1(DecoderDrag::kMimeType)), &complete);
    // A damaged record list is refused whole, including the records that could be read.
    if (!complete) {
        event->ignore();
        return;
    }
    QList<Assignment> assignments;
    for (const DecoderDrag::Record& record : records) {
        int device = 0;
        int channel = 0;
        // The Id role means different things: for a camera it is the device, for a channel node it
        // is the channel number, with the device in OwnerDevice.
        if (record.intRole(ItemRole::TreeDeviceType) == kCameraType) {
            device = record.idRole(ItemRole::Id);
        } else if (record.intRole(ItemRole::Kind) == NodeKind::Channel) {
            device = record.idRole(ItemRole::OwnerDevice);
            channel = record.intRole(ItemRole::Id);
        } else {
            continue;
        }
        // Accepting with IgnoreAction tells the drag's source that nothing was moved. This comes
        // before the checks, so a refused camera ends its drag the same way.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        Assignment assignment;
        // Every record aims at the tile under the cursor. Two cameras dropped on window 6 are
        // written to the same channel one after the other, and the last successful write stands.
        if (prepareAssignment(m_videoWnd->indexOfWnd(hWnd), device, channel, assignment))
            assignments.append(assignment);
    }
    if (assignments.isEmpty())
        return;
    ITvWallLogic* logic = m_logic;
    const int decoder = m_decoder;
    startWorker([logic, decoder, assignments] {
        Outcome outcome;
        outcome.decoder = decoder;
        outcome.isRead = false;
        outcome.assignments = assignments;
        // One failure does not stop the rest; each assignment has its own read and write.
        for (const Assignment& assignment : assignments) {
            // Each write goes out only over a block this very read brought in.
            QByteArray block(DigitalChannelBlock::kSize, '\0');
            int result = logic->getDeviceConfig_V2(decoder, assignment.channel, kConfigId, block.data(),
                                                   DigitalChannelBlock::kSize, -1);
            if (result > 0) {
                DigitalChannelBlock::assign(block, assignment.channel, assignment.source);
                result = logic->setDeviceConfig_V2(decoder, assignment.channel, kConfigId, block.data(),
                                                   DigitalChannelBlock::kSize);
                if (result >= 0)
                    outcome.block = block;
            } else {
                // The code of a failed read is not kept: it reaches onWorkerFinished as -1 and
                // gets the general message.
                result = -1;
            }
            outcome.results.append(result);
        }
        return outcome;
    });
}

void CDecoderDisplayBox::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
}

void CDecoderDisplayBox::hideEvent(QHideEvent*) {}
