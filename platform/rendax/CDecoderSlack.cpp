#include "CDecoderSlack.h"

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
#include <libavutil/buffer.h>
}

namespace {

// The slack libavcodec adds to the scratch of a packet it may not cut small.
constexpr int kMacroblockPairSlack = 256 * 1024;
constexpr int kLargestScratch = 64 * 1024 * 1024;
constexpr int kMostUnits = 1 << 16;
// A picture parameter set with its dequantisation tables; the smaller blocks are not worth it.
constexpr size_t kSmallestParameterSet = 64 * 1024;
constexpr size_t kLargestParameterSet = 1024 * 1024;
// Key frames looked at for a record before it is taken to be absent: the first may have been
// refused before the decoder split it.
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

// The active picture parameter set: the reference holding it, then the set itself.
struct ParameterSetRecord {
    uintptr_t reference;
    uintptr_t set;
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

bool Aligned(uintptr_t address) { return address != 0 && address % alignof(std::max_align_t) == 0; }

template <typename Record> Record ReadRecord(const unsigned char* at)
{
    Record record{};
    std::memcpy(&record, at, sizeof record);
    return record;
}

bool ReadScratch(const unsigned char* at, void*& block, size_t& size)
{
    const auto record = ReadRecord<ScratchRecord>(at);
    const bool matches = Aligned(record.units) && Aligned(record.scratch) && record.scratchShared == 0
        && record.scratchAllocated > kMacroblockPairSlack && record.scratchAllocated <= kLargestScratch
        && record.scratchUsed >= 0 && record.scratchUsed <= record.scratchAllocated && record.unitCount >= 1
        && record.unitCount <= record.unitsAllocated && record.unitsAllocated <= kMostUnits
        && Mapped(record.units, 1) && Mapped(record.scratch, static_cast<size_t>(record.scratchAllocated));
    if (!matches)
        return false;
    block = reinterpret_cast<void*>(record.scratch);
    size = static_cast<size_t>(record.scratchAllocated);
    return true;
}

bool ReadParameterSet(const unsigned char* at, void*& block, size_t& size)
{
    const auto record = ReadRecord<ParameterSetRecord>(at);
    if (record.reference % alignof(AVBufferRef) != 0 || record.reference == 0 || !Aligned(record.set)
        || !Mapped(record.reference, sizeof(AVBufferRef)))
        return false;
    AVBufferRef reference{};
    std::memcpy(&reference, reinterpret_cast<const void*>(record.reference), sizeof reference);
    const bool matches = reference.buffer && reinterpret_cast<uintptr_t>(reference.data) == record.set
        && reference.size >= kSmallestParameterSet && reference.size <= kLargestParameterSet
        && Mapped(record.set, reference.size);
    if (!matches)
        return false;
    block = reference.data;
    size = reference.size;
    return true;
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

size_t CDecoderSlack::Trim(AVCodecContext* decoder)
{
    if (!decoder || !decoder->priv_data)
        return 0;
    const auto* context = static_cast<const unsigned char*>(decoder->priv_data);
    const size_t size = ContextSize(decoder->priv_data);
    return TrimBlock(m_scratch, &ReadScratch, context, size)
        + TrimBlock(m_parameterSet, &ReadParameterSet, context, size);
}

size_t CDecoderSlack::TrimBlock(Finding& finding, Reader read, const unsigned char* context, size_t contextSize)
{
    if (finding.search == Search::Absent || contextSize < sizeof(ScratchRecord))
        return 0;
    void* block = nullptr;
    size_t size = 0;
    if (finding.search == Search::NotYet) {
        // Every record of the shape must hold the same block (the decoder keeps copies of the
        // active parameter set's): anything less certain is left alone.
        bool found = false;
        bool agree = true;
        for (size_t offset = 0; offset + sizeof(ScratchRecord) <= contextSize && agree; offset += sizeof(uintptr_t)) {
            void* otherBlock = nullptr;
            size_t otherSize = 0;
            if (!read(context + offset, otherBlock, otherSize))
                continue;
            if (!found) {
                found = true;
                finding.offset = offset;
                block = otherBlock;
                size = otherSize;
            }
            agree = otherBlock == block && otherSize == size;
        }
        if (!found || !agree) {
            if (!agree || ++finding.attempts >= kSearchAttempts)
                finding.search = Search::Absent;
            return 0;
        }
        finding.search = Search::Found;
    }
    if (!read(context + finding.offset, block, size))
        return 0;
    if (block == finding.trimmed && size == finding.trimmedSize)
        return 0;
    finding.trimmed = block;
    finding.trimmedSize = size;
    return RendaxReturnZeroPages(block, size);
}

void CDecoderSlack::Reset()
{
    m_scratch = Finding();
    m_parameterSet = Finding();
}
