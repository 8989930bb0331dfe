/*
 * Keeps users in a map ordered by id, hands out new ids from a running counter, and stores both as
 * XML. Loading parses the file first, then clears the map and refills it. A walk uses two
 * iterators: m_cursor for the user to return next and m_current for the one returned last, which
 * the following GetNextUser call can erase. Code that erases or replaces users must keep both
 * valid.
 */
#include "storage/CXmlUserList.h"

#include <QString>

#include <cstring>

#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

int CXmlUserList::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("Userinfo");
    XMLElement* global = doc.NewElement("GlobalID");
    CXmlStoreFile::SetUnsignedAttribute(global, "ID", static_cast<uint32_t>(GlobalID));
    root->InsertEndChild(global);
    for (const auto& [id, entry] : m_users) {
        XMLElement* element = doc.NewElement("User");
        CXmlStoreFile::SetUnsignedAttribute(element, "UserID", static_cast<uint32_t>(entry.UserID));
        element->SetAttribute("UserName", FieldString(entry.UserName).c_str());
        root->InsertEndChild(element);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

int CXmlUserList::SaveToFile(const char* path) const
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(path, doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlUserList::LoadFromFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    // Clear leaves GlobalID alone, so a file without a GlobalID element keeps the counter this
    // object already had.
    Clear();
    return parseDocument(doc);
}

// Adds to the present map and stops at the first missing attribute, with the users read before it
// kept.
int CXmlUserList::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("Userinfo");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    if (const XMLElement* global = root->FirstChildElement("GlobalID")) {
        if (!CXmlStoreFile::ReadInt(global, "ID", GlobalID)) {
            return XmlStoreNoAttributeLink;
        }
    }
    for (const XMLElement* element = root->FirstChildElement("User"); element != nullptr;
         element = element->NextSiblingElement("User")) {
        UserListEntry entry;
        if (!CXmlStoreFile::ReadInt(element, "UserID", entry.UserID)) {
            return XmlStoreNoAttributeLink;
        }
        const char* name = element->Attribute("UserName");
        if (name == nullptr) {
            return XmlStoreNoTextAttribute;
        }
        CopyTextBounded(name, entry.UserName);
        // The id is the key, so when a file repeats an id the later entry replaces the earlier
        // one.
        m_users[entry.UserID] = entry;
    }
    return XmlStoreOk;
}

// The id in entry is ignored on input and set on success: with GlobalID 5 the user gets 5 and the
// counter becomes 6. A name already in use returns -1 and uses up no id.
int CXmlUserList::AddUser(UserListEntry& entry)
{
    if (HasUserName(FieldString(entry.UserName).c_str())) {
        return -1;
    }
    entry.UserID = GlobalID++;
    m_users[entry.UserID] = entry;
    return entry.UserID;
}

// Ignores case, so "Admin" blocks adding "admin". RemoveUserByName compares exactly and wouldn't
// take one for the other.
bool CXmlUserList::HasUserName(const char* name) const
{
    if (name == nullptr) {
        return false;
    }
    const QString wanted = QString::fromUtf8(name);
    for (const auto& [id, entry] : m_users) {
        if (FieldText(entry.UserName).compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int CXmlUserList::RemoveUser(int id)
{
    auto it = m_users.find(id);
    if (it == m_users.end()) {
        return -1;
    }
    // Both walk iterators are mended before the erase invalidates them. The cursor steps to the
    // following user; m_current goes to the end so that a later GetNextUser with removeCurrent
    // doesn't erase the same entry again.
    if (m_cursor == it) {
        ++m_cursor;
    }
    if (m_current == it) {
        m_current = m_users.end();
    }
    m_users.erase(it);
    return 0;
}

int CXmlUserList::RemoveUserByName(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (const auto& [id, entry] : m_users) {
        if (std::strncmp(entry.UserName, name, sizeof entry.UserName) == 0) {
            // Returns at once, because the erase ends the validity of the loop's iterator and of
            // the id reference.
            return RemoveUser(id);
        }
    }
    return -1;
}

int CXmlUserList::GetUser(int id, UserListEntry* out) const
{
    auto it = m_users.find(id);
    if (it == m_users.end() || out == nullptr) {
        return -1;
    }
    *out = it->second;
    return 0;
}

int CXmlUserList::GetFirstUser(UserListEntry* out)
{
    m_cursor = m_users.begin();
    // Forgets the last user of an earlier walk, so that restarting can't lead to its removal.
    m_current = m_users.end();
    return GetNextUser(out, false);
}

int CXmlUserList::GetNextUser(UserListEntry* out, bool removeCurrent)
{
    // The cursor is already past m_current, so erasing doesn't disturb it. With users 1, 2 and 3,
    // GetFirstUser returns 1; a call with removeCurrent then erases 1 and returns 2. The erase
    // comes before the end check, so the last user can be removed by the call that returns -1.
    if (removeCurrent && m_current != m_users.end()) {
        m_users.erase(m_current);
    }
    m_current = m_users.end();
    if (out == nullptr || m_cursor == m_users.end()) {
        return -1;
    }
    *out = m_cursor->second;
    m_current = m_cursor++;
    return 0;
}

int CXmlUserList::Clear()
{
    m_users.clear();
    m_cursor = m_users.end();
    m_current = m_users.end();
    return 0;
}

void CXmlUserList::CopyFrom(const CXmlUserList& other)
{
    if (&other == this) {
        return;
    }
    GlobalID = other.GlobalID;
    m_users = other.m_users;
    // Iterators can't be carried over from the other map, and the old ones may name destroyed
    // entries, so the copy needs GetFirstUser before a walk.
    m_cursor = m_users.end();
    m_current = m_users.end();
}

std::unique_ptr<CXmlUserList> CXmlUserList::Clone(const CXmlUserList& other)
{
    auto copy = std::make_unique<CXmlUserList>();
    copy->CopyFrom(other);
    return copy;
}
