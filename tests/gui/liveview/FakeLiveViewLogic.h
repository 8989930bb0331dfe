// A live-view slice that records what the live view asks and answers with what a test sets:
// the live view's widgets run on it without the library.
#pragma once

#include "ground/CLogicSignals.h"
#include "ground/ILiveViewLogic.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <tuple>

// Calls a test wants to check append their arguments to public lists in call order, and questions
// about recording are answered from two sets, manual and plans, which the start, stop and disable
// calls change in turn. A test seeds the sets, the result fields and settings, drives the widgets,
// then compares the lists. Nothing here empties a list, so a test that checks several cases clears
// them between cases.
class FakeLiveViewLogic : public ILiveViewLogic
{
public:
    // IDisplayLogic
    int createPlayWindow(int wnd, uintptr_t, int kind) override
    {
        created << qMakePair(wnd, kind);
        return 1;
    }
    // Both out pointers stay unwritten, so a caller must go by the 0.
    int getWndChannelInfo(int, int*, int*) override { return 0; } // nothing plays before the page
    int setPlayRenderStatus(int first, int last, int flag) override
    {
        render << std::make_tuple(first, last, flag);
        return 1;
    }
    int stopPreviewByWnd(int wnd) override
    {
        stopped << wnd;
        return 1;
    }
    // A window held by both sets still answers 1 after stopRecord, which takes it out of manual
    // alone.
    int isRecording(int wnd) override { return manual.contains(wnd) || plans.contains(wnd) ? 1 : 0; }
    int isManualRecording(int wnd) override { return manual.contains(wnd) ? 1 : 0; }
    int startRecord(int wnd) override
    {
        started << wnd;
        // The request is logged even when refused: with startResult -1, started holds the window
        // but manual does not gain it.
        if (startResult > 0)
            manual.insert(wnd);
        return startResult;
    }
    int stopRecord(int wnd) override
    {
        stoppedRecords << wnd;
        // Removing a window that is not in manual does nothing, and the call still answers 1. A
        // plan's recording goes on, since plans is left as it was.
        manual.remove(wnd);
        return 1;
    }
    bool recordsByPlan(int wnd) override { return plans.contains(wnd); }
    int disableRecordPlan(int wnd) override
    {
        disabledPlans << wnd;
        // The plan goes whatever disableResult says, so a result of 0 plays the case of a plan
        // that is disabled while the change could not be saved.
        plans.remove(wnd);
        return disableResult;
    }
    // The caller gets a copy of settings as they stand at the call, so a test fills in its disks
    // before the press that asks for them.
    int getRecordSettings(Pelk_RecordSettings* out) override
    {
        *out = settings;
        return 1;
    }
    int captureByWnd(int, int, const QString&) override { return 1; }
    int switchSound(int) override { return 1; }
    int openSound(int) override { return 1; }
    int closeSound(int) override { return 1; }
    int setColorInfo(int, const Pelk_ColorInfo*) override { return 1; }
    int getColorInfo(int, Pelk_ColorInfo*) override { return 1; }
    int displayRegion(int, const void*, const void*, int, int, bool) override { return 1; }
    bool getUserPower(int) override { return true; }
    QString deviceName(int) override { return QString(); }

    // IDeviceTreeLogic
    CLogicSignals* notifier() override { return &m_notifier; }
    int removeViewProject(int) override { return 1; }

    // ILiveViewLogic
    int startPreview(int, int, int, int) override { return 1; }
    int stopPreview(int, int) override { return 1; }
    int startPreviewAllChannels(int, int, int, int, int) override { return 1; }
    int stopPreviewAllChannels(int) override { return 1; }
    int sendPTZCommand(int, int, int, int) override { return 1; }
    int setFishEyeMode(int, int) override { return 1; }
    int startTalk(int) override { return 1; }
    int stopTalk(int) override { return 1; }
    void onUpdateTalkStatus(long, int) override {}
    int createViewProject(const QString&, int, int) override { return 1; }
    int getViewProject(int, Pelk_ViewProjectInfo*) override { return 0; }
    // The page is not owned: m_tourPage is a QPointer, so tourPage() answers null once the page is
    // deleted.
    void setTourPage(QObject* page) override { m_tourPage = page; }
    QObject* tourPage() const override { return m_tourPage; }
    int startTour(int) override { return 0; }
    int stopTour() override { return 1; }
    int isTouring() override { return 0; }
    int loadTourProjects() override { return 1; }
    int getTourProjectsCount() override { return 0; }
    int getTourProject(int, Pelk_ProjectInfo*) override { return 0; }
    int tourProjectNamed(const QString&) override { return 0; }
    int appendTourProject(Pelk_ProjectInfo*) override { return 0; }
    int editTourProject(int, const Pelk_ProjectInfo*) override { return 0; }
    int removeTourProject(int) override { return 0; }
    int getDeviceInfo(int, Pelk_DeviceInfo*) override { return 0; }
    int getFirstDevice(Pelk_DeviceInfo*) override { return 0; }
    int getNextDevice(Pelk_DeviceInfo*) override { return 0; }
    int rebootDevice(int) override { return 1; }
    int sycDeviceTime(int) override { return 1; }
    int removeGroup(int) override { return 1; }

    QList<QPair<int, int>> created;          // (window, kind)
    // The last window is exclusive: nine tiles from window 64 give (64, 73, 1) and then (73, 128,
    // 0).
    QList<std::tuple<int, int, int>> render; // (first, last, on)
    QList<int> stopped;
    QList<int> started; // the operator's recordings asked for
    QList<int> stoppedRecords;
    QList<int> disabledPlans;
    QSet<int> manual; // windows the operator records
    QSet<int> plans;  // windows their plan records
    int startResult = 1;
    int disableResult = 1;
    Pelk_RecordSettings settings;

private:
    CLogicSignals m_notifier;
    QPointer<QObject> m_tourPage;
};
