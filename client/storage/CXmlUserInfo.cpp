/*
 * Holds one user's fixed-size text fields, numbers and device list, and converts them to and from
 * XML. Saving builds a document and passes it to CXmlStoreFile; loading parses the file first,
 * then drops the old devices and fills the object from the root's attributes and its UserDevice
 * children. Devices are looked up by address text. The walk of GetFirstDevice and GetNextDevice
 * keeps a list iterator in the object, so each operation that erases or replaces devices must also
 * mend that iterator.
 */
#include "storage/CXmlUserInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/crypto/PasswordCipher.h"
#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The comparison is exact and case-sensitive, and bounded by the field size so that a field filled
// without a terminator isn't read past its end.
bool SameAddress(const UserDevice& device, const char* ip)
{
    return std::strncmp(device.DeviceIP, ip, sizeof device.DeviceIP) == 0;
}

} // namespace

int CXmlUserInfo::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("Userinfo");
    root->SetAttribute("UserName", FieldString(UserName).c_str());
    root->SetAttribute("PicturePath", FieldString(PicturePath).c_str());
    root->SetAttribute("UserPhone", FieldString(UserPhone).c_str());
    std::string cipher;
    EncryptUserPassword(FieldString(UserPassword).c_str(), cipher);
    root->SetAttribute("UserPassword", cipher.c_str());
    // Written as unsigned, so an id of -1 appears as 4294967295; ReadInt turns it back into -1.
    CXmlStoreFile::SetUnsignedAttribute(root, "UserID", static_cast<uint32_t>(UserID));
    root->SetAttribute("UserType", UserType);
    root->SetAttribute("UserPower", UserPower);
    for (const UserDevice& device : m_devices) {
        XMLElement* element = doc.NewElement("UserDevice");
        element->SetAttribute("DeviceName", FieldString(device.DeviceName).c_str());
        element->SetAttribute("DeviceIP", FieldString(device.DeviceIP).c_str());
        element->SetAttribute("DeviceType", device.DeviceType);
        element->SetAttribute("DevicePort", device.DevicePort);
        root->InsertEndChild(element);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

int CXmlUserInfo::SaveToFile(const char* path) const
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(path, doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlUserInfo::LoadFromFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    // The old devices go once the file is known to be well-formed; before that point a failure
    // changes nothing. parseDocument appends, so without this call the loaded devices would join
    // the old ones.
    ClearDevices();
    return parseDocument(doc);
}

// Fills the object step by step and stops at the first missing attribute. The device list isn't
// emptied here; LoadFromFile does that beforehand.
int CXmlUserInfo::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("Userinfo");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    const char* name = root->Attribute("UserName");
    const char* picture = root->Attribute("PicturePath");
    const char* phone = root->Attribute("UserPhone");
    const char* password = root->Attribute("UserPassword");
    // All four texts are checked before any member is written, so a missing one leaves the object
    // unchanged. The numbers below go straight into their members, so those read before a missing
    // one are already replaced.
    if (name == nullptr || picture == nullptr || phone == nullptr || password == nullptr) {
        return XmlStoreNoTextAttribute;
    }
    if (!CXmlStoreFile::ReadInt(root, "UserID", UserID) || !CXmlStoreFile::ReadInt(root, "UserType", UserType)
        || !CXmlStoreFile::ReadInt(root, "UserPower", UserPower)) {
        return XmlStoreNoAttributeLink;
    }
    CopyTextBounded(name, UserName);
    CopyTextBounded(picture, PicturePath);
    CopyTextBounded(phone, UserPhone);
    // Files written before passwords were enciphered hold the clear text; it is taken as it is
    // and goes back enciphered with the next save.
    std::string plain;
    if (DecryptUserPassword(password, plain)) {
        CopyTextBounded(plain, UserPassword);
    } else {
        CopyTextBounded(password, UserPassword);
    }
    std::fill(plain.begin(), plain.end(), '\0');

    for (const XMLElement* element = root->FirstChildElement("UserDevice"); element != nullptr;
         element = element->NextSiblingElement("UserDevice")) {
        // A fresh device for each element, appended after all its attributes were read: a bad
        // element adds nothing, while the devices before it stay.
        UserDevice device;
        const char* deviceName = element->Attribute("DeviceName");
        const char* deviceIp = element->Attribute("DeviceIP");
        if (deviceName == nullptr || deviceIp == nullptr) {
            return XmlStoreNoTextAttribute;
        }
        if (!CXmlStoreFile::ReadInt(element, "DeviceType", device.DeviceType)
            || !CXmlStoreFile::ReadInt(element, "DevicePort", device.DevicePort)) {
            return XmlStoreNoAttributeLink;
        }
        CopyTextBounded(deviceName, device.DeviceName);
        CopyTextBounded(deviceIp, device.DeviceIP);
        // Appended without AddDevice's address check, so an address that the file holds twice is
        // kept twice; UpdateDevice and RemoveDevice then act on the first.
        m_devices.push_back(device);
    }
    return XmlStoreOk;
}

bool CXmlUserInfo::HasDevice(const char* ip) const
{
    if (ip == nullptr) {
        return false;
    }
    for (const UserDevice& device : m_devices) {
        if (SameAddress(device, ip)) {
            return true;
        }
    }
    return false;
}

int CXmlUserInfo::AddDevice(const UserDevice& device)
{
    if (HasDevice(FieldString(device.DeviceIP).c_str())) {
        return -1;
    }
    // Appending leaves list iterators valid, so a walk in progress goes on and reaches the new
    // device, unless it had already come to the end.
    m_devices.push_back(device);
    return 0;
}

int CXmlUserInfo::UpdateDevice(const UserDevice& device)
{
    const std::string ip = FieldString(device.DeviceIP);
    for (UserDevice& stored : m_devices) {
        if (SameAddress(stored, ip.c_str())) {
            // Overwrites the whole record in its place; the list node stays, so the order and a
            // running walk are unaffected.
            stored = device;
            return 0;
        }
    }
    return -1;
}

// Removal by the device's address (an older removal compared the address with itself).
int CXmlUserInfo::RemoveDevice(const char* ip)
{
    if (ip == nullptr) {
        return -1;
    }
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if (SameAddress(*it, ip)) {
            // The cursor names the device to be handed out next, and erasing would invalidate it.
            // With A just returned and B next, removing B moves the cursor to C first.
            if (m_cursor == it) {
                ++m_cursor;
            }
            m_devices.erase(it);
            return 0;
        }
    }
    return -1;
}

int CXmlUserInfo::GetFirstDevice(UserDevice* out)
{
    // The walk restarts even when out is null; that call returns -1 and the next GetNextDevice
    // gives the first device.
    m_cursor = m_devices.begin();
    return GetNextDevice(out);
}

int CXmlUserInfo::GetNextDevice(UserDevice* out)
{
    // A null out doesn't advance the cursor, so no device is skipped.
    if (out == nullptr || m_cursor == m_devices.end()) {
        return -1;
    }
    *out = *m_cursor++;
    return 0;
}

void CXmlUserInfo::ClearDevices()
{
    m_devices.clear();
    // Clearing invalidates iterators to the erased devices, so the cursor is set to the end;
    // GetNextDevice then returns -1 until a new walk starts.
    m_cursor = m_devices.end();
}

void CXmlUserInfo::CopyFrom(const CXmlUserInfo& other)
{
    if (&other == this) {
        return;
    }
    UserID = other.UserID;
    std::memcpy(UserName, other.UserName, sizeof UserName);
    std::memcpy(UserPassword, other.UserPassword, sizeof UserPassword);
    std::memcpy(PicturePath, other.PicturePath, sizeof PicturePath);
    std::memcpy(UserPhone, other.UserPhone, sizeof UserPhone);
    UserType = other.UserType;
    UserPower = other.UserPower;
    m_devices = other.m_devices;
    // Replacing the list can destroy the device the old cursor named, and the other object's
    // cursor belongs to its own list. A copy therefore starts without a walk.
    m_cursor = m_devices.end();
}

// Goes through CopyFrom because a plain member-wise copy would leave the new object's cursor
// pointing into the source's list.
std::unique_ptr<CXmlUserInfo> CXmlUserInfo::Clone(const CXmlUserInfo& other)
{
    auto copy = std::make_unique<CXmlUserInfo>();
    copy->CopyFrom(other);
    return copy;
}
