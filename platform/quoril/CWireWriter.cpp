/*
 * Appends fields to one growing byte buffer; each append returns the writer, so a whole payload
 * can be chained in one expression.
 */
#include "CWireWriter.h"

namespace quoril::wire {

CWireWriter& CWireWriter::U8(uint8_t value)
{
    m_data.push_back(value);
    return *this;
}

CWireWriter& CWireWriter::U32(uint32_t value)
{
    // Lowest byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        m_data.push_back(static_cast<unsigned char>(value >> shift));
    return *this;
}

CWireWriter& CWireWriter::Raw(const void* data, size_t size)
{
    if (size == 0)
        return *this;
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
    return *this;
}

CWireWriter& CWireWriter::Text(const std::string& text)
{
    U32(static_cast<uint32_t>(text.size()));
    return Raw(text.data(), text.size());
}

} // namespace quoril::wire
