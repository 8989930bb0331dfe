// Password forms of the stores: passwords live in the files as the upper-case hex text of
// their Blowfish encryption, under the device key or the user key, and in memory in plain.
#pragma once

#include <QString>

QString EncipherDevicePassword(const QString& plain);
// Plain text of a stored hex form; empty when the text is not a valid cipher text.
QString DecipherDevicePassword(const QString& hex);
QString EncipherUserPassword(const QString& plain);
// False (and `plain` untouched) when the text is not a valid cipher text.
bool DecipherUserPassword(const QString& hex, QString& plain);
