#include "CPacketScratch.h"

#include "ZeroPages.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The slack libavcodec adds to the scratch of a packet it may not cut small.
constexpr int kMacroblockPairSlack = 256 * 1024;
constexpr int kLargestScratch = 64 * 1024 * 1024;
constexpr int kMostUnits = 1 << 16;
// Key frames looked at for the record before it is taken to be absent: the first may have
// been refused before the decoder split it.
constexpr int kSearchAttempts = 3;

// The packet record of libavcodec's H.264 decoder: the units, then the scratch (its block,
// the reference counting it when shared, its allocated and used size), then the unit counts.
struct ScratchRecord {
    uintptr_t units;
    uintptr_t scratch;
    uintptr_t scratchShared;
    int32_t scratchAllocated;
    int32_t scratchUsed;
    int32_t unitCount;
    int32_t unitsAllocated;
};

// True when [address, address + size) is mapped in this process; asks the kernel, never reads.
bool Mapped(uintptr_t address, size_t size)
{
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || size == 0)
        return false;
    const auto pageSize = static_cast<uintptr_t>(page);
    const uintptr_t first = address / pageSize * pageSize;
    const size_t length = address + size - first;
    std::vector<unsigned char> residency((length + pageSize - 1) / pageSize);
    return mincore(reinterpret_cast<void*>(first), length, residency.data()) == 0;
}

bool LooksLikeScratch(const ScratchRecord& record)
{
    return record.units != 0 && record.units % alignof(std::max_align_t) == 0 && record.scratch != 0
        && record.scratch % alignof(std::max_align_t) == 0 && record.scratchShared == 0
        && record.scratchAllocated > kMacroblockPairSlack && record.scratchAllocated <= kLargestScratch
        && record.scratchUsed >= 0 && record.scratchUsed <= record.scratchAllocated && record.unitCount >= 1
        && record.unitCount <= record.unitsAllocated && record.unitsAllocated <= kMostUnits
        && Mapped(record.units, 1) && Mapped(record.scratch, static_cast<size_t>(record.scratchAllocated));
}

ScratchRecord ReadRecord(const unsigned char* at)
{
    ScratchRecord record{};
    std::memcpy(&record, at, sizeof record);
    return record;
}

size_t ContextSize(void* context)
{
#ifdef __GLIBC__
    return context ? malloc_usable_size(context) : 0;
#else
    (void)context;
    return 0;
#endif
}

} // namespace

size_t CPacketScratch::Trim(AVCodecContext* decoder)
{
    if (!decoder || !decoder->priv_data || m_search == Search::Absent)
        return 0;
    const auto* context = static_cast<const unsigned char*>(decoder->priv_data);
    const size_t size = ContextSize(decoder->priv_data);
    if (size < sizeof(ScratchRecord))
        return 0;
    if (m_search == Search::NotYet) {
        // The record must be the only one of its shape: anything less certain is left alone.
        size_t found = 0;
        size_t matches = 0;
        for (size_t offset = 0; offset + sizeof(ScratchRecord) <= size && matches < 2; offset += sizeof(uintptr_t)) {
            if (LooksLikeScratch(ReadRecord(context + offset))) {
                found = offset;
                ++matches;
            }
        }
        if (matches != 1) {
            if (++m_attempts >= kSearchAttempts)
                m_search = Search::Absent;
            return 0;
        }
        m_search = Search::Found;
        m_offset = found;
    }
    const ScratchRecord record = ReadRecord(context + m_offset);
    if (!LooksLikeScratch(record))
        return 0;
    const auto* scratch = reinterpret_cast<const void*>(record.scratch);
    if (scratch == m_trimmed && record.scratchAllocated == m_trimmedSize)
        return 0;
    m_trimmed = scratch;
    m_trimmedSize = record.scratchAllocated;
    return RendaxReturnZeroPages(reinterpret_cast<void*>(record.scratch), static_cast<size_t>(record.scratchAllocated));
}

void CPacketScratch::Reset()
{
    m_search = Search::NotYet;
    m_attempts = 0;
    m_offset = 0;
    m_trimmed = nullptr;
    m_trimmedSize = 0;
}
