// The 100 right keys the program knows and their display texts. A device names its rights by
// key; a key found here is shown by its translated text, any other key as it is.
#pragma once

#include <QString>
#include <QStringList>

namespace accountrights {

// The keys in their fixed order.
const QStringList& keys();
// The display texts, parallel to keys(), translated in the user manager's context.
QStringList texts();
// The text to show for a device's key: the text at the key's first place in `keys`, or the
// key itself.
QString displayText(const QString& key, const QStringList& keys, const QStringList& texts);

} // namespace accountrights
