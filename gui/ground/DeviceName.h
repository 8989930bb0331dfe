// How a message names a device to the operator: its name with its address, "Gate (127.0.44.1)",
// or whichever of the two its record has. A question and the answer to it name the device alike.
#pragma once

#include "FieldText.h"

#include "PelkClient.h"

#include <QString>
#include <QStringList>

namespace DeviceName {

inline QString shown(const Pelk_DeviceInfo& device)
{
    const QString name = FieldText::read(device.Name);
    const QString address = FieldText::read(device.Address);
    if (name.isEmpty())
        return address;
    return address.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, address);
}

// "<label> <device> <what>", leaving out the device when its record names none.
inline QString about(const QString& label, const Pelk_DeviceInfo& device, const QString& what)
{
    QStringList parts{label, shown(device), what};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace DeviceName
