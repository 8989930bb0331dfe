/*
 * Builds list cells by copying a prototype, caches icons for the current skin, and reads device
 * records through a guarded pointer.
 */
#include "widgets/ModelCells.h"

#include "ground/CLogicSignals.h"
#include "ground/CSkin.h"
#include "ground/IDeviceListLogic.h"

#include <QStandardItem>

#include <memory>

namespace ModelCells {

QStandardItem* centred(const QString& value)
{
    static const std::unique_ptr<QStandardItem> prototype = [] {
        auto item = std::make_unique<QStandardItem>(QString());
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    }();
    QStandardItem* item = prototype->clone();
    if (!value.isNull())
        item->setText(value);
    return item;
}

QStandardItem* readOnly(QStandardItem* item)
{
    item->setEditable(false);
    return item;
}

} // namespace ModelCells

QIcon CSkinIcons::icon(const char* file) const
{
    const QString skin = getSkinPath();
    if (skin != m_skin) {
        m_skin = skin;
        m_icons.clear();
    }
    // The key only points at the caller's characters, so `file` must outlive the cache entry, as a
    // string literal does.
    const QLatin1String name(file);
    auto found = m_icons.find(name);
    if (found == m_icons.end())
        found = m_icons.insert(name, QIcon(skin + QStringLiteral("/icons/") + name));
    return *found;
}

// A null logic leaves the notifier null as well, so get() returns null.
CListLogicRef::CListLogicRef(IDeviceListLogic* logic) : m_logic(logic), m_notifier(logic ? logic->notifier() : nullptr)
{
}

// False when the logic is gone, leaving `out` untouched, or when the call returns zero or less.
bool CListLogicRef::readDevice(int deviceId, Pelk_DeviceInfo& out) const
{
    return get() && get()->getDeviceInfo(deviceId, &out) > 0;
}
