// The facade's live view: windows opened and stopped, their sound, talk, PTZ, colours and
// recording, the saved views and the tours, and reopening the windows of a device that returned.
#include "ground/CGlobalLogic.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/COperatorNotice.h"
#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReconnect, "orvane.shell.reconnect", QtInfoMsg)

using FacadeSupport::utf8;
using FacadeSupport::viewNameInfo;

namespace {

// An alarm recording goes on this long after the alarm.
constexpr int kSecondsAfterAlarm = 15;

} // namespace

int CGlobalLogic::createPlayWindow(int wnd, uintptr_t windowHandle, int kind)
{
    return Pelk_Client_CreatePlayWindow(wnd, windowHandle, kind);
}
int CGlobalLogic::getWndChannelInfo(int wnd, int* deviceId, int* channel)
{
    return Pelk_Client_GetWndChannelInfo(wnd, deviceId, channel);
}
int CGlobalLogic::startTalk(int device)
{
    return Pelk_Client_StartTalk(device);
}
int CGlobalLogic::stopTalk(int device)
{
    m_talkWatch.stop(device);
    return Pelk_Client_StopTalk(device);
}
int CGlobalLogic::isWindowPlaying(int wnd)
{
    return Pelk_Client_IsWindowPlaying(wnd);
}
int CGlobalLogic::displayRegion(int wnd, const void* region, const void* secondRegion, int value1, int value2,
                                bool enable)
{
    return Pelk_Client_DisplayRegion(wnd, region, secondRegion, value1, value2, enable ? 1 : 0);
}
int CGlobalLogic::getVideoSize(int wnd, int* width, int* height)
{
    return Pelk_Client_GetVideoSize(wnd, width, height);
}
int CGlobalLogic::captureByWnd(int wnd, int reserved, const QString& path)
{
    return Pelk_Client_CaptureByWnd(wnd, reserved, path.isEmpty() ? nullptr : utf8(path).constData());
}
int CGlobalLogic::isRecording(int wnd)
{
    return Pelk_Client_isRecording(wnd);
}
int CGlobalLogic::openSound(int wnd)
{
    return Pelk_Client_OpenSound(wnd);
}
int CGlobalLogic::closeSound(int wnd)
{
    return Pelk_Client_CloseSound(wnd);
}
int CGlobalLogic::sendPTZCommand(int wnd, int command, int value1, int value2)
{
    if (const int refused = refuseWithout(AppRights::Ptz))
        return refused;
    return Pelk_Client_SendPTZCommand(wnd, command, value1, value2);
}

int CGlobalLogic::getTourProjectsCount()
{
    return Pelk_Client_GetTourProjectsCount();
}
int CGlobalLogic::getTourProject(int tourIndex, Pelk_ProjectInfo* out)
{
    return Pelk_Client_GetTourProject(tourIndex, out);
}
int CGlobalLogic::editTourProject(int tourIndex, const Pelk_ProjectInfo* project)
{
    if (const int refused = refuseWithout(AppRights::LiveView))
        return refused;
    return Pelk_Client_EditTourProject(tourIndex, project);
}
int CGlobalLogic::startTour(int firstWnd)
{
    return Pelk_Client_StartTour(firstWnd);
}
int CGlobalLogic::stopTour()
{
    return Pelk_Client_StopTour();
}
int CGlobalLogic::isTouring()
{
    return Pelk_Client_IsTouring();
}
int CGlobalLogic::removeViewProject(int projectId)
{
    if (const int refused = refuseWithout(AppRights::LiveView))
        return refused;
    return Pelk_Client_RemoveViewProject(projectId);
}
// The display areas name a range by its end (the window after the last one), or -1 for the first
// window alone; the export takes the last window itself. Passed on as it stands, a smaller split
// on one live page switched off the first tile of the next page too.
int CGlobalLogic::setPlayRenderStatus(int first, int end, int flag)
{
    return Pelk_Client_SetPlayRenderStatus(first, end == -1 ? first : end - 1, flag);
}
int CGlobalLogic::stopAllRecord()
{
    return Pelk_Client_StopAllRecord();
}
// The library's export takes no arguments: it stops every alarm recording.
int CGlobalLogic::stopAlarmRecord(int, int, int)
{
    return Pelk_Client_StopAlarmRecord();
}
int CGlobalLogic::startManualRecord(int wnd, const QString& path)
{
    return Pelk_Client_StartManualRecord(wnd, 0, path.isEmpty() ? nullptr : utf8(path).constData());
}
int CGlobalLogic::stopManualRecord(int wnd)
{
    return Pelk_Client_StopManualRecord(wnd);
}
int CGlobalLogic::startPreviewAll(int stream)
{
    return Pelk_Client_StartPreviewAll(stream);
}
int CGlobalLogic::setColorInfo(int wnd, const Pelk_ColorInfo* in)
{
    return in ? Pelk_Client_SetColorInfo(wnd, in) : -1;
}
int CGlobalLogic::getColorInfo(int wnd, Pelk_ColorInfo* out)
{
    return out ? Pelk_Client_GetColorInfo(wnd, out) : -1;
}

int CGlobalLogic::loadViewProjects()
{
    emit clearViewProjects();
    Pelk_ViewProjectInfo view;
    for (int result = Pelk_Client_GetFirstViewProject(&view); result == 1;
         result = Pelk_Client_GetNextViewProject(&view))
        emit viewProjectAdded(view.ProjectID, FieldText::read(view.Name));
    return 1;
}

int CGlobalLogic::createViewProject(const QString& name, int firstWnd, int count)
{
    if (const int refused = refuseWithout(AppRights::LiveView))
        return refused;
    const int id = Pelk_Client_CreateViewProject(utf8(name).constData(), firstWnd, count);
    if (id > 0) {
        emit viewProjectAdded(id, name);
        writeOperationLog(PELK_OP_SAVE_VIEW, -1, -1, viewNameInfo(name));
    }
    return id;
}

int CGlobalLogic::getViewProject(int projectId, Pelk_ViewProjectInfo* out)
{
    const int result = Pelk_Client_GetViewProject(projectId, out);
    if (result >= 1 && out)
        writeOperationLog(PELK_OP_CALL_VIEW, -1, -1, viewNameInfo(FieldText::read(out->Name)));
    return result;
}

int CGlobalLogic::loadTourProjects()
{
    Pelk_ProjectInfo project;
    for (int result = Pelk_Client_GetFirstTourProject(&project); result == 1;
         result = Pelk_Client_GetNextTourProject(&project))
        emit projectAdded(project);
    return 1;
}

int CGlobalLogic::tourProjectNamed(const QString& name)
{
    Pelk_ProjectInfo project;
    for (int result = Pelk_Client_GetFirstTourProject(&project); result == 1;
         result = Pelk_Client_GetNextTourProject(&project))
        if (FieldText::read(project.Name) == name)
            return project.TourIndex;
    return 0;
}

int CGlobalLogic::appendTourProject(Pelk_ProjectInfo* project)
{
    if (const int refused = refuseWithout(AppRights::LiveView))
        return refused;
    const int result = Pelk_Client_AppendTourProject(project);
    if (result >= 1 && project)
        emit projectAdded(*project);
    return result;
}

int CGlobalLogic::removeTourProject(int tourIndex)
{
    if (const int refused = refuseWithout(AppRights::LiveView))
        return refused;
    const int result = Pelk_Client_RemoveTourProject(tourIndex);
    if (result >= 1)
        emit projectRemoved(tourIndex);
    return result;
}

int CGlobalLogic::startPreview(int device, int channel, int wnd, int stream)
{
    // Its windows close with its removal; one opened meanwhile would hold the logout up.
    if (m_removal->isRemoving(device))
        return PELK_ERR_DEVICE_OFFLINE;
    CGlobalData::instance()->askWindow(wnd, device, channel, stream);
    return Pelk_Client_StartPreview(device, wnd, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int wnd)
{
    CGlobalData::instance()->releaseWindow(wnd);
    return Pelk_Client_StopPreviewByWnd(wnd);
}

int CGlobalLogic::stopPreview(int device, int channel)
{
    CGlobalData::instance()->releaseChannel(device, channel);
    return Pelk_Client_StopPreview(device, channel);
}

int CGlobalLogic::startPreviewAllChannels(int device, int startWnd, int rangeFirstWnd, int stream, int rangeCount)
{
    if (m_removal->isRemoving(device))
        return PELK_ERR_DEVICE_OFFLINE;
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    const int channels = record.AnalogChan + record.DigitalChan;
    const int rangeEnd = rangeFirstWnd + rangeCount;
    CGlobalData* data = CGlobalData::instance();
    // Every channel of the device leaves wherever it plays, each with one stop. A window of the
    // range is stopped only when it holds another device's channel: one of this device's was
    // stopped with its channel, and an empty one has nothing to stop.
    for (int i = 0; i < channels; ++i)
        stopPreview(device, i);
    for (int i = 0; startWnd + i < rangeEnd && i < channels; ++i) {
        const int wnd = startWnd + i;
        int index = 0;
        const CLiveLayoutModel* layout = data->liveLayoutOf(wnd, &index);
        const CLiveLayoutModel::Tile shown = layout ? layout->tile(index) : CLiveLayoutModel::Tile();
        if (!layout || ((shown.asked || shown.state == CLiveLayoutModel::Playing) && shown.device != device))
            stopPreviewByWnd(wnd);
        data->askWindow(wnd, device, i, stream);
        Pelk_Client_StartPreview(device, wnd, i, stream, 1);
    }
    return read;
}

void CGlobalLogic::keepLiveWindowReport(int code, int a, int b, int c, int d, intptr_t p1)
{
    // Window numbers: in a, the picture size's; in d, the sound's; in c, the others'.
    const int wnd = code == PELK_EVENT_PICTURE_SIZE ? a : code == PELK_EVENT_SOUND_SWITCHED ? d : c;
    int index = 0;
    CLiveLayoutModel* layout = CGlobalData::instance()->liveLayoutOf(wnd, &index);
    if (!layout)
        return;
    switch (code) {
    case PELK_EVENT_VIDEO_OPENED:
        layout->opened(index, a, b);
        break;
    case PELK_EVENT_VIDEO_CLOSED:
        if (d < 0)
            layout->refused(index, a, b, d);
        else
            layout->closed(index);
        break;
    case PELK_EVENT_WINDOW_RECONNECTING:
        layout->reconnecting(index, a, b, d);
        break;
    case PELK_EVENT_PICTURE_SIZE:
        layout->notePictureSize(index, b, c);
        break;
    case PELK_EVENT_LOCAL_RECORD_STARTED:
        layout->noteRecording(index, p1 != 0);
        break;
    case PELK_EVENT_LOCAL_RECORD_STOPPED:
        layout->noteRecording(index, p1 == 0);
        break;
    case PELK_EVENT_MANUAL_RECORD_FAILED:
        layout->noteRecording(index, false);
        break;
    // The operator's own recording, also one that goes on by itself after an outage (the
    // plan's has the two reports above).
    case PELK_EVENT_PLAN_RECORD_STARTED:
        if (p1 == 1)
            layout->noteRecording(index, true);
        break;
    // Whatever ended it (a click, the window closed or given another camera, a full disk), the
    // tile's button goes off; a lost channel's recording goes on once it is back, and its
    // button stays.
    case PELK_EVENT_PLAN_RECORD_STOPPED:
        if (p1 == 1 && d != PELK_RECORD_STOP_DEVICE_OFFLINE && d != PELK_RECORD_STOP_STREAM_LOST)
            layout->noteRecording(index, false);
        break;
    case PELK_EVENT_SOUND_SWITCHED:
        if (soundRefused(static_cast<int>(p1)))
            layout->noteSoundRefused(index, static_cast<int>(p1));
        break;
    default:
        break;
    }
}

int CGlobalLogic::stopPreviewAllChannels(int device)
{
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    for (int i = 0; i < record.AnalogChan + record.DigitalChan; ++i)
        stopPreview(device, i);
    return read;
}

int CGlobalLogic::captureByChannel(int device, int channel, int value)
{
    return Pelk_Client_CaptureByChannel(device, channel, value, nullptr);
}

// What the operator records is a manual recording of the window's channel, indexed as such,
// into the record folder; the window's record plan is a separate recording the plan check
// starts and stops.
int CGlobalLogic::startRecord(int wnd)
{
    return Pelk_Client_StartManualRecord(wnd, 0, nullptr);
}
int CGlobalLogic::stopRecord(int wnd)
{
    return Pelk_Client_StopManualRecord(wnd);
}
int CGlobalLogic::isManualRecording(int wnd)
{
    return Pelk_Client_isManualRecording(wnd);
}

bool CGlobalLogic::recordsByPlan(int wnd)
{
    Pelk_RecordPlan plan;
    return Pelk_Client_GetRecordPlan(wnd, &plan) == 1 && plan.Enable != 0;
}

int CGlobalLogic::disableRecordPlan(int wnd)
{
    if (const int refused = refuseWithout(AppRights::Recording))
        return refused;
    Pelk_RecordPlan plan;
    if (Pelk_Client_GetRecordPlan(wnd, &plan) != 1)
        return 1; // no plan: nothing records by one
    plan.Enable = 0;
    Pelk_Client_HoldRecordPlan(wnd, 0);
    return Pelk_Client_SetRecordPlan(&plan);
}

int CGlobalLogic::switchSound(int wnd)
{
    return Pelk_Client_isSounding(wnd) ? Pelk_Client_CloseSound(wnd) : Pelk_Client_OpenSound(wnd);
}

int CGlobalLogic::startAlarmRecord(int device, int channel, int alarmType)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int begin = static_cast<int>(now - CAppSettings::getPreRecordTime());
    const int end = static_cast<int>(now + kSecondsAfterAlarm);
    return Pelk_Client_StartAlarmRecord(device, channel, alarmType, begin, end);
}

int CGlobalLogic::setDecoderSplit(int device, int windowCount, int value)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    int32_t block[2] = {decoderSplitCode(windowCount), value};
    return Pelk_Client_SetDeviceConfig(device, 0, 0, block, static_cast<int>(sizeof block));
}

int CGlobalLogic::setFishEyeMode(int wnd, int mode)
{
    // The mode is written to the camera's fish-eye settings, as the configuration pages do.
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    int device = 0;
    int channel = 0;
    if (Pelk_Client_GetWndChannelInfo(wnd, &device, &channel) < 0) {
        device = 0;
        channel = 0;
    }
    return Pelk_Client_SetFishEyeMode(device, channel, mode);
}

int CGlobalLogic::setAiFaceInfo(int wnd, Pelk_AIFaceInfo_CV_Face* faces, unsigned char* picture, int width, int height)
{
    emit emitSetAiFaceInfo(wnd, faces, picture, width, height);
    return 0;
}

void CGlobalLogic::reopenDeviceVideo(int device)
{
    Pelk_DeviceInfo record;
    if (Pelk_Client_GetDeviceInfo(device, &record) < 1)
        return;
    CGlobalData* data = CGlobalData::instance();
    const int channels = record.AnalogChan + record.DigitalChan;
    for (int i = 0; i < channels; ++i) {
        int wnd = 0;
        int stream = 0;
        if (data->findRestoredWnd(device, i, &wnd, &stream)) {
            if (!Pelk_Client_IsWindowPlaying(wnd))
                startPreview(device, i, wnd, stream);
            continue;
        }
        const bool found = data->findReconnectWnd(device, i, &wnd, &stream);
        qCDebug(lcReconnect) << "device " << device << "channel " << i << "WndNo " << (found ? wnd : -1)
                             << "need reconnect real play = " << (found ? 1 : 0);
        if (!found)
            continue;
        // The tile waits for this channel, so it opens whatever the library's window still
        // shows: the stop that freed it (the loss's, or an edit's) may be answered only after
        // the login, and a window skipped as still playing then stayed empty for good. The
        // open stops what plays first, and that late answer leaves a window opened after it.
        data->removeReconnectWnd(device, i);
        m_previewsReopened.insert({device, i});
        startPreview(device, i, wnd, stream);
        qCDebug(lcReconnect) << "start real play window no = " << wnd;
    }
}

QList<int> CGlobalLogic::plannedWindows()
{
    QList<int> windows;
    for (int wnd = 0; wnd < CGlobalData::kPageCount * CGlobalData::kWindowsPerPage; ++wnd) {
        if (recordsByPlan(wnd))
            windows << wnd;
    }
    return windows;
}

void CGlobalLogic::restoreLiveWindows(const QString& userFolder, bool resumeAll, ILiveViewPages* pages)
{
    CGlobalData* data = CGlobalData::instance();
    const QList<int> planned = plannedWindows();
    const QSet<int> plannedSet(planned.begin(), planned.end());
    const auto byPlan = [&plannedSet](int wnd) { return plannedSet.contains(wnd); };
    std::function<bool(int)> keep;
    if (!resumeAll)
        keep = byPlan;
    // A window the page's split hides played on only because it recorded: it comes back when
    // its plan still records it; the operator's own recording ended with the run.
    data->restorePreview(userFolder, pages, keep, byPlan);

    // A window whose plan is enabled records only what plays in it: the operator is told of
    // those that get nothing to play, also when their camera is no longer in the device list.
    QSet<int> devices;
    QSet<int> withCamera;
    for (const sPlayingWnd& entry : data->getRestoredWnds()) {
        Pelk_DeviceInfo record;
        if (Pelk_Client_GetDeviceInfo(entry.deviceId, &record) < 1)
            continue;
        devices.insert(entry.deviceId);
        withCamera.insert(entry.wnd);
    }
    QList<int> without;
    for (int wnd : planned) {
        if (!withCamera.contains(wnd))
            without << wnd;
    }
    // Raised while the program starts, under whatever opens then: a toast would fade unread.
    // A plan for every window leaves most of them without a camera: the numbers fold into
    // ranges, or give way to their count, so the box stays readable.
    const QString numbers = CLogicTexts::windowNumbers(without);
    if (without.size() == 1)
        COperatorNotice::raiseLasting(
            tr("Window %1 has an enabled record plan but no camera: it records nothing until a camera "
               "is opened in it.")
                .arg(without.first() + 1));
    else if (!without.isEmpty() && numbers.isEmpty())
        COperatorNotice::raiseLasting(
            tr("%1 windows have an enabled record plan but no camera: they record nothing until a "
               "camera is opened in them.")
                .arg(without.size()));
    else if (!without.isEmpty())
        COperatorNotice::raiseLasting(
            tr("Windows %1 have an enabled record plan but no camera: they record nothing until a "
               "camera is opened in them.")
                .arg(numbers));

    // A device that logged in before the windows were restored reports no login again.
    for (int device : devices) {
        Pelk_DeviceInfo record;
        if (Pelk_Client_GetDeviceInfo(device, &record) >= 1 && record.loginHandle > 0)
            reopenDeviceVideo(device);
    }
    data->keepPreviewCurrent(userFolder);
}
