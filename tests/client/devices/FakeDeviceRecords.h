// A stand-in for the device records the library's context hands the device and media modules:
// a plain table of records and login states, with what the module did to it kept for the test
// to look at. A test builds the module with a source that answers with the fake.
#ifndef ORVANE_FAKEDEVICERECORDS_H
#define ORVANE_FAKEDEVICERECORDS_H

#include "devices/IDeviceRecords.h"

#include "base/core/CPartSource.h"

#include <QMutex>

#include <map>
#include <vector>

class FakeDeviceRecords : public IDeviceRecords
{
public:
    void Add(const Pelk_DeviceInfo& device)
    {
        QMutexLocker lock(&m_mutex);
        devices[device.ID] = device;
    }
    void Remove(int id)
    {
        QMutexLocker lock(&m_mutex);
        devices.erase(id);
    }
    Pelk_DeviceInfo Device(int id) const
    {
        QMutexLocker lock(&m_mutex);
        auto it = devices.find(id);
        return it == devices.end() ? Pelk_DeviceInfo{} : it->second;
    }
    int State(int id) const
    {
        QMutexLocker lock(&m_mutex);
        auto it = states.find(id);
        return it == states.end() ? -1 : it->second;
    }

    bool GetDeviceInfo(int id, Pelk_DeviceInfo& out) const override
    {
        QMutexLocker lock(&m_mutex);
        auto it = devices.find(id);
        if (it == devices.end())
            return false;
        out = it->second;
        return true;
    }
    std::vector<Pelk_DeviceInfo> GetDevices() const override
    {
        QMutexLocker lock(&m_mutex);
        std::vector<Pelk_DeviceInfo> out;
        for (const auto& [id, device] : devices)
            out.push_back(device);
        return out;
    }
    bool ModifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change) override
    {
        QMutexLocker lock(&m_mutex);
        auto it = devices.find(id);
        if (it == devices.end())
            return false;
        change(it->second);
        return true;
    }
    void SaveDevice(int id) override
    {
        QMutexLocker lock(&m_mutex);
        saved.push_back(id);
    }
    void RemoveDeviceNow(int id) override { Remove(id); }
    void ReportRemoveResult(int, int) override {}
    int GetDeviceLoginState(int id) const override
    {
        const int state = State(id);
        return state < 0 ? 0 : state;
    }
    void SetDeviceLoginState(int id, int state) override
    {
        QMutexLocker lock(&m_mutex);
        states[id] = state;
    }
    void RemoveDeviceLoginState(int id) override
    {
        QMutexLocker lock(&m_mutex);
        states.erase(id);
    }
    int GetDeviceLossCause(int id) const override
    {
        QMutexLocker lock(&m_mutex);
        auto it = lossCauses.find(id);
        return it == lossCauses.end() ? PELK_RECORD_STOP_DEVICE_OFFLINE : it->second;
    }
    void SetDeviceLossCause(int id, int why) override
    {
        QMutexLocker lock(&m_mutex);
        lossCauses[id] = why;
    }
    void SetChannelOpenState(const QString&, int, int) override {}
    void SetDeviceChannelsOpenState(int, int, int) override {}
    void SetChannelRecording(const QString&, bool) override {}
    void SetDeviceConfigBlock(int, const std::vector<uint8_t>&) override {}
    void SetLanSearchResult(const QString&, const Pelk_LanDeviceInfo&) override {}
    void RememberLanSearchRecord(const Pelk_LanDeviceInfo&) override {}
    bool GetLanSearchResult(const QString&, Pelk_LanDeviceInfo&) const override { return false; }
    int CountLanResultsByAddress(const QString&) const override { return 0; }

    std::map<int, Pelk_DeviceInfo> devices;
    std::map<int, int> states;     // device id -> login state, present once set
    std::map<int, int> lossCauses; // device id -> what its last loss lost (a Pelk_RecordStop)
    std::vector<int> saved;        // ids written back, in order

private:
    mutable QMutex m_mutex{};
};

#endif // ORVANE_FAKEDEVICERECORDS_H
