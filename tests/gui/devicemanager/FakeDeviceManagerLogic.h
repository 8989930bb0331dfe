// A device manager slice that keeps the groups it is given, as the library would, and answers
// with the results a test sets: the device manager's dialogs run on it without the library.
#pragma once

#include "ground/CLogicSignals.h"
#include "ground/IDeviceManagerLogic.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

// Stands in for the group and device calls of the device manager's logic. A group added through
// addGroup is kept and comes back from getGroupList, so a dialog can add and then reload. The
// device calls keep nothing and return 0 or false. Tests steer the outcome through the public
// result fields and read back what was sent; the notifier lives as long as this object.
class FakeDeviceManagerLogic : public IDeviceManagerLogic
{
public:
    CLogicSignals* notifier() override { return &m_signals; }

    int addGroup(const QString& name) override
    {
        // Refused names are recorded too, while the list that getGroupList serves grows only on a
        // positive result.
        sentGroups << name;
        if (addGroupResult > 0)
            groups << name;
        return addGroupResult;
    }
    int getGroupList(Pelk_DeviceGroupInfo* out, int* count) override
    {
        // The count is the array's capacity on entry and the number written on return; groups
        // beyond the capacity are left out.
        const int n = std::min<int>(*count, static_cast<int>(groups.size()));
        for (int i = 0; i < n; ++i) {
            out[i] = Pelk_DeviceGroupInfo();
            out[i].ID = i + 1;
            const QByteArray name = groups[i].toUtf8();
            // At most one byte less than the field is copied, so a long name is cut by bytes.
            std::memcpy(out[i].Name, name.constData(), std::min(sizeof out[i].Name - 1, size_t(name.size())));
        }
        *count = n;
        return 1;
    }
    int addDevice(int, int, const QString&, int, const QString&, const QString&, const QString&, const QString&, int,
                  bool) override
    {
        return 0;
    }
    int editDevice(int, const Pelk_DeviceInfo*) override { return 0; }
    int removeDevice(int) override { return 0; }
    int startRemoveDevice(int) override { return 0; }
    bool isRemovingDevice(int) const override { return false; }
    bool isRemovingDevices() const override { return false; }
    int getDeviceInfo(int, Pelk_DeviceInfo*) override { return 0; }
    int searchDevice(int, int, int) override { return 0; }
    int enableAutoModDeviceIP(bool) override { return 0; }
    int modifyIPWithoutLogin(const QString&, const QString&, int, const QString&, const QString&, const QString&,
                             const QString&) override
    {
        return 0;
    }
    int startDeviceBatchUpgrade(const QString&, const QList<int>&) override { return 0; }
    int getVendorCap() override { return vendorCap; }
    int getLoginedUser(Pelk_UserInfo*) override { return 0; }

    QStringList groups;
    QStringList sentGroups;
    int addGroupResult = 1;
    int vendorCap = 1;

private:
    CLogicSignals m_signals;
};
