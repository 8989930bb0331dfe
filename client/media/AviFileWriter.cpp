#include "media/AviFileWriter.h"

#include "media/PlayerAviRepair.h"
#include "media/PrivateFrameHead.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kKeyFrameFlag = 0x10;
constexpr int kCopyBlock = 51200;

bool RefreshHeader(AviFileWriter* writer);

void PutU16(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutId(unsigned char* at, const char* id)
{
    std::memcpy(at, id, 4);
}

// G.711 A-law to 16-bit linear, the published decoding, as a table filled once.
struct ALawTable {
    int16_t linear[256];
    ALawTable()
    {
        for (int code = 0; code < 256; ++code) {
            const int value = code ^ 0x55;
            const int segment = (value & 0x70) >> 4;
            int magnitude = (value & 0x0F) << 4;
            magnitude += segment == 0 ? 8 : 0x108;
            if (segment > 1)
                magnitude <<= segment - 1;
            linear[code] = static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
        }
    }
};

const ALawTable& ALaw()
{
    static const ALawTable table;
    return table;
}

struct Span {
    const void* data;
    size_t size;
};

bool WriteAll(FILE* file, const void* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// Keeps why the file refused a write, the first time; false, for the caller to return.
bool Refused(AviFileWriter* writer, int error)
{
    if (writer->writeError == 0)
        writer->writeError = error != 0 ? error : EIO;
    return false;
}

// Moves the entries in memory to the side index file, after those moved before.
bool SpillIndex(AviFileWriter* writer)
{
    FILE* side = std::fopen(writer->sideIndexPath, writer->sideIndexCount == 0 ? "wb" : "r+b");
    if (!side)
        return Refused(writer, errno);
    const size_t bytes = static_cast<size_t>(writer->indexCount) * kAviIndexEntrySize;
    bool ok = std::fseek(side, static_cast<long>(writer->sideIndexCount) * kAviIndexEntrySize, SEEK_SET) == 0
        && WriteAll(side, writer->index, bytes);
    const int error = ok ? 0 : errno;
    ok = std::fclose(side) == 0 && ok;
    if (!ok)
        return Refused(writer, error != 0 ? error : errno);
    writer->sideIndexCount += writer->indexCount;
    writer->indexCount = 0;
    return true;
}

// Indexes the chunk written at the next offset and moves the offset past it (and its pad).
void AddIndexEntry(AviFileWriter* writer, const char* id, uint32_t flags, int64_t size)
{
    unsigned char* entry = writer->index[writer->indexCount++];
    PutId(entry, id);
    PutU32(entry + 4, flags);
    PutU32(entry + 8, static_cast<uint32_t>(writer->nextOffset));
    PutU32(entry + 12, static_cast<uint32_t>(size));
    writer->nextOffset += 8 + size + (size & 1);
}

// Writes one chunk of `size` bytes made of `parts`, padded to an even length as RIFF wants, and
// indexes it. Nothing is counted unless the whole chunk was written.
bool WriteChunk(AviFileWriter* writer, const char* id, uint32_t flags, std::initializer_list<Span> parts, int64_t size)
{
    const int64_t padded = size + (size & 1);
    const int64_t entries = int64_t{writer->sideIndexCount} + writer->indexCount + 1;
    const int64_t dataEnd = kAviMoviOffset + writer->nextOffset + 8 + padded;
    if (dataEnd + 8 + entries * kAviIndexEntrySize + 16 > kAviMaxFileSize)
        return false;
    if (writer->indexCount == kAviIndexEntries && !SpillIndex(writer))
        return false;

    unsigned char head[8];
    PutId(head, id);
    PutU32(head + 4, static_cast<uint32_t>(size));
    bool ok = WriteAll(writer->file, head, sizeof head);
    for (const Span& part : parts)
        ok = ok && WriteAll(writer->file, part.data, part.size);
    const unsigned char pad = 0;
    ok = ok && ((size & 1) == 0 || WriteAll(writer->file, &pad, 1));
    // Every chunk reaches the system at once: a kill loses no frame that was written. A buffered
    // chunk the system refuses is only told by the flush.
    ok = ok && std::fflush(writer->file) == 0;
    if (!ok) {
        const int error = errno;
        // Whatever part of the chunk got out is overwritten by the next one.
        std::fseek(writer->file, static_cast<long>(kAviMoviOffset + writer->nextOffset), SEEK_SET);
        return Refused(writer, error);
    }
    AddIndexEntry(writer, id, flags, size);
    return true;
}

bool HasMark(const unsigned char* frame, unsigned char mark)
{
    return frame[0] == 0 && frame[1] == 0 && frame[2] == 1 && frame[3] == mark;
}

int WriteKeyFrame(AviFileWriter* writer, const unsigned char* frame, int length)
{
    // The chunk keeps the header's date behind a marker, in front of the payload.
    const unsigned char mark[4] = {0x00, 0x00, 0x00, kPFrameMark};
    const size_t payload = static_cast<size_t>(length - kKeyFrameHeadSize);
    if (!WriteChunk(writer, "00dc", kKeyFrameFlag,
                    {{mark, sizeof mark}, {frame + 8, 4}, {frame + kKeyFrameHeadSize, payload}},
                    static_cast<int64_t>(payload) + 8))
        return -1;
    writer->started = true;
    // The whole byte: rates above 31 exist (60 frames per second). A key frame without a rate
    // keeps the last one, so the file can always be finished.
    if (frame[5] != 0)
        writer->frameRate = frame[5];
    else if (writer->frameRate == 0)
        writer->frameRate = kAviDefaultFrameRate;
    writer->width = frame[6] * 8;
    writer->height = frame[7] * 8;
    ++writer->videoFrames;
    // The chunk is written; a header that failed to follow is repaired at the next start, but
    // the file no longer takes what is written.
    if (!RefreshHeader(writer))
        Refused(writer, errno);
    return 0;
}

int WritePFrame(AviFileWriter* writer, const unsigned char* frame, int length)
{
    const size_t payload = static_cast<size_t>(length - kShortFrameHeadSize);
    if (!WriteChunk(writer, "00dc", 0, {{frame + kShortFrameHeadSize, payload}}, static_cast<int64_t>(payload)))
        return -1;
    ++writer->videoFrames;
    return 0;
}

// One chunk per 1024 samples: a longer frame is split rather than overrunning the buffer.
int WriteAudioFrame(AviFileWriter* writer, const unsigned char* frame, int length, int sampleRate)
{
    const ALawTable& alaw = ALaw();
    const unsigned char* samples = frame + kShortFrameHeadSize;
    int left = length - kShortFrameHeadSize;
    while (left > 0) {
        const int count = std::min(left, kAviAudioSamples);
        for (int i = 0; i < count; ++i)
            writer->audioBuffer[i] = alaw.linear[samples[i]];
        const size_t bytes = static_cast<size_t>(count) * sizeof(int16_t);
        if (!WriteChunk(writer, "01wb", 0, {{writer->audioBuffer, bytes}}, static_cast<int64_t>(bytes)))
            return -1;
        writer->hasAudio = true;
        writer->audioSampleRate = sampleRate > 0 ? sampleRate : 8000;
        writer->audioSamples += count;
        samples += count;
        left -= count;
    }
    return 0;
}

void BuildHeader(const AviFileWriter& writer, int64_t dataEnd, int64_t indexSize, unsigned char* header)
{
    std::memset(header, 0, kAviHeaderSize);
    const uint32_t width = static_cast<uint32_t>(writer.width);
    const uint32_t height = static_cast<uint32_t>(writer.height);
    const uint32_t frames = static_cast<uint32_t>(writer.videoFrames);
    const int headerList = writer.hasAudio ? 292 : 192;

    PutId(header + 0, "RIFF");
    PutU32(header + 4, static_cast<uint32_t>(dataEnd + indexSize));
    PutId(header + 8, "AVI ");
    PutId(header + 12, "LIST");
    PutU32(header + 16, static_cast<uint32_t>(headerList));
    PutId(header + 20, "hdrl");

    PutId(header + 24, "avih");
    PutU32(header + 28, 56);
    const int frameRate = writer.frameRate > 0 ? writer.frameRate : kAviDefaultFrameRate;
    PutU32(header + 32, static_cast<uint32_t>(1000000 / frameRate));
    PutU32(header + 36, 50000);
    PutU32(header + 44, 0x910);
    PutU32(header + 48, frames);
    PutU32(header + 56, writer.hasAudio ? 2 : 1);
    PutU32(header + 60, 1048576);
    PutU32(header + 64, width);
    PutU32(header + 68, height);

    PutId(header + 88, "LIST");
    PutU32(header + 92, 116);
    PutId(header + 96, "strl");
    PutId(header + 100, "strh");
    PutU32(header + 104, 56);
    PutId(header + 108, "vids");
    PutId(header + 112, "H264");
    PutU32(header + 128, 1000);
    PutU32(header + 132, frameRate == 30 ? 29970 : static_cast<uint32_t>(frameRate) * 1000);
    PutU32(header + 140, frames);
    PutU32(header + 144, 1048576);
    PutU32(header + 148, 0xFFFFFFFF);
    PutU16(header + 160, width);
    PutU16(header + 162, height);
    PutId(header + 164, "strf");
    PutU32(header + 168, 40);
    PutU32(header + 172, 40);
    PutU32(header + 176, width);
    PutU32(header + 180, height);
    PutU16(header + 184, 1);
    PutU16(header + 186, 24);
    PutId(header + 188, "H264");
    PutU32(header + 192, width * height * 3);

    int junk = 212;
    if (writer.hasAudio) {
        // The chunks hold 16-bit mono PCM, whatever the camera sent.
        const uint32_t rate = static_cast<uint32_t>(writer.audioSampleRate);
        PutId(header + 212, "LIST");
        PutU32(header + 216, 92);
        PutId(header + 220, "strl");
        PutId(header + 224, "strh");
        PutU32(header + 228, 56);
        PutId(header + 232, "auds");
        PutU32(header + 236, 1);
        PutU32(header + 252, 2);
        PutU32(header + 256, 2 * rate);
        PutU32(header + 264, static_cast<uint32_t>(writer.audioSamples));
        PutU32(header + 268, 960);
        PutU32(header + 272, 0xFFFFFFFF);
        PutU32(header + 276, 2);
        PutId(header + 288, "strf");
        PutU32(header + 292, 16);
        PutU16(header + 296, 1);
        PutU16(header + 298, 1);
        PutU32(header + 300, rate);
        PutU32(header + 304, 2 * rate);
        PutU16(header + 308, 2);
        PutU16(header + 310, 16);
        junk = 312;
    }
    PutId(header + junk, "JUNK");
    PutU32(header + junk + 4, static_cast<uint32_t>(2028 - junk));
    PutId(header + 2036, "LIST");
    PutU32(header + 2040, static_cast<uint32_t>(dataEnd - kAviMoviOffset));
    PutId(header + 2044, "movi");
}

// Rewrites the header for the chunks written so far and pushes the file to the system, so that
// a process killed at any moment leaves a file players open, with every chunk up to the last
// refresh counted. The file position stays at the end of the chunks.
bool RefreshHeader(AviFileWriter* writer)
{
    const int64_t dataEnd = kAviMoviOffset + writer->nextOffset;
    unsigned char header[kAviHeaderSize];
    BuildHeader(*writer, dataEnd, 0, header);
    const bool ok = std::fseek(writer->file, 0, SEEK_SET) == 0 && WriteAll(writer->file, header, sizeof header);
    return std::fseek(writer->file, static_cast<long>(dataEnd), SEEK_SET) == 0 && std::fflush(writer->file) == 0 && ok;
}

// Copies the side index file's entries into the file. A side file cut short gives zero entries
// for what is missing, so that the index keeps the size its header gives.
bool CopySideIndex(const AviFileWriter& writer)
{
    int64_t left = int64_t{writer.sideIndexCount} * kAviIndexEntrySize;
    if (left == 0)
        return true;
    std::vector<unsigned char> block(kCopyBlock);
    FILE* side = std::fopen(writer.sideIndexPath, "rb");
    bool ok = side != nullptr;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, kCopyBlock));
        const size_t got = side ? std::fread(block.data(), 1, want, side) : 0;
        if (got < want) {
            ok = false;
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.end(), 0);
        }
        if (!WriteAll(writer.file, block.data(), want)) {
            ok = false;
            break;
        }
        left -= static_cast<int64_t>(want);
    }
    if (side)
        std::fclose(side);
    return ok;
}

} // namespace

AviFileWriter* AviFileOpen(const char* path)
{
    if (!path || !*path)
        return nullptr;
    std::unique_ptr<AviFileWriter> writer(new (std::nothrow) AviFileWriter());
    if (!writer)
        return nullptr;
    const int written = std::snprintf(writer->sideIndexPath, sizeof writer->sideIndexPath, "%s.idx", path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof writer->sideIndexPath)
        return nullptr;
    // A side index left by a recording that never closed would end up in this file's index.
    std::remove(writer->sideIndexPath);
    writer->file = std::fopen(path, "wb");
    if (!writer->file)
        return nullptr;
    // A valid header from the first byte on: an empty movi list until the first key frame.
    if (!RefreshHeader(writer.get())) {
        std::fclose(writer->file);
        return nullptr;
    }
    return writer.release();
}

int AviFileWriteFrame(AviFileWriter* writer, const unsigned char* frame, int length, const FlumetFrame* info)
{
    if (!writer || writer->writeError != 0 || !frame || !info || length <= kKeyFrameHeadSize)
        return -1;
    if (info->frameType == FLUMET_FRAME_VIDEO && info->subType == FLUMET_VIDEO_KEY)
        return HasMark(frame, kKeyFrameMark) ? WriteKeyFrame(writer, frame, length) : -1;
    // Frames before the first key frame, audio included, cannot be played.
    if (!writer->started)
        return -1;
    if (info->frameType == FLUMET_FRAME_VIDEO)
        return HasMark(frame, kPFrameMark) ? WritePFrame(writer, frame, length) : -1;
    if (info->frameType == FLUMET_FRAME_AUDIO)
        return HasMark(frame, kAudioFrameMark) ? WriteAudioFrame(writer, frame, length, info->sampleRate) : -1;
    return -1;
}

int AviFileClose(AviFileWriter* writer)
{
    if (!writer)
        return -1;
    std::unique_ptr<AviFileWriter> owner(writer);
    if (!writer->started) {
        std::fclose(writer->file);
        std::remove(writer->sideIndexPath);
        return -1;
    }
    const int64_t dataEnd = kAviMoviOffset + writer->nextOffset;
    const int64_t indexSize = (int64_t{writer->sideIndexCount} + writer->indexCount) * kAviIndexEntrySize;
    unsigned char header[kAviHeaderSize];
    BuildHeader(*writer, dataEnd, indexSize, header);

    unsigned char indexHead[8];
    PutId(indexHead, "idx1");
    PutU32(indexHead + 4, static_cast<uint32_t>(indexSize));
    static const unsigned char trailer[16] = {};
    bool ok = std::fseek(writer->file, 0, SEEK_SET) == 0 && WriteAll(writer->file, header, sizeof header)
        && std::fseek(writer->file, static_cast<long>(dataEnd), SEEK_SET) == 0
        && WriteAll(writer->file, indexHead, sizeof indexHead);
    ok = ok && CopySideIndex(*writer);
    ok = ok && WriteAll(writer->file, writer->index, static_cast<size_t>(writer->indexCount) * kAviIndexEntrySize)
        && WriteAll(writer->file, trailer, sizeof trailer);
    ok = std::fclose(writer->file) == 0 && ok;
    std::remove(writer->sideIndexPath);
    return ok ? 0 : -1;
}

namespace {

uint32_t GetU32(const unsigned char* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// A file this writer finished: the index list right behind the movi list, then the 16 zero
// bytes, and nothing after them.
bool IsFinished(const unsigned char* header, FILE* file, int64_t fileSize)
{
    if (std::memcmp(header, "RIFF", 4) != 0)
        return false;
    const int64_t dataEnd = kAviMoviOffset + int64_t{GetU32(header + 2040)};
    unsigned char indexHead[8];
    if (dataEnd + 8 > fileSize || std::fseek(file, static_cast<long>(dataEnd), SEEK_SET) != 0
        || std::fread(indexHead, 1, sizeof indexHead, file) != sizeof indexHead)
        return false;
    return std::memcmp(indexHead, "idx1", 4) == 0 && dataEnd + 8 + int64_t{GetU32(indexHead + 4)} + 16 == fileSize;
}

// What the header written at the last key frame tells about the streams; a header still
// zero (or from an older writer) leaves the defaults.
void ReadStreams(const unsigned char* header, AviFileWriter& writer)
{
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 108, "vids", 4) != 0)
        return;
    const uint32_t rate = GetU32(header + 132);
    writer.frameRate = rate == 29970 ? 30 : static_cast<int>(std::min<uint32_t>(rate / 1000, 255));
    writer.width = static_cast<int>(std::min<uint32_t>(GetU32(header + 64), 2040));
    writer.height = static_cast<int>(std::min<uint32_t>(GetU32(header + 68), 2040));
    if (std::memcmp(header + 212, "LIST", 4) == 0 && std::memcmp(header + 232, "auds", 4) == 0)
        writer.audioSampleRate = static_cast<int>(std::min<uint32_t>(GetU32(header + 300), 192000));
}

} // namespace

int AviFileRepair(const char* path)
{
    if (!path || !*path)
        return -1;
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = AviFileRepairOpen(fd, path);
    ::close(fd);
    return result;
}

int AviFileRepairOpen(int fd, const char* path)
{
    if (fd < 0 || !path || !*path)
        return -1;
    std::unique_ptr<AviFileWriter> writer(new (std::nothrow) AviFileWriter());
    if (!writer)
        return -1;
    const int written = std::snprintf(writer->sideIndexPath, sizeof writer->sideIndexPath, "%s.idx", path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof writer->sideIndexPath)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // The player's own recordings (libavformat's) cut off before their trailer.
    switch (RepairPlayerAvi(fd, info.st_size)) {
    case PlayerAviRepair::NotCut:
        break;
    case PlayerAviRepair::Left:
        return 1;
    case PlayerAviRepair::Repaired:
        return 0;
    case PlayerAviRepair::Failed:
        return -1;
    }
    if (info.st_size < kAviHeaderSize || info.st_size > kAviMaxFileSize)
        return info.st_size > kAviMaxFileSize ? 1 : -1;
    // A stream of its own over a copy of the descriptor: the caller's stays open, and closing
    // the stream closes only the copy.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* file = own >= 0 ? ::fdopen(own, "r+b") : nullptr;
    if (!file) {
        if (own >= 0)
            ::close(own);
        return -1;
    }
    std::rewind(file);
    writer->file = file;
    unsigned char header[kAviHeaderSize];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    const bool zero = std::all_of(header, header + kAviHeaderSize, [](unsigned char b) { return b == 0; });
    const bool ours = zero
        || (std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "AVI ", 4) == 0
            && std::memcmp(header + 112, "H264", 4) == 0
            && (std::memcmp(header + 212, "JUNK", 4) == 0 || std::memcmp(header + 312, "JUNK", 4) == 0)
            && std::memcmp(header + 2044, "movi", 4) == 0);
    // Files of other writers (a finished recording of the player's) are left as they are.
    if (!read || !ours || IsFinished(header, file, info.st_size)) {
        std::fclose(file);
        return read ? 1 : -1;
    }
    ReadStreams(header, *writer);
    std::remove(writer->sideIndexPath);

    // The chunks back to back up to the last whole one; a chunk cut short by the kill, or
    // anything that is no chunk of ours, ends the recording.
    std::fseek(file, kAviHeaderSize, SEEK_SET);
    std::vector<unsigned char> payload;
    for (;;) {
        const int64_t at = kAviMoviOffset + writer->nextOffset;
        unsigned char head[8];
        if (std::fread(head, 1, sizeof head, file) != sizeof head)
            break;
        const bool video = std::memcmp(head, "00dc", 4) == 0;
        const bool audio = std::memcmp(head, "01wb", 4) == 0;
        const int64_t size = GetU32(head + 4);
        const int64_t padded = size + (size & 1);
        if ((!video && !audio) || at + 8 + padded > info.st_size)
            break;
        unsigned char lead[4] = {};
        if (size >= 4 && std::fread(lead, 1, sizeof lead, file) != sizeof lead)
            break;
        const bool key = video && size >= 8 && lead[0] == 0 && lead[1] == 0 && lead[2] == 0 && lead[3] == kPFrameMark;
        if (!writer->started && !key)
            break; // the writer never puts anything before a key frame
        if (writer->indexCount == kAviIndexEntries && !SpillIndex(writer.get()))
            break;
        AddIndexEntry(writer.get(), video ? "00dc" : "01wb", key ? kKeyFrameFlag : 0, size);
        writer->started = writer->started || key;
        writer->videoFrames += video ? 1 : 0;
        if (audio) {
            writer->hasAudio = true;
            writer->audioSamples += size / 2;
        }
        if (std::fseek(file, static_cast<long>(kAviMoviOffset + writer->nextOffset), SEEK_SET) != 0)
            break;
    }
    if (writer->hasAudio && writer->audioSampleRate <= 0)
        writer->audioSampleRate = 8000;
    if (!writer->started) {
        std::fclose(file);
        std::remove(writer->sideIndexPath);
        return -1;
    }
    // What follows the last whole chunk goes, and the file is closed as the recording would
    // have closed it.
    const int64_t dataEnd = kAviMoviOffset + writer->nextOffset;
    if (std::fflush(file) != 0 || ::ftruncate(::fileno(file), static_cast<off_t>(dataEnd)) != 0) {
        std::fclose(file);
        std::remove(writer->sideIndexPath);
        return -1;
    }
    return AviFileClose(writer.release()) == 0 ? 0 : -1;
}

int64_t AviFileDurationMs(const char* path)
{
    if (!path || !*path)
        return -1;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    unsigned char header[56];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    if (!read || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "AVI ", 4) != 0
        || std::memcmp(header + 24, "avih", 4) != 0 || GetU32(header + 32) == 0) {
        std::fclose(file);
        return -1;
    }
    const uint32_t microsecondsPerFrame = GetU32(header + 32);
    int64_t frames = GetU32(header + 48);
    // A file of several RIFF parts counts only its first part in the main header and all its
    // frames in the OpenDML header, a list among the few of the header list.
    constexpr int kHeaderChunks = 64;
    const int64_t listEnd = 20 + int64_t{GetU32(header + 16)};
    int64_t at = 24;
    for (int chunk = 0; chunk < kHeaderChunks && at + 24 <= listEnd; ++chunk) {
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(header, 1, 24, file) != 24)
            break;
        if (std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, "odml", 4) == 0
            && std::memcmp(header + 12, "dmlh", 4) == 0) {
            frames = std::max<int64_t>(frames, GetU32(header + 20));
            break;
        }
        const uint32_t size = GetU32(header + 4);
        at += 8 + int64_t{size} + (size & 1);
    }
    std::fclose(file);
    return frames * microsecondsPerFrame / 1000;
}

int64_t AviFileFramesMs(const char* path)
{
    if (!path || !*path)
        return -1;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    struct stat info = {};
    unsigned char head[36];
    // RIFF AVI, then the header list whose first chunk is the main header.
    const bool avi = ::fstat(::fileno(file), &info) == 0 && std::fread(head, 1, sizeof head, file) == sizeof head
        && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0
        && std::memcmp(head + 12, "LIST", 4) == 0 && std::memcmp(head + 20, "hdrl", 4) == 0
        && std::memcmp(head + 24, "avih", 4) == 0;
    const uint32_t microsecondsPerFrame = avi ? GetU32(head + 32) : 0;
    if (microsecondsPerFrame == 0) {
        std::fclose(file);
        return -1;
    }
    const int64_t fileSize = info.st_size;
    // The chunks are walked through the RIFF lists (AVI and AVIX) and their movi lists; a list
    // whose size was never written (a cut-off file) or reaches past the end ends with the file,
    // and a chunk cut short ends the walk.
    struct Open {
        int64_t end;
        bool movi;
    };
    std::vector<Open> lists{{fileSize, false}};
    int64_t frames = 0;
    int64_t at = 0;
    while (!lists.empty()) {
        const Open list = lists.back();
        if (at + 8 > list.end) {
            at = list.end;
            lists.pop_back();
            continue;
        }
        unsigned char chunk[12];
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8)
            break;
        const int64_t size = GetU32(chunk + 4);
        int64_t end = at + 8 + size;
        const bool riff = std::memcmp(chunk, "RIFF", 4) == 0;
        if (riff || std::memcmp(chunk, "LIST", 4) == 0) {
            if (std::fread(chunk + 8, 1, 4, file) != 4)
                break;
            end = std::min(end, list.end);
            const bool movi = std::memcmp(chunk + 8, "movi", 4) == 0;
            if (riff || movi || std::memcmp(chunk + 8, "rec ", 4) == 0) {
                lists.push_back({end, movi || (list.movi && !riff)});
                at += 12;
            } else {
                at = end + (size & 1);
            }
            continue;
        }
        if (end > list.end)
            break;
        const bool video = chunk[0] == '0' && chunk[1] == '0'
            && ((chunk[2] == 'd' && chunk[3] == 'c') || (chunk[2] == 'd' && chunk[3] == 'b'));
        if (list.movi && video)
            ++frames;
        at = end + (size & 1);
    }
    std::fclose(file);
    return frames * microsecondsPerFrame / 1000;
}
