/*
 * Declares the backup plan, with its disk and channel records, that is kept in memory and
 * exchanged with an XML file. Records are held by owning pointers in two lists, each paired with a
 * cursor for walking it.
 */
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include <tinyxml2.h>

struct CXmlBackupDisk {
    explicit CXmlBackupDisk(int id) : Diskid(id) {}
    virtual ~CXmlBackupDisk() = default;
    int32_t Diskid = 0;
};

struct CXmlBackupChannel {
    CXmlBackupChannel(int devId, int channelNo, const char* name, int type);
    virtual ~CXmlBackupChannel() = default;
    int32_t channeltype = 0;
    int32_t DevID = 0;
    int32_t ChannelNo = 0;
    char Name[36] = {};
};

// The backup plan of the logged-in user and its file "backup.xml".
class CXmlBackUpManager
{
public:
    CXmlBackUpManager() = default;
    virtual ~CXmlBackUpManager() = default;
    // Copying is ruled out because the lists hold unique owners and a copied cursor would still
    // point into the source's list.
    CXmlBackUpManager(const CXmlBackUpManager&) = delete;
    CXmlBackUpManager& operator=(const CXmlBackUpManager&) = delete;

    int loadFile(const char* path);
    int saveFile() const;
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    CXmlBackupDisk* addDisk(int diskId);
    bool hasDisk(int diskId) const;
    void removeDisk(int diskId);
    CXmlBackupChannel* addChannel(int devId, int channelNo, const char* name, int channeltype);
    bool hasChannel(int devId, int channelNo) const;
    void clearChannels();
    void clearDisks();
    CXmlBackupChannel* getFirstChannel();
    CXmlBackupChannel* getNextChannel();
    CXmlBackupDisk* getFirstDisk();
    CXmlBackupDisk* getNextDisk();

    // The pointer is valid only until the next loadFile assigns a new path; before the first one
    // it is an empty string.
    const char* path() const { return m_path.c_str(); }
    void setName(const char* name);

    // These starting values hold until a document with a "Maininfo" element is parsed.
    int32_t PacketTime = 15;
    bool Cover = false;
    int32_t Linkpackettime = 1;
    int32_t Reservetime = 5;
    char Name[256] = {};

private:
    using ChannelList = std::list<std::unique_ptr<CXmlBackupChannel>>;
    using DiskList = std::list<std::unique_ptr<CXmlBackupDisk>>;

    ChannelList m_channels;
    // Must stay declared after its list, because members are initialised in declaration order and
    // this one calls end() on it.
    ChannelList::iterator m_channelCursor = m_channels.end();
    std::string m_path; // the file last given to loadFile, kept whole so a save never lands elsewhere
    DiskList m_disks;
    DiskList::iterator m_diskCursor = m_disks.end();
};
