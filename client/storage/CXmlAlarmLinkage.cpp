/*
 * Holds the settings and the ordered policy list for one alarm kind. Policies are looked up by
 * device id and channel, and the first match counts, since adding does not check for duplicates.
 * Walking uses one internal cursor that getFirstPolicy resets and getNextPolicy advances, and the
 * methods that remove or replace list entries keep it valid.
 */
#include "storage/CXmlAlarmLinkage.h"

CXmlAlarmLinkage::CXmlAlarmLinkage(int kindCode) : kind(static_cast<int16_t>(kindCode)) {}

int CXmlAlarmLinkage::assign(const CXmlAlarmLinkage* other)
{
    if (other == nullptr) {
        return -1;
    }
    if (other == this) {
        return 0;
    }
    kind = other->kind;
    Emap = other->Emap;
    Capture = other->Capture;
    Sound = other->Sound;
    AlarmRecord = other->AlarmRecord;
    TimeBefore = other->TimeBefore;
    TimeAfter = other->TimeAfter;
    m_policies = other->m_policies;
    // The source's cursor points into the source's own list, so it cannot be copied; a walk has to
    // be started anew here.
    m_cursor = m_policies.end();
    return 0;
}

std::unique_ptr<CXmlAlarmLinkage> CXmlAlarmLinkage::clone() const
{
    auto copy = std::make_unique<CXmlAlarmLinkage>(kind);
    copy->assign(this);
    return copy;
}

std::list<CXmlAlarmPolicy>::iterator CXmlAlarmLinkage::find(uint32_t devId, int channel)
{
    for (auto it = m_policies.begin(); it != m_policies.end(); ++it) {
        if (it->DevID == devId && it->Channel == channel) {
            return it;
        }
    }
    return m_policies.end();
}

int CXmlAlarmLinkage::addPolicy(const CXmlAlarmPolicy& policy)
{
    m_policies.push_back(policy);
    return 0;
}

int CXmlAlarmLinkage::findPolicy(uint32_t devId, int channel, CXmlAlarmPolicy* out) const
{
    for (const CXmlAlarmPolicy& policy : m_policies) {
        if (policy.DevID == devId && policy.Channel == channel) {
            if (out != nullptr) {
                *out = policy;
            }
            return 0;
        }
    }
    return -1;
}

bool CXmlAlarmLinkage::hasPolicy(uint32_t devId, int channel) const
{
    return findPolicy(devId, channel, nullptr) == 0;
}

// Overwrites the whole record in its list position, including DevID and Channel, so afterwards it
// is found under the ids carried by the new policy.
int CXmlAlarmLinkage::updatePolicy(uint32_t devId, int channel, const CXmlAlarmPolicy& policy)
{
    auto it = find(devId, channel);
    if (it == m_policies.end()) {
        return -1;
    }
    *it = policy;
    return 0;
}

int CXmlAlarmLinkage::removePolicy(uint32_t devId, int channel)
{
    auto it = find(devId, channel);
    if (it == m_policies.end()) {
        return -1;
    }
    // The cursor must leave the node before the erase invalidates it.
    if (m_cursor == it) {
        ++m_cursor;
    }
    m_policies.erase(it);
    return 0;
}

void CXmlAlarmLinkage::clearPolicies()
{
    m_policies.clear();
    m_cursor = m_policies.end();
}

int CXmlAlarmLinkage::getFirstPolicy(CXmlAlarmPolicy* out)
{
    m_cursor = m_policies.begin();
    return getNextPolicy(out);
}

// Copies the policy out, so changes to the copy do not reach the list. A null out also gives -1,
// but leaves the cursor where it is.
int CXmlAlarmLinkage::getNextPolicy(CXmlAlarmPolicy* out)
{
    if (m_cursor == m_policies.end() || out == nullptr) {
        return -1;
    }
    *out = *m_cursor;
    ++m_cursor;
    return 0;
}
