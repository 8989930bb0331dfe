#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "storage/CXmlAlarmDevice.h"

// The global settings of one alarm kind.
struct CXmlAlarmSet {
    int16_t kind = 0;
    int16_t Enable = 0;
    int16_t Sound = 0;
    char SoundPath[256] = {};
    int16_t Capture = 0;
};

// The alarm linkage model of the logged-in user and its file "alarmlink.xml".
// Not locked: the owner serialises access (the client context's alarm-linkage mutex).
class CXmlAlarmLinkManager
{
public:
    CXmlAlarmLinkManager() = default;
    CXmlAlarmLinkManager(const CXmlAlarmLinkManager&) = delete;
    CXmlAlarmLinkManager& operator=(const CXmlAlarmLinkManager&) = delete;

    int loadFile(const char* path);
    int saveFile(const char* path) const;
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    bool hasAlarmDevice(uint32_t devId, int channel, int channelType) const;
    CXmlAlarmDevice* getAlarmDevice(uint32_t devId, int channel, int channelType) const;
    CXmlAlarmDevice* addAlarmDevice(uint32_t devId, int channel, int channelType);
    void insertAlarmDevice(std::unique_ptr<CXmlAlarmDevice> device);
    int removeAlarmDevice(uint32_t devId, int channel, int channelType);
    void clearAlarmDevices();
    CXmlAlarmDevice* getFirstAlarmDevice();
    CXmlAlarmDevice* getNextAlarmDevice();

    CXmlAlarmSet* addAlarmSet(int kind);
    CXmlAlarmSet* getAlarmSet(int kind) const;
    int removeAlarmSet(int kind);
    void clearAlarmSets() { m_alarmSets.clear(); }

    int assign(const CXmlAlarmLinkManager* other);
    std::unique_ptr<CXmlAlarmLinkManager> clone() const;

    // "%1:%2:%3" of the three values; the map is ordered by this text byte by byte.
    static std::string MakeKey(uint32_t devId, int channel, int channelType);
    // Element name of a kind code, or null for an unknown code.
    static const char* KindElementName(int kind);

private:
    using DeviceMap = std::map<std::string, std::unique_ptr<CXmlAlarmDevice>>;
    int parseAlarmSets(const tinyxml2::XMLElement* root);

    DeviceMap m_devices;
    DeviceMap::iterator m_cursor = m_devices.end();
    std::map<int, std::unique_ptr<CXmlAlarmSet>> m_alarmSets;
};
