// Small conversions the facade's sources share: texts to the library's UTF-8, times to its
// seconds since 1970, and the records of the operation and alarm logs.
#pragma once

#include "ground/CGlobalLogic.h"
#include "ground/CSqlLogManager.h"
#include "ground/FieldText.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace FacadeSupport {

inline QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

inline int toTime32(const QDateTime& time)
{
    return time.isValid() ? static_cast<int>(time.toSecsSinceEpoch()) : 0;
}

inline void setDateTime(Pelk_LogInfo& record, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    record.year = date.year();
    record.month = date.month();
    record.day = date.day();
    record.hour = clock.hour();
    record.minute = clock.minute();
    record.second = clock.second();
}

// A row keeps the name its device had when the row was written: the log is a record of what
// happened, and a device renamed or removed later must not change what old rows say.
inline void queueLog(Pelk_LogInfo record)
{
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs)
        return;
    if (record.DeviceID > 0 && record.DeviceName[0] == 0) {
        Pelk_DeviceInfo device;
        if (Pelk_Client_GetDeviceInfo(record.DeviceID, &device) >= 1)
            FieldText::copy(FieldText::read(device.Name), record.DeviceName);
    }
    logs->addLog(record);
}

inline QString viewNameInfo(const QString& name)
{
    return QStringLiteral("%1 : %2").arg(CGlobalLogic::tr("View Name"), name);
}

} // namespace FacadeSupport
