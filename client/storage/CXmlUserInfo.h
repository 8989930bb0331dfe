#pragma once

// Declared and not reached: nothing makes one (accounts live in
// users.db); kept, with its tests and fuzzer, as the reader and writer of a user-info file.

#include <cstdint>
#include <list>
#include <memory>

#include <tinyxml2.h>

// One device of a user-info document (520 bytes), identified by its address text.
struct UserDevice {
    char DeviceName[256] = {};
    char DeviceIP[256] = {};
    int32_t DevicePort = 0;
    int32_t DeviceType = 0;
};
static_assert(sizeof(UserDevice) == 520, "UserDevice layout");

// One user with a picture path, a phone number, a password and the user's devices, kept as
// an XML document whose root is "Userinfo". The password never reaches the file in the clear:
// it is written in the enciphered hex form the user store uses.
class CXmlUserInfo
{
public:
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int SaveToFile(const char* path) const;
    int LoadFromFile(const char* path);
    int parseDocument(const tinyxml2::XMLDocument& doc);

    bool HasDevice(const char* ip) const;
    int AddDevice(const UserDevice& device);
    int UpdateDevice(const UserDevice& device);
    int RemoveDevice(const char* ip);
    int GetFirstDevice(UserDevice* out);
    int GetNextDevice(UserDevice* out);
    void ClearDevices();
    void CopyFrom(const CXmlUserInfo& other);
    static std::unique_ptr<CXmlUserInfo> Clone(const CXmlUserInfo& other);
    const std::list<UserDevice>& devices() const { return m_devices; }

    int32_t UserID = 0;
    char UserName[256] = {};
    char UserPassword[256] = {};
    char PicturePath[256] = {};
    char UserPhone[128] = {};
    int32_t UserType = 0;
    int32_t UserPower = 0;

private:
    std::list<UserDevice> m_devices;
    std::list<UserDevice>::iterator m_cursor = m_devices.end();
};
