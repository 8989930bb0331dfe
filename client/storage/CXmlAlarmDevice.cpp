/*
 * Holds at most one linkage per kind for an alarm source and owns them all; callers get plain
 * pointers that last only while the entry stays.
 */
#include "storage/CXmlAlarmDevice.h"

CXmlAlarmDevice::CXmlAlarmDevice(uint32_t devId, int channel, int channelType)
{
    setKey(devId, channel, channelType);
}

void CXmlAlarmDevice::setKey(uint32_t devId, int channel, int channelType)
{
    DevID = devId;
    Channel = static_cast<int16_t>(channel);
    ChannelType = static_cast<int16_t>(channelType);
}

// Replaces a linkage of the same kind, which ends pointers handed out for it earlier.
CXmlAlarmLinkage* CXmlAlarmDevice::addLinkage(int kind)
{
    auto& slot = m_linkages[kind];
    slot = std::make_unique<CXmlAlarmLinkage>(kind);
    return slot.get();
}

CXmlAlarmLinkage* CXmlAlarmDevice::getLinkage(int kind) const
{
    auto it = m_linkages.find(kind);
    return it == m_linkages.end() ? nullptr : it->second.get();
}

int CXmlAlarmDevice::removeLinkage(int kind)
{
    return m_linkages.erase(kind) == 1 ? 0 : -1;
}

// Each linkage is cloned too, so neither object shares any with the other.
std::unique_ptr<CXmlAlarmDevice> CXmlAlarmDevice::clone() const
{
    auto copy = std::make_unique<CXmlAlarmDevice>(DevID, Channel, ChannelType);
    for (const auto& [kind, linkage] : m_linkages) {
        copy->m_linkages[kind] = linkage->clone();
    }
    return copy;
}
