/*
 * Checks the text typed for device names, login fields, ports and IPv4 addresses. The error
 * functions return a translated message, or an empty string when the input is acceptable.
 */
#include "devicemanager/DeviceInputRules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace DeviceInputRules {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DeviceInputRules", text);
}

} // namespace

QString forbiddenNameCharacters()
{
    return QStringLiteral("?\\/*\"<>|'");
}

bool hasForbiddenNameCharacter(const QString& name)
{
    const QString forbidden = forbiddenNameCharacters();
    for (const QChar c : forbidden)
        if (name.contains(c))
            return true;
    return false;
}

QString forbiddenNameMessage()
{
    return tr("Device name can't contains ") + forbiddenNameCharacters();
}

QString deviceNameError(const QString& name)
{
    if (name.trimmed().isEmpty())
        return tr("Device name is Empty!");
    // The limit counts UTF-8 bytes, not characters: "ü" takes two. A name of exactly kFieldBytes
    // bytes passes.
    if (name.toUtf8().size() > kFieldBytes)
        return QStringLiteral("%1 %2 %3").arg(tr("Device name"), tr("Maximum character limit is")).arg(kFieldBytes + 1);
    if (hasForbiddenNameCharacter(name))
        return forbiddenNameMessage();
    return QString();
}

QString loginFieldError(const QString& what, const QString& text)
{
    if (text.toUtf8().size() <= kFieldBytes)
        return QString();
    return QStringLiteral("%1 %2 %3").arg(what, tr("Maximum character limit is")).arg(kFieldBytes + 1);
}

QString portError(const QString& text, int* port)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString trimmed = text.trimmed();
    // Text that is not one to five digits becomes 0 and fails the range check, as "80a" does.
    // "99999" fits the pattern and is refused by the upper bound. On an error the caller's port
    // stays untouched.
    const int value = digits.match(trimmed).hasMatch() ? trimmed.toInt() : 0;
    if (value < 1 || value > 65535)
        return tr("The port must be a number from 1 to 65535!");
    if (port)
        *port = value;
    return QString();
}

bool looksLikeIpv4(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    return dotted.match(text.trimmed()).hasMatch();
}

bool isIpv4(const QString& text)
{
    if (!looksLikeIpv4(text))
        return false;
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (const QString& part : parts) {
        // The length is tested first because toInt gives 0 for a number too large for an int,
        // which would pass the 255 limit. Leading zeros are accepted up to three digits, as in
        // "001".
        if (part.size() > 3 || part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace DeviceInputRules
