// What the live-view pages and their tools ask of the client library: opening and closing
// channels in the page's windows, recording, sound, PTZ, talk and fish-eye, the saved views, the
// tour and its projects, and the device requests of the tree (reboot, clock, group removal).
// Its tiles' needs are the display slice, its device panel's the tree slice; answers come as
// the signals of `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "ground/IDeviceTreeLogic.h"
#include "ground/IDisplayLogic.h"

#include "PelkClient.h"

#include <QString>

class QObject;

class ILiveViewLogic : public virtual IDisplayLogic, public virtual IDeviceTreeLogic
{
public:
    ~ILiveViewLogic() override = default;

    virtual int startPreview(int device, int channel, int wnd, int stream) = 0;
    virtual int stopPreview(int device, int channel) = 0;
    virtual int startPreviewAllChannels(int device, int startWnd, int rangeFirstWnd, int stream, int rangeCount) = 0;
    virtual int stopPreviewAllChannels(int device) = 0;
    virtual int sendPTZCommand(int wnd, int command, int value1, int value2) = 0;
    virtual int setFishEyeMode(int wnd, int mode) = 0;
    virtual int startTalk(int device) = 0;
    virtual int stopTalk(int device) = 0;
    virtual void onUpdateTalkStatus(long device, int status) = 0;

    virtual int createViewProject(const QString& name, int firstWnd, int count) = 0;
    virtual int getViewProject(int projectId, Pelk_ViewProjectInfo* out) = 0;

    // The page whose tile count follows the running tour's steps, or null.
    virtual void setTourPage(QObject* page) = 0;
    virtual QObject* tourPage() const = 0;
    virtual int startTour(int firstWnd) = 0;
    virtual int stopTour() = 0;
    virtual int isTouring() = 0;
    virtual int loadTourProjects() = 0;
    virtual int getTourProjectsCount() = 0;
    virtual int getTourProject(int tourIndex, Pelk_ProjectInfo* out) = 0;
    // The index of the stored tour project of that name (names compare as stored); 0 when none.
    virtual int tourProjectNamed(const QString& name) = 0;
    virtual int appendTourProject(Pelk_ProjectInfo* project) = 0;
    virtual int editTourProject(int tourIndex, const Pelk_ProjectInfo* project) = 0;
    virtual int removeTourProject(int tourIndex) = 0;

    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
    virtual int getFirstDevice(Pelk_DeviceInfo* out) = 0;
    virtual int getNextDevice(Pelk_DeviceInfo* out) = 0;
    virtual int rebootDevice(int device) = 0;
    virtual int sycDeviceTime(int device) = 0;
    virtual int removeGroup(int groupId) = 0;
};
