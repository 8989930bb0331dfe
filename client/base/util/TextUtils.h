// Text helpers shared by the whole client library.
//
// CopyTextBounded is the one way text goes into a fixed-size character field: it writes UTF-8,
// never splits a character, and always leaves a terminator inside the field. Use it instead of
// strcpy/strncpy/memcpy for every text field of a record.
#ifndef PELK_TEXT_UTILS_H
#define PELK_TEXT_UTILS_H

#include "base/core/ModuleMessage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// Copies `text` (UTF-8) into `out` of `size` bytes. When it does not fit, it is cut at the last
// character boundary that leaves room for the terminator. Copying stops at an embedded zero.
// Returns the number of bytes written before the terminator, or -1 (nothing written) when `out`
// is null or `size` is not positive. A null `text` writes an empty text.
int CopyTextBounded(const char* text, std::size_t length, char* out, int size);
int CopyTextBounded(const char* text, char* out, int size);
int CopyTextBounded(const std::string& text, char* out, int size);
int CopyTextBounded(const QString& text, char* out, int size);

// Length of the text in a fixed field, bounded by the field: a field filled by an older writer
// without terminator is still read safely.
template <std::size_t N>
std::size_t FieldLength(const char (&field)[N])
{
    const void* zero = std::memchr(field, 0, N);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N;
}

// The same for a character array destination, whose size the compiler knows. A character
// array source (another record's field) is read no further than its own size, terminated or
// not. (With the three-argument form, pass an array source with its FieldLength instead.)
template <typename Text, std::size_t N>
int CopyTextBounded(const Text& text, char (&out)[N])
{
    static_assert(N > 0 && N <= 0x7fffffff, "field size");
    if constexpr (std::is_array_v<Text>) {
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<Text>>, char>, "text arrays are char");
        return CopyTextBounded(text, FieldLength(text), out, static_cast<int>(N));
    } else {
        return CopyTextBounded(text, out, static_cast<int>(N));
    }
}

// True when `text` fits a field of N bytes with its terminator, so that copying it in loses
// nothing (a null text fits). Texts that would be cut are refused rather than stored cut.
template <std::size_t N>
bool FitsField(const char* text, const char (&)[N])
{
    return !text || std::strlen(text) < N;
}
template <std::size_t N>
bool FitsField(const std::string& text, const char (&)[N])
{
    return text.size() < N;
}

// The one rule for a name the library stores (groups, views, tours, users, devices): at least
// one character that is not white space, and no control character, since a newline or a tab
// in a name breaks every list, tree and exported file it is shown in. Its length is the
// field's business (FitsField): a name too long is refused, never cut.
bool IsAcceptableName(const QString& name);
inline bool IsAcceptableName(const char* name)
{
    return name && IsAcceptableName(QString::fromUtf8(name));
}

// The length of `text` without a character cut short at its end. A device fills a fixed field
// byte by byte and may stop in the middle of a character: what is whole is kept, the cut rest
// dropped rather than shown as a broken character. Other bytes are left as they are.
std::size_t WithoutCutCharacter(const char* text, std::size_t length);

// The text of a fixed field as a QString (UTF-8), bounded by the field.
template <std::size_t N>
QString FieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(FieldLength(field)));
}

// The text of a fixed field as a standard string, bounded by the field.
template <std::size_t N>
std::string FieldString(const char (&field)[N])
{
    return std::string(field, FieldLength(field));
}

// ---------------------------------------------------------------------------------------------
// Hexadecimal text (upper-case digits only, as stored cipher texts use)
// ---------------------------------------------------------------------------------------------

// Two upper-case digits per byte, no separators.
std::string HexEncodeUpper(const uint8_t* bytes, std::size_t length);
// Decodes `length` characters of `text`. False for an odd length or any character other than
// '0'-'9' and 'A'-'F'; `out` is then empty.
bool HexDecodeUpper(const char* text, std::size_t length, std::string& out);

// ---------------------------------------------------------------------------------------------
// Keys of the form "device:channel" and paths
// ---------------------------------------------------------------------------------------------

// The part before the first ':'; empty when there is none or it comes first.
QString GetKeyPrefix(const QString& key);

// A device key "serial_mac" (anything after a space ignored) split into its two parts; false for
// a null text, no serial, no MAC, or a part longer than the 31 bytes its field holds.
bool SplitSerialMac(const char* key, QByteArray& serial, QByteArray& mac);
// Splits at the first ':' when it is past the first position: sets left and right and returns
// 0; otherwise returns -1 and sets nothing.
int SplitKey(const QString& key, QString& left, QString& right);
// Splits at the last '/': directory keeps the '/', name is the rest. Without '/', directory
// is empty and name is the whole path.
void SplitPath(const QString& path, QString& directory, QString& name);
// prefix (ASCII) followed by text.
QString PrefixText(const char* prefix, const QString& text);

// ---------------------------------------------------------------------------------------------
// Fixed texts
// ---------------------------------------------------------------------------------------------

// The translation key that describes a failed playback or download, by the module message's
// code and result; empty for codes that have none.
QString GetTipText(int code, int result);
// The same for a module message: its code (bytes 0-3) and result (bytes 12-15).
QString GetTipText(const ModuleMessage& message);

// Texts of the process-control commands (0 start, 1 pause, 2 resume, 3 quit, 4 restart), each
// ending in a line feed. An unknown code leaves `text` unchanged; an unknown text leaves
// `code` unchanged.
void ProcessCommandText(int code, QString& text);
void ProcessCommandCode(const QString& text, int* code);

// ---------------------------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------------------------

// Decodes the UTF-8 sequence starting at `bytes`: returns its length by the first byte (1 to 6;
// 8 for a byte that starts no sequence) and stores the code point, kept to 16 bits, in `out16`.
// Reads no further than the terminator of `bytes`: a sequence cut short returns -1, as does a
// null pointer.
int Utf8DecodeOne(uint16_t* out16, const char* bytes);
// Encodes one 16-bit code as 1, 2 or 3 UTF-8 bytes into `out` (no terminator) and returns the
// count; -1 for code 0 or a null `out`.
int Utf8EncodeOne(char* out, uint16_t code);

// Copies the valid UTF-8 sequences of `utf8` into `out` (at most outSize - 1 bytes, never a
// partial character) and terminates it; a byte that starts no valid sequence is skipped.
// Returns the number of bytes written, or -1 when out is null or outSize is not positive.
int Utf8ToLocal(const char* utf8, char* out, int outSize);

// Copies the characters of `text` into `buffer` without a terminator: at most `size` bytes, cut
// at a character boundary. Returns the number of bytes copied, or -1 for a null buffer or a
// size below 0. A null text copies nothing.
int CopyTextNoTerminator(char* buffer, int size, const char* text);

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

// Eight points (x, y) of an octagon around the origin, clockwise from the top left, into
// out[16]: with b = radius / 1.5 and d = sqrt(radius^2 - b^2), both cut to integers:
// (-b, -d), (0, -radius), (b, -d), (radius, 0), (b, d), (0, radius), (-b, d), (-radius, 0).
// False for a null out.
bool OctagonPoints(int radius, int out[16]);
// out[8] = (base, base, base + six ints of in[16]) with the six ints taken from `position`
// (0, 4, 8 or 12) on, wrapping to in[0] after in[15]. False (out untouched) for a null pointer
// or another position.
bool OffsetRect(int base, int out[8], const int in[16], int position);

#endif // PELK_TEXT_UTILS_H
