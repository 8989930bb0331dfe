#include "CDecoderSlack.h"

#include "ZeroPages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>
#include <sys/uio.h>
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
// Each unit starts with a pointer to its unescaped bytes, which the decoder copies into the
// scratch.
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

size_t PageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 0;
}

// True when every page of [address, address + size) is resident. Asked of the kernel, never
// read: a read of a page not resident maps it (the pages given back would come back with a
// scan), and a range reserved but not accessible (an arena's spare, a sanitizer's gap) would
// fault. A block the decoder has just cleared is resident throughout.
bool Resident(uintptr_t address, size_t size)
{
    const size_t pageSize = PageSize();
    if (pageSize == 0 || size == 0)
        return false;
    const uintptr_t first = address / pageSize * pageSize;
    const size_t length = address + size - first;
    std::vector<unsigned char> residency((length + pageSize - 1) / pageSize);
    if (mincore(reinterpret_cast<void*>(first), length, residency.data()) != 0)
        return false;
    return std::all_of(residency.begin(), residency.end(), [](unsigned char page) { return (page & 1) != 0; });
}

// Reads `size` resident bytes at `from` into `to` through the kernel, which refuses what is not
// readable: what looks like a pointer while a record's shape is tried may lead past a small
// object, which the address sanitizer would take for an overflow.
bool ReadProbed(void* to, uintptr_t from, size_t size)
{
    if (!Resident(from, size))
        return false;
    iovec local{to, size};
    iovec remote{reinterpret_cast<void*>(from), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

bool Aligned(uintptr_t address)
{
    return address != 0 && address % alignof(std::max_align_t) == 0;
}

template <typename Record>
Record ReadRecord(const unsigned char* at)
{
    Record record{};
    std::memcpy(&record, at, sizeof record);
    return record;
}

// True when the first unit's bytes lie in the used part of the scratch, where the decoder copied
// them. The shape alone is not enough: a decoded picture's fields (its frame's owners, the codec
// context twice; no progress; then two pointers whose halves read as a size and as counts) take
// it whenever the allocator has placed the last of those objects low in its range. The search
// then met two records holding different blocks and gave the scratch up, and such a record met
// alone would have had the codec context and the memory after it trimmed as a scratch.
bool FirstUnitInScratch(const ScratchRecord& record)
{
    uintptr_t bytes = 0;
    if (!ReadProbed(&bytes, record.units, sizeof bytes))
        return false;
    return bytes >= record.scratch && bytes - record.scratch < static_cast<uintptr_t>(record.scratchUsed);
}

bool ReadScratch(const unsigned char* at, void*& block, size_t& size)
{
    const auto record = ReadRecord<ScratchRecord>(at);
    const bool matches = Aligned(record.units) && Aligned(record.scratch) && record.scratchShared == 0
        && record.scratchAllocated > kMacroblockPairSlack && record.scratchAllocated <= kLargestScratch
        && record.scratchUsed >= 0 && record.scratchUsed <= record.scratchAllocated && record.unitCount >= 1
        && record.unitCount <= record.unitsAllocated && record.unitsAllocated <= kMostUnits
        && FirstUnitInScratch(record);
    if (!matches)
        return false;
    block = reinterpret_cast<void*>(record.scratch);
    size = static_cast<size_t>(record.scratchAllocated);
    return true;
}

bool ReadParameterSet(const unsigned char* at, void*& block, size_t& size)
{
    const auto record = ReadRecord<ParameterSetRecord>(at);
    AVBufferRef reference{};
    if (record.reference % alignof(AVBufferRef) != 0 || record.reference == 0 || !Aligned(record.set)
        || !ReadProbed(&reference, record.reference, sizeof reference))
        return false;
    const bool matches = reference.buffer && reinterpret_cast<uintptr_t>(reference.data) == record.set
        && reference.size >= kSmallestParameterSet && reference.size <= kLargestParameterSet;
    if (!matches)
        return false;
    block = reference.data;
    size = reference.size;
    return true;
}

// A record's place as the last search of a decoder of its codec found it. Looking at every word
// of a 750 KB context costs two system calls for each that may point at a record, some
// milliseconds per decoder: a wall of 64 tiles opening spent a quarter of a second of processor
// time on it. The place is a field of the decoder's context, so later decoders look there first
// and search only when it holds no such record. The decoder's implementation names the context's
// layout; the context's usable size does not (the allocator rounds it by where the block lies).
struct KnownPlace {
    bool (*reader)(const unsigned char* at, void*& block, size_t& size);
    int codec;
    const AVCodec* implementation;
    size_t offset;
};

std::mutex g_knownPlacesMutex;
std::vector<KnownPlace> g_knownPlaces;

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
    // After most key frames the packet record still names the scratch trimmed last, as its own
    // fields tell without the two system calls a full read of the record makes.
    bool scratchUnchanged = false;
    if (m_scratch.search == Search::Found && m_scratch.offset + sizeof(ScratchRecord) <= size) {
        const auto record = ReadRecord<ScratchRecord>(context + m_scratch.offset);
        scratchUnchanged = m_scratch.trimmed && record.scratch == reinterpret_cast<uintptr_t>(m_scratch.trimmed)
            && record.scratchAllocated >= 0 && static_cast<size_t>(record.scratchAllocated) == m_scratch.trimmedSize;
    }
    const size_t scratchPages = scratchUnchanged ? 0 : TrimBlock(m_scratch, &ReadScratch, decoder, context, size);
    return scratchPages + TrimBlock(m_parameterSet, &ReadParameterSet, decoder, context, size);
}

namespace {

bool SamePlace(const KnownPlace& place, decltype(KnownPlace::reader) read, const AVCodecContext* decoder)
{
    return place.reader == read && place.codec == static_cast<int>(decoder->codec_id)
        && place.implementation == decoder->codec;
}

} // namespace

bool CDecoderSlack::KnownOffset(Reader read, const AVCodecContext* decoder, size_t& offset)
{
    std::lock_guard<std::mutex> lock(g_knownPlacesMutex);
    for (const KnownPlace& place : g_knownPlaces) {
        if (SamePlace(place, read, decoder)) {
            offset = place.offset;
            return true;
        }
    }
    return false;
}

void CDecoderSlack::NoteOffset(Reader read, const AVCodecContext* decoder, size_t offset)
{
    std::lock_guard<std::mutex> lock(g_knownPlacesMutex);
    // A search runs only when the known place held no record: the place just found is the one
    // the next decoder should look at first.
    for (KnownPlace& place : g_knownPlaces) {
        if (SamePlace(place, read, decoder)) {
            place.offset = offset;
            return;
        }
    }
    g_knownPlaces.push_back(KnownPlace{read, static_cast<int>(decoder->codec_id), decoder->codec, offset});
}

size_t CDecoderSlack::TrimBlock(Finding& finding, Reader read, const AVCodecContext* decoder,
                                const unsigned char* context, size_t contextSize)
{
    const size_t pageSize = PageSize();
    if (finding.search == Search::Absent || pageSize == 0 || contextSize < sizeof(ScratchRecord))
        return 0;
    void* block = nullptr;
    size_t size = 0;
    size_t known = 0;
    // The record is read only where its pages are resident: a page given back holds zeros, and
    // reading it would map it again.
    if (finding.search == Search::NotYet && KnownOffset(read, decoder, known)
        && known + sizeof(ScratchRecord) <= contextSize
        && Resident(reinterpret_cast<uintptr_t>(context + known), sizeof(ScratchRecord))
        && read(context + known, block, size)) {
        finding.search = Search::Found;
        finding.offset = known;
    } else if (finding.search == Search::NotYet) {
        // Only the resident pages of the context are looked at (the rest is zero, and reading
        // it would map it again), and every record of the shape must hold the same block (the
        // decoder keeps copies of the active parameter set's): anything less certain is left alone.
        const auto start = reinterpret_cast<uintptr_t>(context);
        const uintptr_t firstPage = start / pageSize * pageSize;
        std::vector<unsigned char> residency((start + contextSize - firstPage + pageSize - 1) / pageSize);
        if (mincore(reinterpret_cast<void*>(firstPage), start + contextSize - firstPage, residency.data()) != 0)
            return 0;
        const auto resident = [&](size_t offset) {
            return (residency[(start + offset - firstPage) / pageSize] & 1) != 0;
        };
        bool found = false;
        bool agree = true;
        for (size_t offset = 0; offset + sizeof(ScratchRecord) <= contextSize && agree; offset += sizeof(uintptr_t)) {
            if (!resident(offset) || !resident(offset + sizeof(ScratchRecord) - 1))
                continue;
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
        NoteOffset(read, decoder, finding.offset);
    } else if (!read(context + finding.offset, block, size)) {
        return 0;
    }
    if (block == finding.trimmed && size == finding.trimmedSize)
        return 0;
    // A new block is resident throughout, cleared as it is; one that is not is no such block.
    if (!Resident(reinterpret_cast<uintptr_t>(block), size))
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
