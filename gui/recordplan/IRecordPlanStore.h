// Where the record plan window's device and time tabs keep their records: the library's four
// record-plan exports (through the window's record plan slice) by default; tests put a store of
// their own in place.
#pragma once

#include "PelkClient.h"

#include <memory>

class IRecordPlanLogic;

class IRecordPlanStore
{
public:
    static constexpr int kMaxDevices = 36;

    virtual ~IRecordPlanStore() = default;
    // Fills at most `capacity` records into `out`; the number filled, 0 to capacity.
    virtual int allDevices(Pelk_RecordPlanDevice* out, int capacity) = 0;
    virtual int addDevice(const Pelk_RecordPlanDevice& device) = 0;
    // Non-zero when `out` was filled with the channel's week.
    virtual int timeOf(Pelk_RecordPlanTime* out, int device, int channel) = 0;
    // Non-zero when the week was taken.
    virtual int addTime(const Pelk_RecordPlanTime& time) = 0;

    // The library's store, over a record plan slice (not owned; null stores nothing).
    static std::unique_ptr<IRecordPlanStore> overLogic(IRecordPlanLogic* logic);
    // The store in use: the one set, else `library`.
    static IRecordPlanStore* current(IRecordPlanStore* library);
    // Not owned; null returns to the library's store.
    static void setCurrent(IRecordPlanStore* store);
};
