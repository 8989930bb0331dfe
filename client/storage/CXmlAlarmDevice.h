#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "storage/CXmlAlarmLinkage.h"

// The alarm linkage of one alarm source: a device, one of its channels and a channel type.
class CXmlAlarmDevice
{
public:
    CXmlAlarmDevice(uint32_t devId, int channel, int channelType);

    void setKey(uint32_t devId, int channel, int channelType);

    CXmlAlarmLinkage* addLinkage(int kind);
    CXmlAlarmLinkage* getLinkage(int kind) const;
    bool hasLinkage(int kind) const { return getLinkage(kind) != nullptr; }
    int removeLinkage(int kind);
    void clearLinkages() { m_linkages.clear(); }
    std::unique_ptr<CXmlAlarmDevice> clone() const;

    uint32_t DevID = 0;
    int16_t Channel = 0;
    int16_t ChannelType = 0;

private:
    std::map<int, std::unique_ptr<CXmlAlarmLinkage>> m_linkages;
};
