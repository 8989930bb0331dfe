#pragma once
// The leading record of the per-device companions: the device-control session and the
// configuration adapter. Both are kept in maps under the device id written in decimal and
// carry the id itself beside it.

#include <QString>

#include <cstdint>

class CDeviceKeyRecord
{
public:
    CDeviceKeyRecord(const QString& key, int32_t deviceId, int32_t spare1 = -1, int32_t spare2 = -1)
        : m_key(key), m_deviceId(deviceId), m_spare1(spare1), m_spare2(spare2)
    {
    }
    virtual ~CDeviceKeyRecord() = default;

    CDeviceKeyRecord(const CDeviceKeyRecord&) = delete;
    CDeviceKeyRecord& operator=(const CDeviceKeyRecord&) = delete;

    // The map key of a device: its id in decimal.
    static QString KeyOf(int32_t deviceId) { return QString::number(deviceId); }

    const QString& Key() const { return m_key; }
    int32_t DeviceId() const { return m_deviceId; }

private:
    const QString m_key;
    const int32_t m_deviceId;
    // Kept for the layout both companions share; nothing reads them.
    [[maybe_unused]] const int32_t m_spare1;
    [[maybe_unused]] const int32_t m_spare2;
};
