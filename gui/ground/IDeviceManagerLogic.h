// What the Device Manager and Batch Upgrade windows ask of the client library: groups, adding,
// editing and removing devices, the LAN search, changing a found device's address, the batch
// firmware upgrade, the vendors offered and the operator logged in. Their answers come as the
// signals of `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "PelkClient.h"

#include <QList>
#include <QString>

class CLogicSignals;

class IDeviceManagerLogic
{
public:
    virtual ~IDeviceManagerLogic() = default;

    // The object whose device-manager signals answer the calls below.
    virtual CLogicSignals* notifier() = 0;

    virtual int addGroup(const QString& name) = 0;
    virtual int getGroupList(Pelk_DeviceGroupInfo* out, int* count) = 0;

    virtual int addDevice(int groupId, int loginType, const QString& address, int port, const QString& identifier,
                          const QString& user, const QString& password, const QString& name, int vendor,
                          bool byAddress) = 0;
    virtual int editDevice(int device, const Pelk_DeviceInfo* record) = 0;
    virtual int removeDevice(int device) = 0;
    // Starts removing the device and returns at once: 1 started, 0 being removed already, below
    // 0 no such device. The end comes as the notifier's deviceRemovalEnded (after its
    // deviceRemoved when the library removed it).
    virtual int startRemoveDevice(int device) = 0;
    virtual bool isRemovingDevice(int device) const = 0;
    // Any removal started and not ended.
    virtual bool isRemovingDevices() const = 0;
    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;

    // Runs on the caller's thread for the whole search: the search thread calls it.
    virtual int searchDevice(int includeAdded, int waitMs, int kind) = 0;
    virtual int enableAutoModDeviceIP(bool enable) = 0;
    virtual int modifyIPWithoutLogin(const QString& key, const QString& ip, int port, const QString& mask,
                                     const QString& gateway, const QString& user, const QString& password) = 0;

    virtual int startDeviceBatchUpgrade(const QString& path, const QList<int>& devices) = 0;

    virtual int getVendorCap() = 0;
    virtual int getLoginedUser(Pelk_UserInfo* out) = 0;
};
