/*
 * Judges the text octet by octet: a wrong one rejects it at once, a blank or missing one only
 * leaves it unfinished.
 */
#include "CIpv4Validator.h"

#include <QStringList>

QValidator::State CIpv4Validator::validate(QString& input, int&) const
{
    const QStringList octets = input.split(QLatin1Char('.'));
    if (octets.size() > 4)
        return Invalid;
    bool complete = octets.size() == 4;
    for (const QString& octet : octets) {
        // The mask's blanks are trimmed, so "192.168.  1.   " ends in an empty octet and stays
        // Intermediate.
        const QString digits = octet.trimmed();
        if (digits.size() > 3)
            return Invalid;
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        if (digits.isEmpty())
            complete = false;
        else if (digits.toInt() > 255)
            return Invalid;
    }
    return complete ? Acceptable : Intermediate;
}
