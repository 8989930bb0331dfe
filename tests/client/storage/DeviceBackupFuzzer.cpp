// Feeds arbitrary text to the device-list backup's line reader: whatever it accepts must be
// exactly 16 values of the right kinds, and writing those values again must give a line that
// reads back to the same values. Nothing it refuses may reach the database.
#include "storage/CDeviceInfoManager.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QVariantList values;
    if (!CDeviceInfoManager::ParseBackupLine(text, values))
        return 0;
    if (values.size() != 16)
        std::abort();
    const int textColumns[] = {2, 3, 5, 6, 7, 8};
    for (int column = 0; column < 16; ++column) {
        bool isText = false;
        for (int t : textColumns)
            isText = isText || t == column;
        const bool typeOk =
            isText ? values[column].typeId() == QMetaType::QString : values[column].typeId() == QMetaType::Int;
        if (!typeOk)
            std::abort();
    }
    QVariantList again;
    if (!CDeviceInfoManager::ParseBackupLine(CDeviceInfoManager::BackupLine(values), again) || again != values)
        std::abort();
    return 0;
}
