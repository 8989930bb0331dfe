/*
 * Decodes little-endian fields, with every read going through View, the one place that moves the
 * offset; failed reads yield zero, null or empty text.
 */
#include "CWireReader.h"

#include <cstring>

namespace quoril::wire {

const unsigned char* CWireReader::View(size_t size)
{
    // Comparing against what is left, not adding to the offset, cannot overflow: with 3 bytes left
    // even a size of SIZE_MAX is refused.
    if (m_failed || size > m_size - m_offset) {
        m_failed = true;
        return nullptr;
    }
    const unsigned char* at = m_data + m_offset;
    m_offset += size;
    return at;
}

uint8_t CWireReader::U8()
{
    const unsigned char* at = View(1);
    return at ? at[0] : 0;
}

uint32_t CWireReader::U32()
{
    const unsigned char* at = View(4);
    if (!at)
        return 0;
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool CWireReader::Raw(void* out, size_t size)
{
    const unsigned char* at = View(size);
    if (!at)
        return false;
    if (size)
        std::memcpy(out, at, size);
    return true;
}

std::string CWireReader::Text(size_t maxLength)
{
    const uint32_t length = U32();
    if (!Ok())
        return {};
    // An overlong text fails the reader even if its bytes are there.
    if (length > maxLength) {
        m_failed = true;
        return {};
    }
    const unsigned char* at = View(length);
    return at ? std::string(reinterpret_cast<const char*>(at), length) : std::string();
}

} // namespace quoril::wire
