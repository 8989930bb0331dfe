/*
 * Turns byte offsets in a raw block into typed values and back, whatever the alignment or the
 * machine's byte order. The basic reads and writes first report offset and width through note()
 * and then ask contains() before touching memory, so a refused access is reported as well. An
 * object borrows the block and frees nothing, and the watch is one pointer shared by all
 * instances.
 */
#include "CBlockFields.h"

#include <cstring>

namespace {

CBlockFields::Watch g_blockFieldsWatch = nullptr;

} // namespace

void CBlockFields::setWatch(Watch watch)
{
    g_blockFieldsWatch = watch;
}

void CBlockFields::note(int at, int width) const
{
    if (g_blockFieldsWatch && m_block)
        g_blockFieldsWatch(m_block, m_size, at, width);
}

int32_t CBlockFields::int32(int at) const
{
    note(at, 4);
    if (!contains(at, 4))
        return 0;
    uint8_t raw[4];
    // The unsigned casts keep the shift by 24 defined for a top byte of 0x80 or more. Bytes 34 12
    // 00 00 give 0x1234, which is 4660.
    std::memcpy(raw, m_block + at, 4);
    // The blocks are little-endian whatever the machine is.
    return static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8
                                | static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24);
}

uint8_t CBlockFields::byte(int at) const
{
    note(at, 1);
    return contains(at, 1) ? static_cast<uint8_t>(m_block[at]) : 0;
}

QString CBlockFields::text(int at, int width) const
{
    note(at, width);
    if (!contains(at, width))
        return QString();
    const char* start = m_block + at;
    // The search stops at width, so a field filled to its last byte without a terminator still
    // yields its full text.
    const void* zero = std::memchr(start, 0, static_cast<size_t>(width));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - start) : width;
    return QString::fromUtf8(start, length);
}

QByteArray CBlockFields::bytes(int at, int width) const
{
    note(at, width);
    return contains(at, width) ? QByteArray(m_block + at, width) : QByteArray();
}

void CBlockFields::setInt32(int at, int32_t value)
{
    note(at, 4);
    if (!contains(at, 4))
        return;
    const auto u = static_cast<uint32_t>(value);
    const uint8_t raw[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                            static_cast<uint8_t>(u >> 24)};
    std::memcpy(m_block + at, raw, 4);
}

void CBlockFields::setByte(int at, uint8_t value)
{
    note(at, 1);
    if (contains(at, 1))
        m_block[at] = static_cast<char>(value);
}

void CBlockFields::setText(int at, int width, const QString& text, bool terminated)
{
    note(at, width);
    if (!contains(at, width) || width == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    int length = static_cast<int>(std::min<qsizetype>(utf8.size(), terminated ? width - 1 : width));
    // An embedded NUL ends the text. The step back then tests the first dropped byte: for three
    // two-byte characters in a terminated field of 6, length starts at 5, byte 5 is a continuation
    // byte, and 4 bytes are kept.
    const int nul = static_cast<int>(utf8.indexOf('\0'));
    if (nul >= 0 && nul < length)
        length = nul;
    // Step back over continuation bytes so no character is split.
    if (length < utf8.size())
        while (length > 0 && (static_cast<uint8_t>(utf8[length]) & 0xC0) == 0x80)
            --length;
    // Clearing the whole field first removes the tail of a longer old text and supplies the
    // terminator.
    std::memset(m_block + at, 0, static_cast<size_t>(width));
    std::memcpy(m_block + at, utf8.constData(), static_cast<size_t>(length));
}

bool CBlockFields::textFits(const QString& text, int width, bool terminated)
{
    // A terminated field of width 0 has room -1, so even an empty text is refused.
    const qsizetype room = terminated ? width - 1 : width;
    return room >= 0 && text.toUtf8().size() <= room;
}

bool CBlockFields::setTextIfFits(int at, int width, const QString& text, bool terminated)
{
    if (!contains(at, width) || !textFits(text, width, terminated))
        return false;
    setText(at, width, text, terminated);
    return true;
}

void CBlockFields::setBytes(int at, const QByteArray& value)
{
    note(at, static_cast<int>(value.size()));
    if (contains(at, static_cast<int>(value.size())))
        std::memcpy(m_block + at, value.constData(), static_cast<size_t>(value.size()));
}
