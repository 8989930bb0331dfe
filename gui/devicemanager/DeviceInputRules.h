// The checks the device manager's forms share before anything reaches the library: device
// names, login fields, ports and dotted IPv4 addresses. Each answers the operator's message, or
// an empty text when the input is fine. Texts are UTF-8 on the library's side, so every limit
// counts UTF-8 bytes; the record fields hold 63 bytes and a terminator.
#pragma once

#include <QString>

namespace DeviceInputRules {

// Bytes a name, user name or password may have (the field's 64 less the terminator).
constexpr int kFieldBytes = 63;

// The nine characters a device name may not contain, in the order the message lists them.
QString forbiddenNameCharacters();
bool hasForbiddenNameCharacter(const QString& name);
QString forbiddenNameMessage();

// Empty, too long or with a forbidden character.
QString deviceNameError(const QString& name);
// A user name or password longer than the record holds; `what` names the field.
QString loginFieldError(const QString& what, const QString& text);
// 1 to 65535 written in decimal digits; `port` receives the number on success.
QString portError(const QString& text, int* port);
// Four dotted decimal parts of 0 to 255; other text (a domain name) is not an IPv4 address.
bool looksLikeIpv4(const QString& text);
bool isIpv4(const QString& text);

} // namespace DeviceInputRules
