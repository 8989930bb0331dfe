// A record-plan store that keeps what it is given, as a library that kept the records would.
#pragma once

#include "recordplan/IRecordPlanStore.h"

#include <QMap>
#include <QPair>

#include <algorithm>
#include <cstring>
#include <vector>

// Constructing one makes it the store the code under test gets, and destroying it sets the current
// store to null, not back to an earlier one. So a test keeps one alive for as long as its windows
// use the store, and does not nest two.
class FakeRecordPlanStore : public IRecordPlanStore
{
public:
    FakeRecordPlanStore() { IRecordPlanStore::setCurrent(this); }
    ~FakeRecordPlanStore() override { IRecordPlanStore::setCurrent(nullptr); }

    int allDevices(Pelk_RecordPlanDevice* out, int capacity) override
    {
        ++listed;
        // The result is the number copied, not the number held: five devices and a capacity of 3
        // give 3.
        const int count = std::min<int>(capacity, static_cast<int>(devices.size()));
        for (int i = 0; i < count; ++i)
            out[i] = devices[static_cast<size_t>(i)];
        return count;
    }
    int addDevice(const Pelk_RecordPlanDevice& device) override
    {
        // An offer is noted even when it is refused, and an accepted one does not enter devices,
        // so allDevices never returns it.
        added.push_back(device);
        return takeDevices ? 1 : 0;
    }
    int timeOf(Pelk_RecordPlanTime* out, int device, int channel) override
    {
        const auto it = times.constFind({device, channel});
        if (it == times.constEnd())
            return 0;
        *out = *it;
        return 1;
    }
    int addTime(const Pelk_RecordPlanTime& time) override
    {
        if (!takeTimes)
            return 0;
        // A second time for the same device and channel replaces the first, yet timesAdded counts
        // both; a refused one changes neither.
        times[{time.DeviceID, time.Channel}] = time;
        ++timesAdded;
        return 1;
    }

    static Pelk_RecordPlanDevice device(int id, int deviceId, int channel, const char* name)
    {
        Pelk_RecordPlanDevice record;
        record.ID = id;
        record.DeviceID = deviceId;
        record.RecordChannel = channel;
        // A name of 64 bytes fills the field with no terminator.
        std::memcpy(record.Name, name, std::min(std::strlen(name), sizeof record.Name));
        return record;
    }

    std::vector<Pelk_RecordPlanDevice> devices;
    std::vector<Pelk_RecordPlanDevice> added;
    QMap<QPair<int, int>, Pelk_RecordPlanTime> times;
    bool takeTimes = true;
    bool takeDevices = true;
    int timesAdded = 0;
    int listed = 0;
};
