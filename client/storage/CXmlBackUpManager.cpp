/*
 * Holds a backup plan, made of general settings, a disk list and a channel list, and converts it
 * to and from XML under the root "BackupManager". loadFile empties both lists, remembers the path
 * and parses the document; saveFile takes no path and writes back to the remembered one, so it
 * needs an earlier loadFile. The lists own their entries and hand out raw pointers, which stay
 * valid until the entry is removed or its list cleared. Each list has its own cursor for the
 * first/next walks.
 */
#include "storage/CXmlBackUpManager.h"

#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

CXmlBackupChannel::CXmlBackupChannel(int devId, int channelNo, const char* name, int type)
    : channeltype(type), DevID(devId), ChannelNo(channelNo)
{
    CopyTextBounded(name, Name);
}

void CXmlBackUpManager::setName(const char* name)
{
    CopyTextBounded(name, Name);
}

int CXmlBackUpManager::loadFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    // Both lists are emptied and the path stored before the load is tried. After a failed load the
    // lists are therefore empty, yet saveFile already has a target and can create the file. The
    // general settings are not reset here and keep their current values.
    clearChannels();
    clearDisks();
    m_path = path;
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    return parseDocument(doc);
}

int CXmlBackUpManager::saveFile() const
{
    if (m_path.empty()) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(m_path.c_str(), doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlBackUpManager::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("BackupManager");
    XMLElement* mainInfo = doc.NewElement("Maininfo");
    mainInfo->SetAttribute("Name", Name);
    mainInfo->SetAttribute("PacketTime", PacketTime);
    mainInfo->SetAttribute("Cover", Cover ? 1 : 0);
    mainInfo->SetAttribute("Reservetime", Reservetime);
    mainInfo->SetAttribute("Linkpackettime", Linkpackettime);
    for (const auto& disk : m_disks) {
        XMLElement* diskElement = doc.NewElement("Disk");
        diskElement->SetAttribute("Diskid", disk->Diskid);
        mainInfo->InsertEndChild(diskElement);
    }
    root->InsertEndChild(mainInfo);
    // The "ChannelS" element is left out when there are no channels; parseDocument accepts its
    // absence as an empty list and returns XmlStoreOk.
    if (!m_channels.empty()) {
        XMLElement* channels = doc.NewElement("ChannelS");
        for (const auto& channel : m_channels) {
            XMLElement* channelElement = doc.NewElement("Channel");
            channelElement->SetAttribute("DevID", channel->DevID);
            channelElement->SetAttribute("ChannelNo", channel->ChannelNo);
            channelElement->SetAttribute("Name", channel->Name);
            channelElement->SetAttribute("channeltype", channel->channeltype);
            channels->InsertEndChild(channelElement);
        }
        root->InsertEndChild(channels);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

// Entries are appended to the current lists, so parsing into a filled manager adds to them. A
// missing "Maininfo" leaves all general settings unchanged, and a missing "Name" inside it keeps
// the present name.
int CXmlBackUpManager::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("BackupManager");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    if (const XMLElement* mainInfo = root->FirstChildElement("Maininfo")) {
        PacketTime = CXmlStoreFile::IntOrZero(mainInfo, "PacketTime");
        Reservetime = CXmlStoreFile::IntOrZero(mainInfo, "Reservetime");
        Linkpackettime = CXmlStoreFile::IntOrZero(mainInfo, "Linkpackettime");
        Cover = CXmlStoreFile::IntOrZero(mainInfo, "Cover") != 0;
        if (const char* name = mainInfo->Attribute("Name")) {
            setName(name);
        }
        for (const XMLElement* disk = mainInfo->FirstChildElement("Disk"); disk != nullptr;
             disk = disk->NextSiblingElement("Disk")) {
            addDisk(CXmlStoreFile::IntOrZero(disk, "Diskid"));
        }
    }
    const XMLElement* channels = root->FirstChildElement("ChannelS");
    if (channels == nullptr) {
        return XmlStoreOk;
    }
    for (const XMLElement* channel = channels->FirstChildElement("Channel"); channel != nullptr;
         channel = channel->NextSiblingElement("Channel")) {
        // A channel without a name ends the parse with an error, but the settings, disks and
        // channels read before it remain.
        const char* name = channel->Attribute("Name");
        if (name == nullptr) {
            return XmlStoreNoAttribute;
        }
        addChannel(CXmlStoreFile::IntOrZero(channel, "DevID"), CXmlStoreFile::IntOrZero(channel, "ChannelNo"), name,
                   CXmlStoreFile::IntOrZero(channel, "channeltype"));
    }
    return XmlStoreOk;
}

// Ids are not checked for duplicates: after adding disk 3 twice, one removeDisk(3) drops the first
// entry and hasDisk(3) is still true.
CXmlBackupDisk* CXmlBackUpManager::addDisk(int diskId)
{
    m_disks.push_back(std::make_unique<CXmlBackupDisk>(diskId));
    return m_disks.back().get();
}

bool CXmlBackUpManager::hasDisk(int diskId) const
{
    for (const auto& disk : m_disks) {
        if (disk->Diskid == diskId) {
            return true;
        }
    }
    return false;
}

void CXmlBackUpManager::removeDisk(int diskId)
{
    for (auto it = m_disks.begin(); it != m_disks.end(); ++it) {
        if ((*it)->Diskid == diskId) {
            // Stepping on before the erase keeps a running disk walk valid, even when the disk it
            // would return next is removed.
            if (m_diskCursor == it) {
                ++m_diskCursor;
            }
            m_disks.erase(it);
            return;
        }
    }
}

CXmlBackupChannel* CXmlBackUpManager::addChannel(int devId, int channelNo, const char* name, int channeltype)
{
    m_channels.push_back(std::make_unique<CXmlBackupChannel>(devId, channelNo, name, channeltype));
    return m_channels.back().get();
}

bool CXmlBackUpManager::hasChannel(int devId, int channelNo) const
{
    for (const auto& channel : m_channels) {
        if (channel->DevID == devId && channel->ChannelNo == channelNo) {
            return true;
        }
    }
    return false;
}

void CXmlBackUpManager::clearChannels()
{
    m_channels.clear();
    // Clearing destroys the entry the cursor may stand on, so it goes back to end().
    m_channelCursor = m_channels.end();
}

void CXmlBackUpManager::clearDisks()
{
    m_disks.clear();
    m_diskCursor = m_disks.end();
}

CXmlBackupChannel* CXmlBackUpManager::getFirstChannel()
{
    m_channelCursor = m_channels.begin();
    return getNextChannel();
}

CXmlBackupChannel* CXmlBackUpManager::getNextChannel()
{
    if (m_channelCursor == m_channels.end()) {
        return nullptr;
    }
    // The cursor moves past the entry before the pointer is returned, so removing the disk or
    // channel just returned does not disturb the walk.
    return (m_channelCursor++)->get();
}

CXmlBackupDisk* CXmlBackUpManager::getFirstDisk()
{
    m_diskCursor = m_disks.begin();
    return getNextDisk();
}

CXmlBackupDisk* CXmlBackUpManager::getNextDisk()
{
    if (m_diskCursor == m_disks.end()) {
        return nullptr;
    }
    return (m_diskCursor++)->get();
}
