#pragma once
// The record search on a device: posts the playback module's search request; the records
// found come back as events (1, 12) through the application thread.

#include <cstdint>

// What a device search asks for; the export fills the device, channel, type and span.
struct RecordQuery {
    int32_t deviceId = 0;
    uint8_t channel = 0;
    uint8_t recordType = 0; // 0 all
    int32_t beginTime = 0;  // seconds since 1970
    int32_t endTime = 0;
};

class CNetManager
{
public:
    using Callback = void (*)(const void* record, void* user);

    static CNetManager* getInstance();

    // Kept for the callers that register one; the records found arrive as events instead.
    void setCallback(Callback callback, void* user);
    bool hasCallback() const { return m_callbackSet; }

    // Posts the search request with `value`; 0 (also when the library is not running: the
    // search then simply finds nothing).
    int queryDeviceRecord(const RecordQuery& query, int value);

private:
    CNetManager() = default;

    Callback m_callback = nullptr;
    void* m_user = nullptr;
    bool m_callbackSet = false;
};
