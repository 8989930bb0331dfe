#include "CDecoder.h"

#include "ImagePlanes.h"
#include "Reconstruction.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace lumacor {

namespace {
constexpr int32_t kDefaultWidth = 1920;
constexpr int32_t kDefaultHeight = 1088;
constexpr int32_t kMaxDimension = 8191; // the VOL's 13-bit size fields
constexpr uint32_t kAlignment = 64;

// Adding 15 and clearing the low four bits rounds up: 0x1003 becomes 0x1010, while 0x1010 stays. A
// buffer can lose up to 15 bytes at its start this way.
inline uint8_t* AlignUp16(uint8_t* p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<uint8_t*>((a + 15) & ~static_cast<uintptr_t>(15));
}
} // namespace

CDecoder* CDecoder::Create(const MP4_Dec_OpenParam& param)
{
    // Each side takes its default on its own, so 0 x 720 opens as 1920 x 720.
    const int32_t width = param.width == 0 ? kDefaultWidth : param.width;
    const int32_t height = param.height == 0 ? kDefaultHeight : param.height;
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension) {
        return nullptr;
    }
    // The class has members declared alignas(32), so its storage must be aligned as well; 64
    // covers that.
    void* memory = AlignedMalloc(sizeof(CDecoder), kAlignment);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* decoder = new (memory) CDecoder();
    decoder->m_capacityWidth = width;
    decoder->m_capacityHeight = height;
    std::memcpy(decoder->m_stream.intraMatrix, kDefaultIntraMatrix, sizeof(kDefaultIntraMatrix));
    std::memcpy(decoder->m_stream.interMatrix, kDefaultInterMatrix, sizeof(kDefaultInterMatrix));
    decoder->SetSize(width, height);
    if (!decoder->AllocateTables()) {
        Destroy(decoder);
        return nullptr;
    }
    return decoder;
}

void CDecoder::Destroy(CDecoder* decoder)
{
    if (decoder == nullptr) {
        return;
    }
    // The destructor is defaulted and the tables are raw pointers, so they must be freed before it
    // runs or they would leak.
    decoder->FreeTables();
    decoder->~CDecoder();
    AlignedFree(decoder);
}

void CDecoder::SetSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    // Partial macroblocks count as whole ones: 1080 rows give 68 macroblock rows, which cover
    // 1088.
    m_mbWidth = (width + 15) / 16;
    m_mbHeight = (height + 15) / 16;
    // Two pictures that fit the outer caches are still there when read again: asking for
    // their lines ahead would only cost instructions.
    const int64_t pictureBytes = static_cast<int64_t>(width + 64) * (height + 64) * 3 / 2;
    // Two 352 x 288 pictures take 439296 bytes and stay under the limit; two of 1280 x 720 take
    // 3161088 and turn the prefetches on.
    m_prefetch = 2 * pictureBytes > kCachedPicturesBytes;
    const int64_t recordBytes = static_cast<int64_t>(m_mbWidth) * m_mbHeight * sizeof(MacroblockInfo);
    m_prefetchRecords = m_prefetch && recordBytes > kCachedRecordsBytes;
}

bool CDecoder::AllocateTables()
{
    const size_t count = static_cast<size_t>(m_mbWidth) * static_cast<size_t>(m_mbHeight);
    const size_t bytes = (count == 0 ? 1 : count) * sizeof(MacroblockInfo);
    for (auto& table : m_tables) {
        table = static_cast<MacroblockInfo*>(AlignedMalloc(bytes, kAlignment));
        if (table == nullptr) {
            // Leaves both pointers null, even if the first allocation succeeded; Decode tests for
            // that.
            FreeTables();
            return false;
        }
        std::memset(static_cast<void*>(table), 0, bytes);
    }
    m_currentTable = 0;
    return true;
}

void CDecoder::FreeTables()
{
    for (auto& table : m_tables) {
        AlignedFree(table);
        table = nullptr;
    }
}

// Drops everything tied to the old size, including the reference, so current and reference
// pictures share one stride afterwards. The capacity stays as opened. If the allocation fails, the
// tables stay null and later Decode calls return -1 before they could get here again.
bool CDecoder::Resize(int32_t width, int32_t height)
{
    SetFlag(m_current, 0);
    SetFlag(m_reference, 0);
    FreeTables();
    m_stream = StreamParameters();
    std::memcpy(m_stream.intraMatrix, kDefaultIntraMatrix, sizeof(kDefaultIntraMatrix));
    std::memcpy(m_stream.interMatrix, kDefaultInterMatrix, sizeof(kDefaultInterMatrix));
    m_hasReference = false;
    m_waterMark.Close();
    m_waterMark.Reset();
    SetSize(width, height);
    return AllocateTables();
}

// The flag may be null: m_reference starts out empty, so the first swap puts a descriptor without
// a flag into m_current.
void CDecoder::SetFlag(const PictureDescriptor& picture, int32_t value)
{
    if (picture.referenceFlag != nullptr) {
        *picture.referenceFlag = value;
    }
}

void CDecoder::FillCurrent(const MP4_Dec_Picture& picture)
{
    // Luma pitch W + 64 everywhere (also for widths that are not multiples of 16),
    // so the caller's buffers laid out with that pitch are never overrun.
    const int32_t s = m_width + 64;
    const int32_t c = s / 2;
    PictureDescriptor& d = m_current;
    d.yBase = picture.yBase;
    d.uBase = picture.uBase;
    d.vBase = picture.vBase;
    // Skips 32 border rows and 32 border columns to reach the first visible sample. At width 1280
    // the pitch is 1344, so luma starts 32 * 1344 + 32 = 43040 bytes after the aligned base.
    d.y = AlignUp16(picture.yBase) + 32 * static_cast<ptrdiff_t>(s) + 32;
    d.u = AlignUp16(picture.uBase) + 16 * static_cast<ptrdiff_t>(c) + 16;
    d.v = AlignUp16(picture.vBase) + 16 * static_cast<ptrdiff_t>(c) + 16;
    d.yStride = s;
    d.uStride = c;
    d.vStride = c;
    d.yWidth = m_width;
    d.uWidth = m_width / 2;
    d.vWidth = m_width / 2;
    d.yHeight = m_height;
    d.uHeight = m_height / 2;
    d.vHeight = m_height / 2;
    d.referenceFlag = picture.referenceFlag;
    d.tag = picture.tag;
    d.bufferWidth = m_width;
    d.bufferHeight = m_height;
}

void CDecoder::FailCall()
{
    SetFlag(m_current, 0);
    SetFlag(m_reference, 0);
    // The reference buffer has just been handed back; never predict from it again.
    m_hasReference = false;
}

namespace {
// Sizes and planes come separately so that a repeated picture can pair the reference's dimensions
// with the current buffer's samples.
void WriteOutput(MP4_Dec_Output& out, const PictureDescriptor& sizes, const PictureDescriptor& planes, int32_t tag)
{
    out.y = planes.y;
    out.u = planes.u;
    out.v = planes.v;
    out.yStride = sizes.yStride;
    out.uStride = sizes.uStride;
    out.vStride = sizes.vStride;
    out.yWidth = sizes.yWidth;
    out.uWidth = sizes.uWidth;
    out.vWidth = sizes.vWidth;
    out.yHeight = sizes.yHeight;
    out.uHeight = sizes.uHeight;
    out.vHeight = sizes.vHeight;
    out.ready = 1;
    out.tag = tag;
}

// One copy of whole strides, which also carries the side borders between rows. It relies on both
// pictures having the same stride.
void CopyPlane(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rows)
{
    std::memcpy(dst, src, static_cast<size_t>(stride) * static_cast<size_t>(rows));
}
} // namespace

int32_t CDecoder::Decode(const MP4_Dec_Input& input, MP4_Dec_Output& output)
{
    // The checks down to the table test return before m_current is filled, so they change no flag.
    if (input.picture == nullptr || input.length < 0 || (input.bitstream == nullptr && input.length > 0)) {
        return -1;
    }
    const MP4_Dec_Picture& picture = *input.picture;
    if (picture.yBase == nullptr || picture.uBase == nullptr || picture.vBase == nullptr) {
        return -1;
    }
    if (m_tables[0] == nullptr || m_tables[1] == nullptr) {
        return -1; // a re-creation for a new size ran out of memory: nothing to decode with
    }

    CBitReader reader(input.bitstream, input.length);
    VopParameters vop;
    HeaderAnswer answer = kAnswerFailed;
    // Resize clears the stream parameters, so the second pass reads the headers again from the
    // first byte and lays out the planes with the new pitch. A second size change falls to the
    // default case below and fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FillCurrent(picture);
        reader = CBitReader(input.bitstream, input.length);
        CHeaderReader headers(m_stream, m_width, m_height, m_capacityWidth, m_capacityHeight);
        answer = headers.Read(reader, vop);
        if (answer == kAnswerTooLarge) {
            // Reports the size to the nearest multiple of 8: 1923 becomes 1920 and 1924 becomes
            // 1928.
            const int32_t w = (headers.NewWidth() + 4) / 8 * 8;
            const int32_t h = (headers.NewHeight() + 4) / 8 * 8;
            output.yWidth = w;
            output.uWidth = w / 2;
            output.vWidth = w / 2;
            output.yHeight = h;
            output.uHeight = h / 2;
            output.vHeight = h / 2;
            std::printf("picture %dx%d exceeds the buffers opened for %dx%d\n", headers.NewWidth(), headers.NewHeight(),
                        m_capacityWidth, m_capacityHeight);
            FailCall();
            return -1;
        }
        if (answer != kAnswerSizeChange) {
            break;
        }
        if (!Resize(headers.NewWidth(), headers.NewHeight())) {
            FailCall();
            return -1;
        }
    }

    switch (answer) {
    // Without a VOL nothing can be decoded: the buffer is released and the whole input counts as
    // consumed.
    case kAnswerNoVol:
        SetFlag(m_current, 0);
        output.ready = 0;
        return input.length;
    case kAnswerI:
        SetFlag(m_current, 1);
        if (DecodeIVop(reader, vop) != 0) {
            FailCall();
            return -1;
        }
        break;
    case kAnswerP:
    case kAnswerS:
        SetFlag(m_current, 1);
        if (!m_hasReference) {
            ImageSetEdges(ImagePlanes{nullptr, nullptr, nullptr}, 0, 0, 0);
            std::printf("%s:%d decoder_pframe ERROR\n", __FILE__, __LINE__);
            FailCall();
            return -1;
        }
        if (DecodePVop(reader, vop) != 0) {
            FailCall();
            return -1;
        }
        break;
    case kAnswerB:
    case kAnswerNotCoded:
        if (!m_hasReference) {
            std::printf("no reference picture for a %s VOP\n", answer == kAnswerB ? "B" : "not coded");
            FailCall();
            return -1;
        }
        break;
    default:
        FailCall();
        return -1;
    }

    int64_t consumed = reader.BytePosition();
    if (consumed > input.length) {
        consumed = input.length; // never tell the host to step past its data
    }

    // Must run before m_currentTable is toggled below, or a P picture would report the other
    // table. Map rows are one entry longer than the macroblock row: with 80 macroblocks across,
    // row 1 starts at entry 81.
    if (input.flags == 2 && picture.quantMap != nullptr) {
        const MacroblockInfo* table = m_tables[m_currentTable];
        for (int32_t y = 0; y < m_mbHeight; ++y) {
            for (int32_t x = 0; x < m_mbWidth; ++x) {
                const int32_t q = table[x + y * m_mbWidth].quant;
                picture.quantMap[(m_mbWidth + 1) * y + x] = static_cast<uint8_t>(q < 1 ? 1 : (q > 31 ? 31 : q));
            }
        }
    }

    if (answer == kAnswerI || answer == kAnswerP) {
        // Written before the swap, after which m_current describes the old reference.
        WriteOutput(output, m_current, m_current, m_current.tag);
        PictureSwap(m_current, m_reference);
        m_hasReference = true;
        // The old reference is released unless the host decoded into that same buffer.
        if (m_current.referenceFlag != m_reference.referenceFlag) {
            SetFlag(m_current, 0);
        }
        if (answer == kAnswerP) {
            m_currentTable ^= 1;
        }
    } else if (answer == kAnswerS) {
        WriteOutput(output, m_current, m_current, m_current.tag);
        SetFlag(m_current, 0);
    } else {
        if (m_current.referenceFlag != m_reference.referenceFlag) {
            SetFlag(m_current, 0);
        }
        // The host may pass the reference's own buffer, which already holds the samples to show.
        if (m_current.y != m_reference.y) {
            CopyPlane(m_current.y, m_reference.y, m_reference.yStride, m_reference.yHeight);
            CopyPlane(m_current.u, m_reference.u, m_reference.uStride, m_reference.uHeight);
            CopyPlane(m_current.v, m_reference.v, m_reference.vStride, m_reference.vHeight);
        }
        WriteOutput(output, m_reference, m_current, m_current.tag);
    }
    return static_cast<int32_t>(consumed);
}

} // namespace lumacor
