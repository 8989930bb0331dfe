/*
 * Stateless text helpers: bounded UTF-8 copies into C buffers, hexadecimal text, key and path
 * splitting, fixed tip and command texts, and a little integer geometry for an octagon. The
 * CopyTextBounded overloads work out a length and hand over to the one taking a pointer and
 * length, which does the cutting and terminating; CopyTextNoTerminator goes through it too. The
 * UTF-8 functions further down work on bytes by hand and do not consult the locale. Failure is
 * told by the return value, and whether the outputs are then untouched, emptied or partly filled
 * differs from function to function.
 */
#include "base/util/TextUtils.h"

#include <QByteArray>

#include <cmath>

#include <iterator>

namespace {

bool IsContinuationByte(unsigned char byte)
{
    // Bytes after the first of a UTF-8 sequence have the form 10xxxxxx, so the top two bits are
    // enough to tell.
    return (byte & 0xC0u) == 0x80u;
}

} // namespace

// Returns the bytes written before the terminator, or -1 when `out` has no room even for that. A
// null text gives an empty string.
int CopyTextBounded(const char* text, std::size_t length, char* out, int size)
{
    if (!out || size <= 0)
        return -1;
    if (!text)
        length = 0;
    // An embedded zero ends the text: the QString and std::string overloads pass lengths that may
    // run past one, and the returned count must agree with what strlen finds in `out`.
    if (const void* zero = length ? std::memchr(text, 0, length) : nullptr)
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);

    std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t count = length;
    // text[count] is the first byte left out, and it is readable because count is below length
    // here. Example: "aé" is 61 C3 A9; with size 3, room is 2 and text[2] is A9, so back moves to
    // 1 (C3) and only "a" is copied. If text[count] starts a character, nothing more is given up.
    if (count > room) {
        count = room;
        // Step back over at most three continuation bytes so the cut falls before a lead byte;
        // text that is not valid UTF-8 is simply cut at the field size.
        std::size_t back = count;
        for (int steps = 0; back > 0 && steps < 4 && IsContinuationByte(static_cast<unsigned char>(text[back]));
             ++steps)
            --back;
        if (!IsContinuationByte(static_cast<unsigned char>(text[back])))
            count = back;
    }
    // With a null text count is 0, and memcpy must not be given a null pointer.
    if (count)
        std::memcpy(out, text, count);
    out[count] = '\0';
    return static_cast<int>(count);
}

// Returns the length to keep so that the text does not end inside a character. Example: 61 E2 82
// has its last lead byte at 1; E2 needs 3 bytes, 2 are there, so the result is 1. A byte that is
// no multi-byte lead counts as needing 1, so stray continuation bytes are kept.
std::size_t WithoutCutCharacter(const char* text, std::size_t length)
{
    if (!text || length == 0)
        return 0;
    // The last lead byte, at most three continuation bytes back.
    std::size_t start = length - 1;
    while (start > 0 && length - start < 4 && IsContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    const unsigned char lead = static_cast<unsigned char>(text[start]);
    const std::size_t needed = (lead & 0xE0u) == 0xC0u ? 2
        : (lead & 0xF0u) == 0xE0u                      ? 3
        : (lead & 0xF8u) == 0xF0u                      ? 4
                                                       : 1;
    return needed > length - start ? start : length;
}

int CopyTextBounded(const char* text, char* out, int size)
{
    // strnlen cannot take null, so a null text goes on as length 0.
    if (!text)
        return CopyTextBounded(nullptr, 0, out, size);
    // Never look further than the destination needs: the source may be an unterminated field.
    std::size_t limit = size > 0 ? static_cast<std::size_t>(size) : 0;
    // The limit is one more than the room for text, so a text that is too long still arrives
    // longer than the room and is cut at a character boundary.
    return CopyTextBounded(text, strnlen(text, limit), out, size);
}

int CopyTextBounded(const std::string& text, char* out, int size)
{
    return CopyTextBounded(text.data(), text.size(), out, size);
}

int CopyTextBounded(const QString& text, char* out, int size)
{
    const QByteArray utf8 = text.toUtf8();
    return CopyTextBounded(utf8.constData(), static_cast<std::size_t>(utf8.size()), out, size);
}

std::string HexEncodeUpper(const uint8_t* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

namespace {

int UpperHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at `p` (at most `available` bytes), or 0 when none starts
// there. Overlong forms, surrogates and values above U+10FFFF are not valid.
int ValidSequenceLength(const unsigned char* p, std::size_t available)
{
    // Reads p[0] before looking at `available`, so the caller must have at least one byte left.
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int length;
    unsigned minimum;
    unsigned value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (available < static_cast<std::size_t>(length))
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3Fu);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to
    // 0xD800, a surrogate.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

// Accepts digits and A to F only; a lower-case digit fails. Bytes are gathered aside and swapped
// in at the end, so on failure `out` is empty, not half filled. `text` must not point into `out`,
// which is cleared first.
bool HexDecodeUpper(const char* text, std::size_t length, std::string& out)
{
    out.clear();
    if (length % 2 != 0 || (!text && length))
        return false;
    std::string bytes;
    bytes.reserve(length / 2);
    for (std::size_t i = 0; i < length; i += 2) {
        const int high = UpperHexValue(text[i]);
        const int low = UpperHexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    out.swap(bytes);
    return true;
}

QString GetKeyPrefix(const QString& key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    return colon > 0 ? key.left(colon) : QString();
}

// Splits at the first colon: "a:b:c" gives "a" and "b:c". With no colon, or nothing before it,
// both outputs stay as they were. `left` must not be the same object as `key`, which is read again
// after `left` is assigned.
int SplitKey(const QString& key, QString& left, QString& right)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return -1;
    left = key.left(colon);
    right = key.mid(colon + 1);
    return 0;
}

// The directory keeps its slash, so directory + name is the path again: "a/b.txt" gives "a/" and
// "b.txt". Without a slash lastIndexOf gives -1, and mid(0) makes the whole path the name.
void SplitPath(const QString& path, QString& directory, QString& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    directory = slash < 0 ? QString() : path.left(slash + 1);
    name = path.mid(slash + 1);
}

QString PrefixText(const char* prefix, const QString& text)
{
    return QString::fromLatin1(prefix ? prefix : "") + text;
}

// An empty text means there is no tip for this code. For REQ_START_JOB a result not listed, 0
// included, gives the unknown error text.
QString GetTipText(int code, int result)
{
    if (code == NOTE_PLAYBACK_PROGRESS)
        return QStringLiteral("Tip.Playback or download error!");
    if (code != REQ_START_JOB)
        return QString();
    switch (result) {
    case 2:
        return QStringLiteral("Tip.The channel is opened!");
    case 3:
        return QStringLiteral("Tip.Open file failed!");
    case 4:
        return QStringLiteral("Tip.No power!");
    case 5:
        return QStringLiteral("Tip.The device is removed!");
    default:
        return QStringLiteral("Tip.Unknown error!");
    }
}

QString GetTipText(const ModuleMessage& message)
{
    return GetTipText(message.code, message.result);
}

namespace {

// The position in this table is the command's code in both directions, so reordering or inserting
// entries changes the codes. The newline is part of the text and must be there for a match.
const char* const kProcessCommands[] = {
    "qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n", "qprocess::quite\n", "qprocess::restart\n",
};

} // namespace

void ProcessCommandText(int code, QString& text)
{
    if (code >= 0 && code < static_cast<int>(std::size(kProcessCommands)))
        text = QString::fromLatin1(kProcessCommands[code]);
}

// Leaves *code alone when nothing matches, so the caller should preset a value that is no command.
void ProcessCommandCode(const QString& text, int* code)
{
    if (!code)
        return;
    for (int i = 0; i < static_cast<int>(std::size(kProcessCommands)); ++i) {
        if (text == QLatin1String(kProcessCommands[i])) {
            *code = i;
            return;
        }
    }
}

// Copies UTF-8 as UTF-8 and drops invalid bytes one at a time: 61 FF 62 becomes "ab".
int Utf8ToLocal(const char* utf8, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return -1;
    int written = 0;
    if (utf8) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8);
        std::size_t remaining = std::strlen(utf8);
        while (remaining > 0) {
            const int length = ValidSequenceLength(p, remaining);
            if (length == 0) {
                ++p;
                --remaining;
                continue;
            }
            // Stops at the first character that does not fit whole, even if a shorter one follows,
            // so no character is missing from the middle.
            if (written + length > outSize - 1)
                break;
            std::memcpy(out + written, p, static_cast<std::size_t>(length));
            written += length;
            p += length;
            remaining -= static_cast<std::size_t>(length);
        }
    }
    out[written] = '\0';
    return written;
}

// Returns the number of bytes the character takes, for example 3 for E2 82 AC, which gives 0x20AC.
int Utf8DecodeOne(uint16_t* out16, const char* bytes)
{
    if (!out16 || !bytes)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = p[0];
    int length;
    unsigned value;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else if ((lead & 0xFC) == 0xF8) {
        length = 5;
        value = lead & 0x03u;
    } else if ((lead & 0xFE) == 0xFC) {
        length = 6;
        value = lead & 0x01u;
    } else {
        *out16 = 0;
        // No sequence is longer than 6 bytes, so 8 cannot be mistaken for a length.
        return 8;
    }
    for (int i = 1; i < length; ++i) {
        // A zero here is the end of the string; stopping keeps the loop from reading past it.
        if (p[i] == 0)
            return -1;
        value = (value << 6) | (p[i] & 0x3Fu);
    }
    *out16 = static_cast<uint16_t>(value);
    return length;
}

// Writes up to 3 bytes and no terminator: 0x20AC becomes E2 82 AC.
int Utf8EncodeOne(char* out, uint16_t code)
{
    if (!out || code == 0)
        return -1;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

// The returned count is the only sign of where the text ends; the rest of the buffer is not
// touched.
int CopyTextNoTerminator(char* buffer, int size, const char* text)
{
    if (!buffer || size < 0)
        return -1;
    if (!text || size == 0)
        return 0;
    // The bounded copy leaves room for a terminator; one byte more of room, then the
    // terminator is simply not kept.
    std::string cut(static_cast<std::size_t>(size) + 1, '\0');
    const int count = CopyTextBounded(text, strnlen(text, static_cast<std::size_t>(size) + 1), &cut[0], size + 1);
    if (count > 0)
        std::memcpy(buffer, cut.data(), static_cast<std::size_t>(count));
    return count;
}

// Eight x, y pairs around the origin, each next to its neighbour. For radius 30, b is 20 and d is
// sqrt(900 - 400) cut to 22, so the points start (-20, -22), (0, -30), (20, -22), (30, 0).
bool OctagonPoints(int radius, int out[16])
{
    if (!out)
        return false;
    const double r = radius;
    const int b = static_cast<int>(r / 1.5);
    const int d = static_cast<int>(std::sqrt(r * r - static_cast<double>(b) * b));
    const int points[16] = {-b, -d, 0, -radius, b, -d, radius, 0, b, d, 0, radius, -b, d, -radius, 0};
    std::memcpy(out, points, sizeof(points));
    return true;
}

// Builds a four-cornered piece of the octagon: the centre (base, base) and three successive
// points. Positions 4 apart are two points apart, so neighbouring pieces share a point.
bool OffsetRect(int base, int out[8], const int in[16], int position)
{
    if (!out || !in || (position != 0 && position != 4 && position != 8 && position != 12))
        return false;
    out[0] = base;
    out[1] = base;
    // The modulo closes the ring: position 12 takes indices 12 to 15, then 0 and 1.
    for (int i = 0; i < 6; ++i)
        out[2 + i] = base + in[(position + i) % 16];
    return true;
}

// "S1_AB x" gives "S1" and "AB": the split is at the first underscore, and the second part ends at
// a space.
bool SplitSerialMac(const char* key, QByteArray& serial, QByteArray& mac)
{
    if (!key)
        return false;
    const QByteArray text(key);
    const int underscore = text.indexOf('_');
    if (underscore <= 0)
        return false;
    serial = text.left(underscore);
    mac = text.mid(underscore + 1);
    const int space = mac.indexOf(' ');
    if (space >= 0)
        mac.truncate(space);
    // Both outputs are already set when this check fails, so only the return value tells whether
    // they may be used.
    return !mac.isEmpty() && serial.size() <= 31 && mac.size() <= 31;
}

// Spaces around or inside a name are allowed, but a name of white space alone is not. The loop
// sees the untrimmed name, so a trailing newline is refused too.
bool IsAcceptableName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}
