#pragma once

#include <cstdint>
#include <list>
#include <memory>

// Alarm kinds of the alarm linkage file. The numbering belongs to this file alone.
enum AlarmLinkKind {
    AlarmLinkSensor = 0,  // "AlarmSensor"
    AlarmLinkMotion = 1,  // "MotionDetecet"
    AlarmLinkShelter = 2, // "VideoShelter"
    AlarmLinkLost = 3,    // "VideoLost"
};

// One linked action: a camera to bring up, the preset to call, how long to stay and a
// decoder output. A new policy is all zero.
struct CXmlAlarmPolicy {
    uint32_t DevID = 0;
    int16_t Channel = 0;
    int16_t Prepoint = 0;
    int16_t window = 0;
    int32_t stayTime = 0;
    uint32_t Decoder = 0;
    int16_t DecoderChanner = 0;
};

// What to do for one alarm kind of one source.
class CXmlAlarmLinkage
{
public:
    explicit CXmlAlarmLinkage(int kind);

    int assign(const CXmlAlarmLinkage* other);
    std::unique_ptr<CXmlAlarmLinkage> clone() const;

    int addPolicy(const CXmlAlarmPolicy& policy);
    int findPolicy(uint32_t devId, int channel, CXmlAlarmPolicy* out) const;
    bool hasPolicy(uint32_t devId, int channel) const;
    int updatePolicy(uint32_t devId, int channel, const CXmlAlarmPolicy& policy);
    int removePolicy(uint32_t devId, int channel);
    void clearPolicies();
    int getFirstPolicy(CXmlAlarmPolicy* out);
    int getNextPolicy(CXmlAlarmPolicy* out);
    bool isPolicyEmpty() const { return m_policies.empty(); }
    const std::list<CXmlAlarmPolicy>& policies() const { return m_policies; }

    int16_t kind = 0;
    int16_t Emap = 0;
    int16_t Capture = 0;
    int16_t Sound = 0;
    int16_t AlarmRecord = 0;
    int16_t TimeBefore = 10;
    int16_t TimeAfter = 60;

private:
    std::list<CXmlAlarmPolicy>::iterator find(uint32_t devId, int channel);

    std::list<CXmlAlarmPolicy> m_policies;
    std::list<CXmlAlarmPolicy>::iterator m_cursor = m_policies.end();
};
