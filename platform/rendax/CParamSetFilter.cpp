#include "CParamSetFilter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

// The offset of the next three-byte start code at or after `from`; `size` when there is none.
size_t NextStartCode(const unsigned char* data, size_t size, size_t from)
{
    for (size_t i = from; i + 2 < size;) {
        const auto* zero = static_cast<const unsigned char*>(std::memchr(data + i, 0, size - 2 - i));
        if (!zero)
            return size;
        i = static_cast<size_t>(zero - data);
        if (data[i + 1] == 0 && data[i + 2] == 1)
            return i;
        ++i;
    }
    return size;
}

bool SameBytes(const std::vector<unsigned char>& kept, const unsigned char* bytes, size_t size)
{
    return kept.size() == size && std::equal(kept.begin(), kept.end(), bytes);
}

} // namespace

void CParamSetFilter::Reset()
{
    m_sps.clear();
    m_pps.clear();
}

bool CParamSetFilter::Repeats(const unsigned char* payload, const Unit& unit)
{
    const unsigned char* bytes = payload + unit.body;
    const size_t size = unit.end - unit.body;
    const int type = bytes[0] & 0x1F;
    if (type == kNalSps) {
        if (SameBytes(m_sps, bytes, size))
            return true;
        m_sps.assign(bytes, bytes + size);
        // The decoder reads a PPS against its SPS: after a new SPS the next PPS goes through.
        m_pps.clear();
        return false;
    }
    if (type == kNalPps) {
        if (SameBytes(m_pps, bytes, size))
            return true;
        m_pps.assign(bytes, bytes + size);
    }
    return false;
}

uint32_t CParamSetFilter::Filter(const unsigned char* payload, size_t size, const unsigned char*& out, size_t& outSize)
{
    out = payload;
    outSize = size;
    m_units.clear();
    size_t at = NextStartCode(payload, size, 0);
    size_t before = 0; // where the unit before this one ends
    while (at < size) {
        Unit unit;
        // Zero bytes before a start code (a four-byte one's first) go with the unit after it.
        unit.start = at;
        while (unit.start > before && payload[unit.start - 1] == 0)
            --unit.start;
        unit.body = at + 3;
        const size_t next = NextStartCode(payload, size, unit.body);
        unit.end = next;
        while (unit.end > unit.body && payload[unit.end - 1] == 0)
            --unit.end;
        m_units.push_back(unit);
        before = unit.end;
        at = next;
    }
    bool dropping = false;
    for (Unit& unit : m_units) {
        unit.drop = unit.end > unit.body && Repeats(payload, unit);
        dropping = dropping || unit.drop;
    }
    if (!dropping)
        return 0;
    // Bytes before the first start code are left as they are.
    m_kept.assign(payload, payload + m_units.front().start);
    uint32_t dropped = 0;
    for (size_t i = 0; i < m_units.size(); ++i) {
        const size_t stop = i + 1 < m_units.size() ? m_units[i + 1].start : size;
        if (m_units[i].drop)
            ++dropped;
        else
            m_kept.insert(m_kept.end(), payload + m_units[i].start, payload + stop);
    }
    out = m_kept.data();
    outSize = m_kept.size();
    return dropped;
}
