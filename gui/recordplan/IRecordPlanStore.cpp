/*
 * Passes record plan calls on to the library and lets another store take its place. Callers hand
 * their own store to current(), which prefers one set through setCurrent().
 */
#include "recordplan/IRecordPlanStore.h"

#include "ground/IRecordPlanLogic.h"

#include <algorithm>

namespace {

// Without a logic object every call answers 0.
class CLibraryRecordPlanStore : public IRecordPlanStore
{
public:
    explicit CLibraryRecordPlanStore(IRecordPlanLogic* logic) : m_logic(logic) {}

    int allDevices(Pelk_RecordPlanDevice* out, int capacity) override
    {
        if (!m_logic || !out || capacity <= 0)
            return 0;
        int count = capacity; // room in the array; the library answers with the number it filled
        // With room for 16, an answer of 20 becomes 16 and -1 becomes 0.
        const int result = m_logic->getAllRecordPlanDevices(out, &count);
        // A library answer outside the array is never trusted.
        return std::clamp(result, 0, capacity);
    }
    int addDevice(const Pelk_RecordPlanDevice& device) override
    {
        return m_logic ? m_logic->addRecordPlanDevice(device) : 0;
    }
    int timeOf(Pelk_RecordPlanTime* out, int device, int channel) override
    {
        return m_logic ? m_logic->getRecordPlanTimeByIDandChannel(device, channel, out) : 0;
    }
    int addTime(const Pelk_RecordPlanTime& time) override { return m_logic ? m_logic->addRecordPlanTime(&time) : 0; }

private:
    IRecordPlanLogic* m_logic;
};

// Returns a reference, so setCurrent can assign through it.
IRecordPlanStore*& Installed()
{
    static IRecordPlanStore* store = nullptr;
    return store;
}

} // namespace

std::unique_ptr<IRecordPlanStore> IRecordPlanStore::overLogic(IRecordPlanLogic* logic)
{
    return std::make_unique<CLibraryRecordPlanStore>(logic);
}

IRecordPlanStore* IRecordPlanStore::current(IRecordPlanStore* library)
{
    return Installed() ? Installed() : library;
}

// Takes no ownership: the store must outlive its use here, and null brings the caller's own store
// back.
void IRecordPlanStore::setCurrent(IRecordPlanStore* store)
{
    Installed() = store;
}
