/*
 * Keeps alarm devices and per-kind alarm sets in memory and moves them to and from an XML document
 * rooted at "AlarmLink". Loading passes the file through parseDocument, which rebuilds devices,
 * linkages and policies and then hands the root to parseAlarmSets; saving runs buildDocument and
 * writes the result. Devices live in a map under the text key from MakeKey, and lookups, additions
 * and removals go through that key. A single cursor per object drives getFirstAlarmDevice and
 * getNextAlarmDevice, so code that erases records has to keep it valid.
 */
#include "storage/CXmlAlarmLinkManager.h"

#include <cstdio>
#include <cstring>

#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Writers and readers always take the kinds in this order.
constexpr int kKindOrder[] = {AlarmLinkMotion, AlarmLinkLost, AlarmLinkSensor, AlarmLinkShelter};

} // namespace

// These strings are the element names in saved files, odd spelling included, so changing one means
// elements already written under the old name are no longer found. The callers here pass only
// codes from kKindOrder, so the null of the default branch does not reach tinyxml2; a kind added
// to that array needs a case here too.
const char* CXmlAlarmLinkManager::KindElementName(int kind)
{
    switch (kind) {
    case AlarmLinkSensor:
        return "AlarmSensor";
    case AlarmLinkMotion:
        return "MotionDetecet";
    case AlarmLinkShelter:
        return "VideoShelter";
    case AlarmLinkLost:
        return "VideoLost";
    default:
        return nullptr;
    }
}

std::string CXmlAlarmLinkManager::MakeKey(uint32_t devId, int channel, int channelType)
{
    // The longest possible text is "4294967295:-2147483648:-2147483648", 34 characters plus the
    // terminator, so 48 bytes never cut a key short. Since the map compares text, device 10 is
    // walked before device 9: "10:0:0" sorts ahead of "9:0:0".
    char key[48];
    std::snprintf(key, sizeof key, "%u:%d:%d", static_cast<unsigned>(devId), channel, channelType);
    return key;
}

int CXmlAlarmLinkManager::loadFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    // Clearing waits until the file has loaded, so a failed load leaves the present devices in
    // place. The alarm sets are left to parseAlarmSets. A document that loads but lacks the
    // expected root ends with no devices and XmlStoreNoRoot.
    clearAlarmDevices();
    return parseDocument(doc);
}

int CXmlAlarmLinkManager::saveFile(const char* path) const
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(path, doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlAlarmLinkManager::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("AlarmLink");

    // This element is inserted even when there are no sets. On reading, an empty "AlarmSet" clears
    // the sets in memory, whereas a missing one would leave them as they were.
    XMLElement* sets = doc.NewElement("AlarmSet");
    for (int kind : kKindOrder) {
        const CXmlAlarmSet* set = getAlarmSet(kind);
        if (set == nullptr) {
            continue;
        }
        XMLElement* element = doc.NewElement(KindElementName(kind));
        element->SetAttribute("Enable", static_cast<int>(set->Enable));
        element->SetAttribute("Sound", static_cast<int>(set->Sound));
        element->SetAttribute("Capture", static_cast<int>(set->Capture));
        // strnlen stops at the 256 bytes of the array, so a path that fills it without a
        // terminator is not read past its end. The temporary string lives until the call returns,
        // and tinyxml2 keeps its own copy of the text.
        element->SetAttribute("SoundPath",
                              std::string(set->SoundPath, strnlen(set->SoundPath, sizeof set->SoundPath)).c_str());
        sets->InsertEndChild(element);
    }
    root->InsertEndChild(sets);

    for (const auto& entry : m_devices) {
        const CXmlAlarmDevice& device = *entry.second;
        XMLElement* deviceElement = doc.NewElement("AlarmDevice");
        // Device ids use the full unsigned range, so they bypass the int casts of the other
        // fields: 3000000000 cast to int would be written as -1294967296.
        CXmlStoreFile::SetUnsignedAttribute(deviceElement, "DevID", device.DevID);
        deviceElement->SetAttribute("Channel", static_cast<int>(device.Channel));
        deviceElement->SetAttribute("ChannelType", static_cast<int>(device.ChannelType));
        for (int kind : kKindOrder) {
            const CXmlAlarmLinkage* linkage = device.getLinkage(kind);
            // A kind without a linkage gets no element, and parseDocument creates no linkage for a
            // missing element, so the absence survives a save and load.
            if (linkage == nullptr) {
                continue;
            }
            XMLElement* kindElement = doc.NewElement(KindElementName(kind));
            kindElement->SetAttribute("AlarmRecord", static_cast<int>(linkage->AlarmRecord));
            kindElement->SetAttribute("TimeBefore", static_cast<int>(linkage->TimeBefore));
            kindElement->SetAttribute("TimeAfter", static_cast<int>(linkage->TimeAfter));
            kindElement->SetAttribute("Emap", static_cast<int>(linkage->Emap));
            kindElement->SetAttribute("Capture", static_cast<int>(linkage->Capture));
            kindElement->SetAttribute("Sound", static_cast<int>(linkage->Sound));
            for (const CXmlAlarmPolicy& policy : linkage->policies()) {
                XMLElement* policyElement = doc.NewElement("Policy");
                CXmlStoreFile::SetUnsignedAttribute(policyElement, "DevID", policy.DevID);
                policyElement->SetAttribute("Channel", static_cast<int>(policy.Channel));
                policyElement->SetAttribute("window", static_cast<int>(policy.window));
                policyElement->SetAttribute("Prepoint", static_cast<int>(policy.Prepoint));
                policyElement->SetAttribute("stayTime", static_cast<int>(policy.stayTime));
                CXmlStoreFile::SetUnsignedAttribute(policyElement, "Decoder", policy.Decoder);
                policyElement->SetAttribute("DecoderChanner", static_cast<int>(policy.DecoderChanner));
                kindElement->InsertEndChild(policyElement);
            }
            deviceElement->InsertEndChild(kindElement);
        }
        root->InsertEndChild(deviceElement);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

// Adds to the devices already held, which is why loadFile clears them first. Two "AlarmDevice"
// elements with the same key leave only the later one, because addAlarmDevice replaces. A failed
// attribute read returns at once: devices added so far stay, the current one may be half filled,
// and the alarm sets are not read.
int CXmlAlarmLinkManager::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("AlarmLink");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    for (const XMLElement* deviceElement = root->FirstChildElement("AlarmDevice"); deviceElement != nullptr;
         deviceElement = deviceElement->NextSiblingElement("AlarmDevice")) {
        uint32_t devId = 0;
        // Both channel values are read at int width and narrowed only in the addAlarmDevice call,
        // so a stored 65537 becomes channel 1, in the key as well as in the record.
        int32_t channel = 0;
        int32_t channelType = 0;
        if (!CXmlStoreFile::ReadUnsigned(deviceElement, "DevID", devId)
            || !CXmlStoreFile::ReadInt(deviceElement, "Channel", channel)
            || !CXmlStoreFile::ReadInt(deviceElement, "ChannelType", channelType)) {
            return XmlStoreNoAttributeLink;
        }
        // The key is built from the values as stored (16-bit channel fields), so a record
        // read from the file is found again with the values it carries.
        CXmlAlarmDevice* device =
            addAlarmDevice(devId, static_cast<int16_t>(channel), static_cast<int16_t>(channelType));
        for (int kind : kKindOrder) {
            const XMLElement* kindElement = deviceElement->FirstChildElement(KindElementName(kind));
            if (kindElement == nullptr) {
                continue;
            }
            CXmlAlarmLinkage* linkage = device->addLinkage(kind);
            if (!CXmlStoreFile::ReadShort(kindElement, "AlarmRecord", linkage->AlarmRecord)
                || !CXmlStoreFile::ReadShort(kindElement, "TimeBefore", linkage->TimeBefore)
                || !CXmlStoreFile::ReadShort(kindElement, "TimeAfter", linkage->TimeAfter)
                || !CXmlStoreFile::ReadShort(kindElement, "Emap", linkage->Emap)
                || !CXmlStoreFile::ReadShort(kindElement, "Capture", linkage->Capture)
                || !CXmlStoreFile::ReadShort(kindElement, "Sound", linkage->Sound)) {
                return XmlStoreNoAttributeLink;
            }
            for (const XMLElement* policyElement = kindElement->FirstChildElement("Policy"); policyElement != nullptr;
                 policyElement = policyElement->NextSiblingElement("Policy")) {
                CXmlAlarmPolicy policy;
                if (!CXmlStoreFile::ReadUnsigned(policyElement, "DevID", policy.DevID)
                    || !CXmlStoreFile::ReadShort(policyElement, "Channel", policy.Channel)
                    || !CXmlStoreFile::ReadShort(policyElement, "window", policy.window)
                    || !CXmlStoreFile::ReadInt(policyElement, "stayTime", policy.stayTime)
                    || !CXmlStoreFile::ReadShort(policyElement, "Prepoint", policy.Prepoint)
                    || !CXmlStoreFile::ReadUnsigned(policyElement, "Decoder", policy.Decoder)
                    || !CXmlStoreFile::ReadShort(policyElement, "DecoderChanner", policy.DecoderChanner)) {
                    return XmlStoreNoAttributeLink;
                }
                // Policies are appended in document order and buildDocument writes the list front
                // to back, so their sequence is kept across a save and load.
                linkage->addPolicy(policy);
            }
        }
    }
    return parseAlarmSets(root);
}

// The alarm sets were always written but never read back, so a saved set was lost at
// the next login. A file that carries "AlarmSet" now restores exactly the sets it holds.
int CXmlAlarmLinkManager::parseAlarmSets(const XMLElement* root)
{
    const XMLElement* sets = root->FirstChildElement("AlarmSet");
    if (sets == nullptr) {
        return XmlStoreOk;
    }
    clearAlarmSets();
    for (int kind : kKindOrder) {
        const XMLElement* element = sets->FirstChildElement(KindElementName(kind));
        if (element == nullptr) {
            continue;
        }
        // The set enters the map before its attributes are read. A failed read therefore leaves it
        // there partly filled, and the kinds that come later in kKindOrder stay absent.
        CXmlAlarmSet* set = addAlarmSet(kind);
        if (!CXmlStoreFile::ReadShort(element, "Enable", set->Enable)
            || !CXmlStoreFile::ReadShort(element, "Sound", set->Sound)
            || !CXmlStoreFile::ReadShort(element, "Capture", set->Capture)) {
            return XmlStoreNoAttributeLink;
        }
        const char* soundPath = element->Attribute("SoundPath");
        if (soundPath == nullptr) {
            return XmlStoreNoAttributeLink;
        }
        CopyTextBounded(soundPath, set->SoundPath);
    }
    return XmlStoreOk;
}

bool CXmlAlarmLinkManager::hasAlarmDevice(uint32_t devId, int channel, int channelType) const
{
    return getAlarmDevice(devId, channel, channelType) != nullptr;
}

CXmlAlarmDevice* CXmlAlarmLinkManager::getAlarmDevice(uint32_t devId, int channel, int channelType) const
{
    auto it = m_devices.find(MakeKey(devId, channel, channelType));
    return it == m_devices.end() ? nullptr : it->second.get();
}

// Puts a fresh record under the key and returns a pointer the map still owns. If the key was
// taken, the old record is destroyed, so pointers obtained for it earlier must not be used again.
// A walk whose next record is the replaced one ends, and getNextAlarmDevice then returns null.
CXmlAlarmDevice* CXmlAlarmLinkManager::addAlarmDevice(uint32_t devId, int channel, int channelType)
{
    auto device = std::make_unique<CXmlAlarmDevice>(devId, channel, channelType);
    CXmlAlarmDevice* raw = device.get();
    const std::string key = MakeKey(devId, channel, channelType);
    auto it = m_devices.find(key);
    if (it != m_devices.end()) {
        if (m_cursor == it) {
            m_cursor = m_devices.end();
        }
        it->second = std::move(device);
    } else {
        m_devices.emplace(key, std::move(device));
    }
    return raw;
}

// Takes ownership of a ready-made record and derives the key from its own fields, so those must be
// final before the call; changing them later would leave the record filed under the old key. A
// null pointer is ignored.
void CXmlAlarmLinkManager::insertAlarmDevice(std::unique_ptr<CXmlAlarmDevice> device)
{
    if (!device) {
        return;
    }
    const std::string key = MakeKey(device->DevID, device->Channel, device->ChannelType);
    auto it = m_devices.find(key);
    if (it != m_devices.end()) {
        it->second = std::move(device);
    } else {
        m_devices.emplace(key, std::move(device));
    }
}

int CXmlAlarmLinkManager::removeAlarmDevice(uint32_t devId, int channel, int channelType)
{
    auto it = m_devices.find(MakeKey(devId, channel, channelType));
    if (it == m_devices.end()) {
        return -1;
    }
    // Erasing invalidates iterators to the erased entry, so a cursor standing on it must step on
    // first. A caller can thus remove records in the middle of a walk and still go on with
    // getNextAlarmDevice.
    if (m_cursor == it) {
        ++m_cursor;
    }
    m_devices.erase(it);
    return 0;
}

void CXmlAlarmLinkManager::clearAlarmDevices()
{
    m_devices.clear();
    // The cursor may have pointed at a destroyed entry; at end() the next getNextAlarmDevice
    // returns null.
    m_cursor = m_devices.end();
}

CXmlAlarmDevice* CXmlAlarmLinkManager::getFirstAlarmDevice()
{
    m_cursor = m_devices.begin();
    return getNextAlarmDevice();
}

// The cursor stands on the record to be returned next, not on the last one returned. There is one
// cursor per manager, so a walk started inside another walk moves the outer one too. Without a
// prior getFirstAlarmDevice it is at end() and the result is null.
CXmlAlarmDevice* CXmlAlarmLinkManager::getNextAlarmDevice()
{
    if (m_cursor == m_devices.end()) {
        return nullptr;
    }
    CXmlAlarmDevice* device = m_cursor->second.get();
    ++m_cursor;
    return device;
}

// An existing set of this kind is replaced by one with default values, and pointers to the old set
// become invalid.
CXmlAlarmSet* CXmlAlarmLinkManager::addAlarmSet(int kind)
{
    auto set = std::make_unique<CXmlAlarmSet>();
    set->kind = static_cast<int16_t>(kind);
    CXmlAlarmSet* raw = set.get();
    m_alarmSets[kind] = std::move(set);
    return raw;
}

CXmlAlarmSet* CXmlAlarmLinkManager::getAlarmSet(int kind) const
{
    auto it = m_alarmSets.find(kind);
    return it == m_alarmSets.end() ? nullptr : it->second.get();
}

int CXmlAlarmLinkManager::removeAlarmSet(int kind)
{
    return m_alarmSets.erase(kind) == 1 ? 0 : -1;
}

int CXmlAlarmLinkManager::assign(const CXmlAlarmLinkManager* other)
{
    if (other == nullptr) {
        return -1;
    }
    // Without this check, clearing the target below would destroy the source before it is copied.
    if (other == this) {
        return 0;
    }
    clearAlarmDevices();
    clearAlarmSets();
    for (const auto& entry : other->m_devices) {
        // Each device is cloned, so the two managers share no records and either can be changed or
        // destroyed alone.
        insertAlarmDevice(entry.second->clone());
    }
    for (const auto& [kind, set] : other->m_alarmSets) {
        m_alarmSets[kind] = std::make_unique<CXmlAlarmSet>(*set);
    }
    return 0;
}

std::unique_ptr<CXmlAlarmLinkManager> CXmlAlarmLinkManager::clone() const
{
    auto copy = std::make_unique<CXmlAlarmLinkManager>();
    copy->assign(this);
    return copy;
}
