/*
 * Serves the cipher keys from a cache tied to one config file name. Get compares the current name
 * with the cached one and, when they differ, reads every setting again through ParseKey, taking
 * Default for one that does not parse. Reload only empties the cached name. One mutex covers both
 * the name and the keys.
 */
#include "base/crypto/CCipherKeys.h"

#include "base/settings/CDataFile.h"
#include "base/util/CBaseFolder.h"
#include "base/settings/ConfigKeys.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <cctype>

namespace {

// Must match the number of Key values, which run from 0 without gaps: Get casts 0 to 2 to Key and
// indexes the array with them.
constexpr int kKeyCount = 3;

struct Cache {
    QMutex mutex;
    QString configFile; // the file the keys were read from; empty before the first read
    CCipherKeys::KeyBytes keys[kKeyCount];
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

bool ParseKey(const QString& text, CCipherKeys::KeyBytes& out)
{
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.size() != 16)
        return false;
    // fromHex skips characters that are not hexadecimal digits, so without this check a mistyped
    // setting would give fewer than the 8 bytes the loop below reads.
    for (char c : latin)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const QByteArray bytes = QByteArray::fromHex(latin);
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bytes[i]);
    return true;
}

} // namespace

CCipherKeys::KeyBytes CCipherKeys::Default(Key key)
{
    switch (key) {
    case DevicePasswordA:
        return {0x3E, 0x8C, 0x51, 0xF0, 0xA7, 0x26, 0xD4, 0x9B};
    case DevicePasswordB:
        return {0xC4, 0x17, 0x6A, 0xE2, 0x5D, 0x90, 0x3B, 0x88};
    case UserPassword:
        break;
    }
    return {0x79, 0xB3, 0x0E, 0x45, 0xCA, 0x6F, 0x12, 0xD7};
}

const CTextSetting& CCipherKeys::Setting(Key key)
{
    switch (key) {
    case DevicePasswordA:
        return ConfigKey::DevicePasswordKeyA;
    case DevicePasswordB:
        return ConfigKey::DevicePasswordKeyB;
    case UserPassword:
        break;
    }
    return ConfigKey::UserPasswordKey;
}

CCipherKeys::KeyBytes CCipherKeys::Get(Key key)
{
    Cache& cache = TheCache();
    const QString configFile = CBaseFolder::ConfigFile();
    QMutexLocker lock(&cache.mutex);
    if (cache.configFile != configFile) {
        const QSettings settings(CDataFile::SettingsFileName(configFile), QSettings::IniFormat);
        for (int k = 0; k < kKeyCount; ++k) {
            const Key which = static_cast<Key>(k);
            if (!ParseKey(Setting(which).Read(settings), cache.keys[k]))
                cache.keys[k] = Default(which);
        }
        // Set after the loop, so the name never stands for keys that are only partly filled.
        cache.configFile = configFile;
    }
    return cache.keys[key];
}

void CCipherKeys::Reload()
{
    Cache& cache = TheCache();
    QMutexLocker lock(&cache.mutex);
    cache.configFile.clear();
}
