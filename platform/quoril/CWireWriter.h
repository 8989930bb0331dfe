// Builds a message payload field by field, little-endian.
#ifndef QUORIL_CWIREWRITER_H
#define QUORIL_CWIREWRITER_H

#include "QuorilWire.h"

namespace quoril::wire {

class CWireWriter
{
public:
    CWireWriter& U8(uint8_t value);
    CWireWriter& U32(uint32_t value);
    CWireWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    CWireWriter& Raw(const void* data, size_t size);
    CWireWriter& Raw(const Bytes& data) { return Raw(data.data(), data.size()); }
    // u32 length and the bytes.
    CWireWriter& Text(const std::string& text);

    const Bytes& Data() const { return m_data; }
    Bytes Take() { return std::move(m_data); }

private:
    Bytes m_data;
};

} // namespace quoril::wire

#endif
