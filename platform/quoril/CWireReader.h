// Reads a message payload field by field. Every read is checked against what is left;
// the first read that does not fit marks the reader failed and every later read fails
// too, so a caller may read a whole record and test Ok() once.
#ifndef QUORIL_CWIREREADER_H
#define QUORIL_CWIREREADER_H

#include "QuorilWire.h"

namespace quoril::wire {

class CWireReader
{
public:
    CWireReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    explicit CWireReader(const Bytes& data) : CWireReader(data.data(), data.size()) {}

    uint8_t U8();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Copies exactly `size` bytes into `out`.
    bool Raw(void* out, size_t size);
    // Points at the next `size` bytes without copying; null when they are not there.
    const unsigned char* View(size_t size);
    // A text of at most `maxLength` bytes.
    std::string Text(size_t maxLength);
    // Everything not read yet.
    const unsigned char* Rest() const { return m_data + m_offset; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_offset; }

    bool Ok() const { return !m_failed; }
    bool AtEnd() const { return !m_failed && m_offset == m_size; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace quoril::wire

#endif
