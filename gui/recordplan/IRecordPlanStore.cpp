#include "recordplan/IRecordPlanStore.h"

#include "ground/CGlobalLogic.h"

#include <algorithm>

namespace {

class CLibraryRecordPlanStore : public IRecordPlanStore
{
public:
    int allDevices(Pelk_RecordPlanDevice* out, int capacity) override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        if (!facade || !out || capacity <= 0)
            return 0;
        int count = capacity; // room in the array; the library answers with the number it filled
        const int result = facade->getAllRecordPlanDevices(out, &count);
        // A library answer outside the array is never trusted.
        return std::clamp(result, 0, capacity);
    }
    int addDevice(const Pelk_RecordPlanDevice& device) override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        return facade ? facade->addRecordPlanDevice(device) : 0;
    }
    int timeOf(Pelk_RecordPlanTime* out, int device, int channel) override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        return facade ? facade->getRecordPlanTimeByIDandChannel(device, channel, out) : 0;
    }
    int addTime(const Pelk_RecordPlanTime& time) override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        return facade ? facade->addRecordPlanTime(&time) : 0;
    }
};

IRecordPlanStore*& Installed()
{
    static IRecordPlanStore* store = nullptr;
    return store;
}

} // namespace

IRecordPlanStore* IRecordPlanStore::current()
{
    static CLibraryRecordPlanStore library;
    return Installed() ? Installed() : &library;
}

void IRecordPlanStore::setCurrent(IRecordPlanStore* store)
{
    Installed() = store;
}
