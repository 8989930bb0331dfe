// What the live view does with the device tree's device and group requests that need no video
// window: reboot, clock synchronisation and group removal. Questions come first where the
// request cannot be undone; refusals show the library's error text.
#pragma once

#include <QObject>

class CDeviceTrees;
class ILiveViewLogic;
class QWidget;

class CTreeCommandHandler : public QObject
{
    Q_OBJECT
public:
    // Questions open over `dialogParent`'s window; `logic` is the live slice of the facade (not
    // owned; it outlives the page); `devices` names a group and counts its devices.
    CTreeCommandHandler(ILiveViewLogic* logic, const CDeviceTrees& devices, QWidget* dialogParent);

public slots:
    void onRebootDevice(long device);
    void onSynDeviceTime(long device);
    void onSyncDeviceTimeByGroup(long group);
    void onRemoveGroup(long group);

private:
    QWidget* questionParent() const;

    ILiveViewLogic* m_logic;
    const CDeviceTrees& m_devices;
    QWidget* m_dialogParent;
};
