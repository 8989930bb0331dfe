#pragma once

// Declared and not reached: nothing makes one (accounts live in
// users.db); kept, with its tests and fuzzer, as the reader and writer of a user list file.

#include <cstdint>
#include <map>
#include <memory>

#include <tinyxml2.h>

// One entry of a user list document (260 bytes).
struct UserListEntry {
    char UserName[256] = {};
    int32_t UserID = 0;
};
static_assert(sizeof(UserListEntry) == 260, "UserListEntry layout");

// A list of user names by id with the next id to give, kept as an XML document whose root
// is "Userinfo".
class CXmlUserList
{
public:
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int SaveToFile(const char* path) const;
    int LoadFromFile(const char* path);
    int parseDocument(const tinyxml2::XMLDocument& doc);

    int AddUser(UserListEntry& entry);
    bool HasUserName(const char* name) const;
    int RemoveUser(int id);
    int RemoveUserByName(const char* name);
    int GetUser(int id, UserListEntry* out) const;
    int GetFirstUser(UserListEntry* out);
    int GetNextUser(UserListEntry* out, bool removeCurrent);
    int Clear();
    void CopyFrom(const CXmlUserList& other);
    static std::unique_ptr<CXmlUserList> Clone(const CXmlUserList& other);

    int32_t GlobalID = 1; // the next id to give
    const std::map<int, UserListEntry>& users() const { return m_users; }

private:
    std::map<int, UserListEntry> m_users;
    std::map<int, UserListEntry>::iterator m_cursor = m_users.end();
    std::map<int, UserListEntry>::iterator m_current = m_users.end();
};
