// The rules every network page applies to its fields, kept in one place so that all pages
// (those of the network container and the pages placed on it later) agree:
//   - texts: CNetTextFields (read within the field, refused whole when they do not fit, sent
//     back as received when the operator did not change them) over CBlockFields::setTextIfFits;
//   - IPv4 addresses: blockAddress/setBlockAddress (first octet at the lowest offset),
//     parseAddress/formatAddress (dotted text, four decimal octets 0 to 255, no empty octet)
//     and prepareAddressEdit (CIpv4Validator and the mask "000.000.000.000");
//   - ports: checkPortConflict (reserved ports, then equal pairs, on a NET_CONFIG_INFO block);
//   - numbers: decimal (text that is no number reads 0) and clampedPortText (port correction).
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

class CBlockFields;
class QLineEdit;

namespace netrules {

// The address at `at` as a host-order number.
quint32 blockAddress(const CBlockFields& fields, int at);
void setBlockAddress(CBlockFields& fields, int at, quint32 hostOrder);
// Four dot-separated decimal octets of 0 to 255, blanks around them allowed (the mask's);
// an empty octet fails, so a field left with the mask's dots alone is no address.
bool parseAddress(const QString& text, quint32& hostOrder);
QString formatAddress(quint32 hostOrder);
// Gives an address field its validator and mask, and takes its context menu away.
void prepareAddressEdit(QLineEdit* edit);

// The text as a decimal number; anything that is not one (empty included) reads 0.
qint64 decimal(const QString& text);
// A port field's correction: the text it should show. With `anyBelowOne` every value below 1
// becomes "1", without it only an exact 0 does; above 65535 becomes "65535"; any other text is
// given back unchanged. An empty field stays empty: it is what the operator has after clearing
// the field to type a new port, and a "1" put in then would lead every number typed next.
QString clampedPortText(const QString& text, bool anyBelowOne);
// Reads a decimal field for a save into `value`, within the device's range `min` to `max`.
// Refused with a toast naming the field: an empty field when a value is `required` (the service
// is on and needs one), and a number outside the range. An empty field that is not required is
// accepted and leaves `value` as it was, so the stored value goes back unchanged.
bool readNumber(const QLineEdit* edit, const QString& name, int min, int max, bool required, int32_t& value);
// The refusal of a number outside `min` to `max`, naming the field.
QString rangeRefusal(const QString& name, int min, int max);

// The port check of the two pages that edit the network settings block (ids 2 and 10): the
// TCP, HTTP, RTSP and (when the device offers it) ONVIF ports as the block holds them. The first
// on a port the device keeps for itself (34568 to 34570) gives "Port Conflict"; else the first
// equal pair gives "<name> and <name> Conflict". False after the toast; texts are translated in
// `context`, the page's.
bool checkPortConflict(const CBlockFields& fields, const char* context);

} // namespace netrules
