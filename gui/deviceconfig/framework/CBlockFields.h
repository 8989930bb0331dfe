// Reads and writes the fields of a configuration block by offset: integers little-endian
// through memcpy (blocks carry no alignment), texts read within their field and written cut
// at a character boundary and zero-padded. Every access is checked against the block: a field
// that does not lie wholly inside reads as 0 (or an empty text) and is never written, so a
// count or index taken from a hostile block cannot reach outside it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class CBlockFields
{
public:
    CBlockFields(char* block, int size) : m_block(block), m_size(block ? size : 0) {}
    explicit CBlockFields(QByteArray& block) : CBlockFields(block.data(), static_cast<int>(block.size())) {}

    int size() const { return m_size; }
    // True when `width` bytes from `at` lie inside the block.
    bool contains(int at, int width) const { return at >= 0 && width >= 0 && at <= m_size - width; }

    int32_t int32(int at) const;
    uint32_t uint32(int at) const { return static_cast<uint32_t>(int32(at)); }
    uint8_t byte(int at) const;
    bool flag(int at) const { return byte(at) != 0; }
    // The text up to its terminator or the field's end, from UTF-8.
    QString text(int at, int width) const;
    // The raw bytes of a field (empty outside the block).
    QByteArray bytes(int at, int width) const;

    void setInt32(int at, int32_t value);
    void setUint32(int at, uint32_t value) { setInt32(at, static_cast<int32_t>(value)); }
    void setByte(int at, uint8_t value);
    void setFlag(int at, bool on) { setByte(at, on ? 1 : 0); }
    // The UTF-8 text, cut at a character boundary, zero-padded to the field's end. With
    // `terminated` the last byte is always a terminator; without it the text may fill the field
    // (fields the device reads by their width).
    void setText(int at, int width, const QString& text, bool terminated = true);
    // Writes the text only when its UTF-8 fits the field whole: with its terminator, or up to
    // the full width when `terminated` is false. Otherwise the field is left as it was and the
    // answer is false: a cut password or server name would be another one, so the caller
    // refuses the save instead.
    bool setTextIfFits(int at, int width, const QString& text, bool terminated = true);
    static bool textFits(const QString& text, int width, bool terminated = true);
    void setBytes(int at, const QByteArray& value);

    // Called with every field a CBlockFields reads or writes (the block and its size, the
    // field's offset and width) while set: the layouts' test holds each field a page touches
    // against the configuration library's schema. Null (the program's case) costs a test per
    // access.
    using Watch = void (*)(const char* block, int size, int at, int width);
    static void setWatch(Watch watch);

private:
    void note(int at, int width) const;

    char* m_block;
    int m_size;
};
