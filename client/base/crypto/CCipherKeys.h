// The built-in keys of the stored-password cipher, as settings. Stored device and user
// passwords were enciphered with these keys, so the defaults must stay; an installation may
// replace them in the base folder's config.ini, section [Security], each as 16 hexadecimal
// digits. Key values are never logged.
#ifndef PELK_CCIPHERKEYS_H
#define PELK_CCIPHERKEYS_H

#include "base/settings/CSetting.h"

#include <array>
#include <cstdint>

class CCipherKeys
{
public:
    enum Key {
        DevicePasswordA, // device passwords (every caller in the library uses this one)
        DevicePasswordB, // device passwords under the other key flag
        UserPassword,    // local operator passwords
    };
    using KeyBytes = std::array<uint8_t, 8>;

    // The key in effect: the setting when it holds 16 hexadecimal digits, else the default.
    static KeyBytes Get(Key key);
    static KeyBytes Default(Key key);
    // The setting through which an installation overrides it (ConfigKeys.h).
    static const CTextSetting& Setting(Key key);

    // Forgets the cached settings, so the next Get reads config.ini again.
    static void Reload();
};

#endif // PELK_CCIPHERKEYS_H
