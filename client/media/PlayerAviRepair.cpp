// The repair of the player's cut-off recordings works on the file alone, without libavformat:
// it walks the RIFF parts and their chunks within bounds, then writes the index, the counts and
// the sizes in that order, so that a repair cut off in its turn leaves a file the next can mend.
#include "media/PlayerAviRepair.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

// A namespace of its own: the unity build joins this file with the writer's.
namespace {
namespace player_avi {

// The size the muxer gives a RIFF part and its movi list when it opens them; the trailer (or
// the start of the next part) writes the real one.
constexpr uint32_t kOpenSize = 0xFFFFFFFF;
constexpr uint32_t kKeyFrameFlag = 0x10;
constexpr int kMaxStreams = 100;
constexpr uint32_t kMaxHeaderList = 1 << 20;
constexpr int kMaxTopChunks = 256; // ahead of the movi list: header, INFO, JUNK
constexpr int kMaxParts = 1 << 16;
constexpr int kIndexEntrySize = 16;
constexpr size_t kIndexBlock = 4096 * kIndexEntrySize;
// The JUNK chunk the muxer keeps in the header list for the OpenDML list of a file of several
// parts, and what the trailer turns it into.
constexpr uint32_t kOdmlListSize = 260;
// The recorder keeps a key frame's packed time behind this marker, ahead of the picture.
constexpr unsigned char kKeyTimeMarker[4] = {0x00, 0x00, 0x00, 0xFD};

uint32_t LoadU32(const unsigned char* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void StoreU32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool Is(const unsigned char* at, const char* id)
{
    return std::memcmp(at, id, 4) == 0;
}

// Moves `size` bytes from `at` on in as many steps as the system takes; `step` moves what is
// left after `done` bytes and returns how many it moved.
template <typename Step>
bool Whole(int64_t at, size_t size, Step&& step)
{
    for (size_t done = 0; done < size;) {
        const ssize_t moved = step(done, static_cast<off_t>(at + static_cast<int64_t>(done)), size - done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += static_cast<size_t>(moved);
    }
    return true;
}

bool ReadAt(int fd, int64_t at, void* data, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    return Whole(at, size, [&](size_t done, off_t from, size_t left) { return ::pread(fd, bytes + done, left, from); });
}

bool WriteAt(int fd, int64_t at, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Whole(at, size,
                 [&](size_t done, off_t from, size_t left) { return ::pwrite(fd, bytes + done, left, from); });
}

bool WriteU32At(int fd, int64_t at, uint32_t value)
{
    unsigned char bytes[4];
    StoreU32(bytes, value);
    return WriteAt(fd, at, bytes, sizeof bytes);
}

int64_t Padded(int64_t size)
{
    return size + (size & 1);
}

struct Stream {
    int64_t strh = -1; // file position of the stream header's data
    bool video = false;
    bool everyKey = false;   // every picture stands alone (MJPEG)
    uint32_t sampleSize = 0; // bytes of one unit of the stream's length (0: one per chunk)
    int64_t indx = -1;       // position of its OpenDML index of the parts' indexes
    uint32_t indxSize = 0;
    int64_t chunks = 0; // of the whole file
    int64_t bytes = 0;
    int64_t cutChunks = 0; // of the part cut off
    int64_t cutBytes = 0;

    int64_t Length(int64_t chunkCount, int64_t byteCount) const
    {
        return sampleSize > 0 ? byteCount / sampleSize : chunkCount;
    }
};

struct Layout {
    int64_t size = 0;
    std::vector<Stream> streams;
    int64_t odmlJunk = -1;             // the OpenDML placeholder in the header list (or the list in its place)
    std::vector<int64_t> finishedMovi; // movi lists of the parts before the cut one
    int64_t cutRiff = 0;               // the part the trailer never closed
    int64_t cutMovi = -1;              // its movi list
};

// The RIFF parts as the muxer chains them: false when the file is no AVI file cut off before
// its trailer (a finished one, another writer's, or something else), which stays untouched.
bool FindCutPart(int fd, Layout& layout)
{
    unsigned char head[24];
    if (layout.size < 24 || !ReadAt(fd, 0, head, 12) || !Is(head, "RIFF") || !Is(head + 8, "AVI "))
        return false;
    if (LoadU32(head + 4) == kOpenSize)
        return true;
    int64_t at = 8 + Padded(LoadU32(head + 4));
    for (int part = 0; part < kMaxParts && at + 24 <= layout.size; ++part) {
        if (!ReadAt(fd, at, head, sizeof head) || !Is(head, "RIFF") || !Is(head + 8, "AVIX") || !Is(head + 12, "LIST")
            || !Is(head + 20, "movi"))
            return false;
        if (LoadU32(head + 4) == kOpenSize) {
            layout.cutRiff = at;
            layout.cutMovi = at + 12;
            return LoadU32(head + 16) == kOpenSize;
        }
        layout.finishedMovi.push_back(at + 12);
        at += 8 + Padded(LoadU32(head + 4));
    }
    return false;
}

// The streams of the header list, as their stream headers tell them.
bool ReadStreams(const std::vector<unsigned char>& list, Layout& layout)
{
    const int64_t end = static_cast<int64_t>(list.size());
    // The list's bytes start at file position 12; the main header comes first.
    if (end < 12 + 8 + 56 || !Is(list.data(), "LIST") || !Is(list.data() + 8, "hdrl") || !Is(list.data() + 12, "avih"))
        return false;
    for (int64_t at = 12; at + 8 <= end;) {
        const unsigned char* chunk = list.data() + at;
        const int64_t size = LoadU32(chunk + 4);
        if (at + 8 + size > end)
            return false;
        // The list itself where a repair cut off in its turn wrote it already.
        if (size == kOdmlListSize && (Is(chunk, "JUNK") || (Is(chunk, "LIST") && Is(chunk + 8, "odml"))))
            layout.odmlJunk = 12 + at;
        if (Is(chunk, "LIST") && size >= 4 + 8 + 56 && Is(chunk + 8, "strl") && Is(chunk + 12, "strh")
            && LoadU32(chunk + 16) >= 56) {
            const unsigned char* strh = chunk + 20;
            Stream stream;
            stream.strh = 12 + at + 20;
            stream.video = Is(strh, "vids");
            stream.everyKey = stream.video && (Is(strh + 4, "MJPG") || Is(strh + 4, "mjpg"));
            stream.sampleSize = Is(strh, "auds") ? LoadU32(strh + 44) : 0;
            for (int64_t inner = at + 12; inner + 8 <= at + 8 + size;) {
                const uint32_t innerSize = LoadU32(list.data() + inner + 4);
                if (inner + 8 + int64_t{innerSize} > at + 8 + size)
                    return false;
                if (Is(list.data() + inner, "indx")) {
                    stream.indx = 12 + inner;
                    stream.indxSize = innerSize;
                }
                inner += 8 + Padded(innerSize);
            }
            layout.streams.push_back(stream);
            if (layout.streams.size() > kMaxStreams)
                return false;
        }
        at += 8 + Padded(size);
    }
    return !layout.streams.empty();
}

// The header list and the movi list of the first part, with what lies between them.
bool ReadFirstPart(int fd, Layout& layout)
{
    unsigned char head[12];
    if (!ReadAt(fd, 12, head, sizeof head) || !Is(head, "LIST") || !Is(head + 8, "hdrl"))
        return false;
    const uint32_t listSize = LoadU32(head + 4);
    if (listSize > kMaxHeaderList || 20 + int64_t{listSize} > layout.size)
        return false;
    std::vector<unsigned char> list(8 + size_t{listSize});
    if (!ReadAt(fd, 12, list.data(), list.size()) || !ReadStreams(list, layout))
        return false;
    int64_t at = 12 + 8 + Padded(listSize);
    for (int chunk = 0; chunk < kMaxTopChunks && at + 12 <= layout.size; ++chunk) {
        if (!ReadAt(fd, at, head, sizeof head))
            return false;
        const uint32_t size = LoadU32(head + 4);
        if (Is(head, "LIST") && Is(head + 8, "movi")) {
            // The cut part's movi list is open; a finished part's lies within the file.
            const bool cut = layout.cutMovi < 0;
            if (cut != (size == kOpenSize) || (!cut && at + 8 + int64_t{size} > layout.size))
                return false;
            if (cut)
                layout.cutMovi = at;
            else
                layout.finishedMovi.insert(layout.finishedMovi.begin(), at);
            return true;
        }
        at += 8 + Padded(size);
    }
    return false;
}

struct Chunk {
    unsigned char id[4] = {};
    int stream = -1; // -1: a chunk no stream's (JUNK, a part's index)
    bool key = false;
    int64_t at = 0;
    uint32_t size = 0;
};

// The chunk at `at` if it is a whole one the muxer writes into a movi list ending at `end`:
// a part's own index only where the part was finished (one in the part cut off was written
// by a repair cut off in its turn, and is written again).
bool ReadChunk(int fd, const Layout& layout, int64_t at, int64_t end, bool finished, Chunk& chunk)
{
    unsigned char head[12] = {};
    const bool lead = at + 12 <= end; // the first bytes of the data come with the head
    if (at + 8 > end || !ReadAt(fd, at, head, lead ? 12 : 8))
        return false;
    std::memcpy(chunk.id, head, 4);
    chunk.at = at;
    chunk.size = LoadU32(head + 4);
    if (at + 8 + Padded(chunk.size) > end)
        return false;
    const bool digits = head[0] >= '0' && head[0] <= '9' && head[1] >= '0' && head[1] <= '9';
    if (!digits) {
        chunk.stream = -1;
        return Is(head, "JUNK") || (finished && head[0] == 'i' && head[1] == 'x');
    }
    const int stream = (head[0] - '0') * 10 + (head[1] - '0');
    const bool data = (head[2] == 'd' && (head[3] == 'c' || head[3] == 'b')) || (head[2] == 'w' && head[3] == 'b');
    if (!data || stream >= static_cast<int>(layout.streams.size()))
        return false;
    const Stream& owner = layout.streams[static_cast<size_t>(stream)];
    chunk.stream = stream;
    chunk.key = !owner.video || owner.everyKey;
    if (owner.video && !chunk.key && chunk.size >= sizeof kKeyTimeMarker && lead)
        chunk.key = std::memcmp(head + 8, kKeyTimeMarker, sizeof kKeyTimeMarker) == 0;
    return true;
}

// Walks the chunks of the movi list at `movi` up to `end`, handing each to `visit`; the end of
// the last whole chunk it understood.
template <typename Visit>
int64_t WalkMovi(int fd, const Layout& layout, int64_t movi, int64_t end, Visit&& visit)
{
    int64_t at = movi + 12;
    Chunk chunk;
    while (ReadChunk(fd, layout, at, end, movi != layout.cutMovi, chunk)) {
        visit(chunk);
        at += 8 + Padded(chunk.size);
    }
    return at;
}

void Count(Layout& layout, const Chunk& chunk, bool cut)
{
    if (chunk.stream < 0)
        return;
    Stream& stream = layout.streams[static_cast<size_t>(chunk.stream)];
    ++stream.chunks;
    stream.bytes += chunk.size;
    stream.cutChunks += cut ? 1 : 0;
    stream.cutBytes += cut ? chunk.size : 0;
}

// Gathers index entries into blocks written one after the other from `at` on.
class BlockWriter
{
public:
    BlockWriter(int fd, int64_t at) : m_fd(fd), m_at(at) { m_block.reserve(kIndexBlock); }
    void Add(const unsigned char* bytes, size_t size)
    {
        m_block.insert(m_block.end(), bytes, bytes + size);
        if (m_block.size() >= kIndexBlock)
            Flush();
    }
    // True when every byte went out; the position after them.
    bool Flush()
    {
        m_ok = m_ok && WriteAt(m_fd, m_at, m_block.data(), m_block.size());
        m_at += static_cast<int64_t>(m_block.size());
        m_block.clear();
        return m_ok;
    }
    int64_t At() const { return m_at; }

private:
    int m_fd;
    int64_t m_at;
    bool m_ok = true;
    std::vector<unsigned char> m_block;
};

// The idx1 list of a file of one part, right behind its movi list.
bool WriteIndex(int fd, const Layout& layout, int64_t dataEnd, int64_t entries)
{
    BlockWriter out(fd, dataEnd);
    unsigned char head[8];
    std::memcpy(head, "idx1", 4);
    StoreU32(head + 4, static_cast<uint32_t>(entries * kIndexEntrySize));
    out.Add(head, sizeof head);
    // Offsets count from the movi list's "movi" identifier.
    const int64_t base = layout.cutMovi + 8;
    WalkMovi(fd, layout, layout.cutMovi, dataEnd, [&](const Chunk& chunk) {
        if (chunk.stream < 0)
            return;
        unsigned char entry[kIndexEntrySize];
        std::memcpy(entry, chunk.id, 4);
        StoreU32(entry + 4, chunk.key ? kKeyFrameFlag : 0);
        StoreU32(entry + 8, static_cast<uint32_t>(chunk.at - base));
        StoreU32(entry + 12, chunk.size);
        out.Add(entry, sizeof entry);
    });
    return out.Flush() && out.At() == dataEnd + 8 + entries * kIndexEntrySize;
}

// The standard index (ix##) of each stream's chunks in the part cut off, appended to its movi
// list as the muxer closes a part; the end of the last. Every stream needs its index of
// indexes with room for one more entry, else none is written.
int64_t WritePartIndexes(int fd, const Layout& layout, int64_t dataEnd)
{
    for (const Stream& stream : layout.streams) {
        unsigned char head[8];
        if (stream.indx < 0 || stream.indxSize < 24 || !ReadAt(fd, stream.indx + 8 + 4, head, 4)
            || int64_t{LoadU32(head)} >= (stream.indxSize - 24) / 16)
            return -1;
    }
    const int64_t base = layout.cutMovi + 8;
    int64_t at = dataEnd;
    for (size_t index = 0; index < layout.streams.size(); ++index) {
        const Stream& stream = layout.streams[index];
        BlockWriter out(fd, at);
        unsigned char head[32] = {};
        char id[8];
        std::snprintf(id, sizeof id, "ix%02d", static_cast<int>(index));
        std::memcpy(head, id, 4);
        StoreU32(head + 4, static_cast<uint32_t>(24 + 8 * stream.cutChunks));
        head[8] = 2;  // longs per entry
        head[11] = 1; // an index of chunks
        StoreU32(head + 12, static_cast<uint32_t>(stream.cutChunks));
        StoreU32(head + 20, static_cast<uint32_t>(base));
        StoreU32(head + 24, static_cast<uint32_t>(static_cast<uint64_t>(base) >> 32));
        bool idKnown = false;
        WalkMovi(fd, layout, layout.cutMovi, dataEnd, [&](const Chunk& chunk) {
            if (chunk.stream != static_cast<int>(index))
                return;
            if (!idKnown) {
                std::memcpy(head + 16, chunk.id, 4);
                idKnown = true;
                out.Add(head, sizeof head);
            }
            unsigned char entry[8];
            // Offsets of the data; the top bit marks a picture that is no key frame.
            StoreU32(entry, static_cast<uint32_t>(chunk.at + 8 - base));
            StoreU32(entry + 4, chunk.size | (chunk.key ? 0 : 0x80000000u));
            out.Add(entry, sizeof entry);
        });
        if (!idKnown) {
            std::snprintf(id, sizeof id, "%02d%s", static_cast<int>(index), stream.video ? "dc" : "wb");
            std::memcpy(head + 16, id, 4);
            out.Add(head, sizeof head);
        }
        if (!out.Flush())
            return -1;
        at = out.At();
    }
    return at;
}

// Adds the part's standard indexes to the streams' indexes of indexes. An entry already there
// for this part (from a repair cut off in its turn) is replaced.
bool ListPartIndexes(int fd, const Layout& layout, int64_t dataEnd)
{
    int64_t ix = dataEnd;
    for (const Stream& stream : layout.streams) {
        unsigned char bytes[16];
        if (!ReadAt(fd, stream.indx + 8 + 4, bytes, 4))
            return false;
        int64_t slot = LoadU32(bytes);
        while (slot > 0 && ReadAt(fd, stream.indx + 8 + 24 + 16 * (slot - 1), bytes, 8)
               && (LoadU32(bytes) | int64_t{LoadU32(bytes + 4)} << 32) > layout.cutMovi)
            --slot;
        const int64_t size = 8 + 24 + 8 * stream.cutChunks;
        StoreU32(bytes, static_cast<uint32_t>(ix));
        StoreU32(bytes + 4, static_cast<uint32_t>(static_cast<uint64_t>(ix) >> 32));
        StoreU32(bytes + 8, static_cast<uint32_t>(size));
        StoreU32(bytes + 12, static_cast<uint32_t>(stream.Length(stream.cutChunks, stream.cutBytes)));
        if (!WriteAt(fd, stream.indx + 8 + 24 + 16 * slot, bytes, sizeof bytes)
            || !WriteU32At(fd, stream.indx + 8 + 4, static_cast<uint32_t>(slot + 1)))
            return false;
        ix += Padded(size);
    }
    return true;
}

// The stream headers' lengths, the main header's frame count (a file of one part) or the
// OpenDML header's (a file of several, whose main header counts the first part, as the
// muxer leaves it).
bool WriteCounts(int fd, const Layout& layout, bool severalParts)
{
    int64_t frames = -1;
    bool ok = true;
    for (const Stream& stream : layout.streams) {
        const int64_t length = stream.Length(stream.chunks, stream.bytes);
        ok = ok && WriteU32At(fd, stream.strh + 32, static_cast<uint32_t>(length));
        if (stream.video && frames < 0)
            frames = stream.chunks;
    }
    frames = std::max<int64_t>(frames, 0);
    if (!severalParts)
        return ok && WriteU32At(fd, 48, static_cast<uint32_t>(frames));
    if (layout.odmlJunk < 0)
        return ok;
    unsigned char odml[8 + kOdmlListSize] = {};
    std::memcpy(odml, "LIST", 4);
    StoreU32(odml + 4, kOdmlListSize);
    std::memcpy(odml + 8, "odml", 4);
    std::memcpy(odml + 12, "dmlh", 4);
    StoreU32(odml + 16, kOdmlListSize - 12);
    StoreU32(odml + 20, static_cast<uint32_t>(frames));
    return ok && WriteAt(fd, layout.odmlJunk, odml, sizeof odml);
}

PlayerAviRepair Repair(int fd, int64_t size)
{
    Layout layout;
    layout.size = size;
    if (fd < 0 || !FindCutPart(fd, layout))
        return PlayerAviRepair::NotCut;
    if (!ReadFirstPart(fd, layout))
        return PlayerAviRepair::Left;

    // The parts the muxer closed are counted as they stand; the cut one up to its last whole
    // chunk, anything after which (a chunk cut short, bytes a power cut never wrote) goes.
    for (const int64_t movi : layout.finishedMovi) {
        unsigned char head[8];
        if (!ReadAt(fd, movi, head, sizeof head))
            return PlayerAviRepair::Failed;
        const int64_t end = movi + 8 + LoadU32(head + 4);
        if (WalkMovi(fd, layout, movi, end, [&](const Chunk& chunk) { Count(layout, chunk, false); }) != end)
            return PlayerAviRepair::Left;
    }
    int64_t entries = 0;
    const int64_t dataEnd = WalkMovi(fd, layout, layout.cutMovi, size, [&](const Chunk& chunk) {
        Count(layout, chunk, true);
        entries += chunk.stream >= 0 ? 1 : 0;
    });
    const bool severalParts = layout.cutRiff > 0;
    // Every size and offset of a part is a 32-bit field.
    if (dataEnd - layout.cutRiff - 8 >= kOpenSize)
        return PlayerAviRepair::Left;
    if (dataEnd < size && ::ftruncate(fd, static_cast<off_t>(dataEnd)) != 0)
        return PlayerAviRepair::Failed;

    // The index first and the sizes last: a repair cut off in its turn leaves a file still open,
    // whose next repair stops its chunks at the index and writes it again. An index the disk has
    // no room for goes again; the sizes and counts alone let players find the duration.
    int64_t moviEnd = dataEnd;
    int64_t end = dataEnd;
    bool listed = true;
    if (severalParts) {
        int64_t indexBytes = 0;
        for (const Stream& stream : layout.streams)
            indexBytes += 8 + 24 + 8 * stream.cutChunks;
        const int64_t indexEnd =
            dataEnd + indexBytes - layout.cutRiff - 8 < kOpenSize ? WritePartIndexes(fd, layout, dataEnd) : -1;
        if (indexEnd > 0) {
            moviEnd = end = indexEnd;
            listed = ListPartIndexes(fd, layout, dataEnd);
        }
    } else {
        const int64_t indexEnd = dataEnd + 8 + entries * kIndexEntrySize;
        if (indexEnd - 8 < kOpenSize && WriteIndex(fd, layout, dataEnd, entries))
            end = indexEnd;
    }
    if (end == dataEnd && ::ftruncate(fd, static_cast<off_t>(dataEnd)) != 0)
        return PlayerAviRepair::Failed;
    const bool ok = listed && WriteCounts(fd, layout, severalParts)
        && WriteU32At(fd, layout.cutMovi + 4, static_cast<uint32_t>(moviEnd - layout.cutMovi - 8))
        && WriteU32At(fd, layout.cutRiff + 4, static_cast<uint32_t>(end - layout.cutRiff - 8)) && ::fsync(fd) == 0;
    return ok ? PlayerAviRepair::Repaired : PlayerAviRepair::Failed;
}

} // namespace player_avi
} // namespace

PlayerAviRepair RepairPlayerAvi(int fd, int64_t size)
{
    return player_avi::Repair(fd, size);
}
