/*
 * Converts and checks network field values between the text of the edits, host-order numbers and
 * the bytes of a configuration block. The parsing and reading functions write their output
 * argument only on success, so a caller's earlier value survives a refusal. readNumber and
 * checkPortConflict show the reason themselves before returning false, while parseAddress stays
 * silent and leaves the message to its caller.
 */
#include "NetRules.h"

#include "CIpv4Validator.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QCoreApplication>

#include <QLineEdit>
#include <QStringList>

namespace netrules {

quint32 blockAddress(const CBlockFields& fields, int at)
{
    return CConfigPageBase::swapByteOrder(fields.uint32(at));
}

void setBlockAddress(CBlockFields& fields, int at, quint32 hostOrder)
{
    fields.setUint32(at, CConfigPageBase::swapByteOrder(hostOrder));
}

bool parseAddress(const QString& text, quint32& hostOrder)
{
    // Empty parts are kept by split, so "1..2.3" still gives four octets and fails on the empty
    // one below.
    const QStringList octets = text.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& octet : octets) {
        const QString digits = octet.trimmed();
        if (digits.isEmpty() || digits.size() > 3)
            return false;
        // Checked character by character because toInt would also accept a sign, as in "+1".
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int number = digits.toInt();
        if (number > 255)
            return false;
        // Shift binds tighter than or: 192 then 168 gives 192 * 256 + 168 = 49320, and after four
        // octets the first one sits in the top byte.
        value = value << 8 | static_cast<quint32>(number);
    }
    hostOrder = value;
    return true;
}

QString formatAddress(quint32 hostOrder)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(hostOrder >> 24)
        .arg(hostOrder >> 16 & 0xFF)
        .arg(hostOrder >> 8 & 0xFF)
        .arg(hostOrder & 0xFF);
}

void prepareAddressEdit(QLineEdit* edit)
{
    // The edit is the validator's parent and deletes it.
    edit->setValidator(new CIpv4Validator(edit));
    edit->setInputMask(QStringLiteral("000.000.000.000"));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
}

qint64 decimal(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString clampedPortText(const QString& text, bool anyBelowOne)
{
    // Tested before decimal, which reads an empty text as 0 and would turn it into "1".
    if (text.trimmed().isEmpty())
        return text;
    const qint64 value = decimal(text);
    if (anyBelowOne ? value < 1 : value == 0)
        return QStringLiteral("1");
    if (value > 65535)
        return QStringLiteral("65535");
    return text;
}

bool readNumber(const QLineEdit* edit, const QString& name, int min, int max, bool required, int32_t& value)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        if (!required)
            return true;
        FancyMessageBox::showMessage(QCoreApplication::translate("NetRules", "%1 must not be empty").arg(name));
        return false;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // ok is also false when the number overflows 64 bits. The range test runs on the wide value,
    // so the cast below cannot truncate.
    if (!ok || number < min || number > max) {
        FancyMessageBox::showMessage(rangeRefusal(name, min, max));
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

QString rangeRefusal(const QString& name, int min, int max)
{
    return QCoreApplication::translate("NetRules", "%1 must be a number from %2 to %3").arg(name).arg(min).arg(max);
}

bool checkPortConflict(const CBlockFields& fields, const char* context)
{
    const auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    const bool onvif = fields.flag(CFG_OFFSET(NetCommon, onvifOffered));
    // The names are only marked for translation here and looked up when a message is built.
    // Without ONVIF its port is entered as 0, which lies outside the reserved range.
    const struct {
        const char* name;
        int port;
    } ports[] = {{QT_TRANSLATE_NOOP("CNetTCPIPConfig", "TCP Port"), fields.int32(CFG_OFFSET(NetCommon, tcpPort))},
                 {QT_TRANSLATE_NOOP("CNetTCPIPConfig", "Http Port"), fields.int32(CFG_OFFSET(NetCommon, httpPort))},
                 {QT_TRANSLATE_NOOP("CNetTCPIPConfig", "RTSP Port"), fields.int32(CFG_OFFSET(NetCommon, rtspPort))},
                 {QT_TRANSLATE_NOOP("CNetTCPIPConfig", "Onvif Port"),
                  onvif ? fields.int32(CFG_OFFSET(NetCommon, onvifPort)) : 0}};
    // Runs before the pair check, so two ports both at 34568 report the reserved port and not each
    // other.
    for (const auto& port : ports) {
        if (port.port >= 34568 && port.port <= 34570) {
            FancyMessageBox::showMessage(tr("Port Conflict"));
            return false;
        }
    }
    // Leaves the ONVIF entry out when it is not offered. With TCP 8000, HTTP 80 and RTSP 80 the
    // first match is entries 1 and 2, giving "Http Port and RTSP Port Conflict".
    const int count = onvif ? 4 : 3;
    for (int first = 0; first < count; ++first) {
        for (int second = first + 1; second < count; ++second) {
            if (ports[first].port != ports[second].port)
                continue;
            FancyMessageBox::showMessage(tr(ports[first].name) + tr(" and ") + tr(ports[second].name)
                                         + tr(" Conflict"));
            return false;
        }
    }
    return true;
}

} // namespace netrules
