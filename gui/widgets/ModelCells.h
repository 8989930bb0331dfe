// What the shared models' parts (device trees, LAN search list, alarm list) make their rows
// from: list cells, the skin's icons and the device-list slice of the facade. GUI thread only.
#pragma once

#include "ground/CLogicSignals.h"

#include "PelkClient.h"

#include <QHash>
#include <QIcon>
#include <QLatin1String>
#include <QPointer>
#include <QString>

class IDeviceListLogic;
class QStandardItem;

namespace ModelCells {

// A thousand devices make thousands of list cells that differ only in their text: each is a copy
// of one centred cell and shares its roles until its text is set.
QStandardItem* centred(const QString& value = QString());
QStandardItem* readOnly(QStandardItem* item);

} // namespace ModelCells

// Thousands of channel rows share a handful of files: one icon each, made again when the
// skin changes.
class CSkinIcons
{
public:
    // The skin's "/icons/<file>" as an icon.
    QIcon icon(const char* file) const;

private:
    mutable QString m_skin;
    mutable QHash<QLatin1String, QIcon> m_icons;
};

// The slice a part was made over, while its signals' object lives; null once it is gone (the
// library is stopped then).
class CListLogicRef
{
public:
    explicit CListLogicRef(IDeviceListLogic* logic);

    IDeviceListLogic* get() const { return m_notifier ? m_logic : nullptr; }
    CLogicSignals* notifier() const { return m_notifier; }
    bool readDevice(int deviceId, Pelk_DeviceInfo& out) const;

private:
    IDeviceListLogic* m_logic = nullptr;
    QPointer<CLogicSignals> m_notifier;
};
