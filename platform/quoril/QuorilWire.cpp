/*
 * Turns messages, frame headers and login proofs into bytes and back, for the SDK and the device
 * simulator alike. A message leaves through BuildMessage, and the receiver checks its first 16
 * bytes with ParseHeader before it trusts the length for the payload. Stream frames carry a
 * second, private header inside such messages, written and parsed here as well. A picture's time
 * travels further in, as an SEI message within the video payload. Nothing is kept between calls,
 * so each result depends on the arguments alone, apart from the random bytes.
 */
#include "QuorilWire.h"

#include "CWireWriter.h"
#include "Quoril.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace quoril::wire {

namespace {

// Puts the value together byte by byte, so neither the host's byte order nor the address's
// alignment matters. The caller must have checked that four bytes are there.
uint32_t ReadU32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutU32(Bytes& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

QByteArray AsQt(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

Bytes FromQt(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

} // namespace

void AppendHeader(Bytes& out, uint16_t type, uint32_t sequence, uint32_t payloadLength, uint32_t magic)
{
    PutU32(out, magic);
    out.push_back(static_cast<unsigned char>(type));
    out.push_back(static_cast<unsigned char>(type >> 8));
    // The zero field at offset 6 keeps the sequence number at offset 8, where ParseHeader reads
    // it.
    out.push_back(0);
    out.push_back(0);
    PutU32(out, sequence);
    PutU32(out, payloadLength);
}

Bytes BuildMessage(uint16_t type, uint32_t sequence, const Bytes& payload, uint32_t magic)
{
    Bytes out;
    out.reserve(kHeaderSize + payload.size());
    // Keep the payload within kMaxPayload, as ParseHeader on the receiving side refuses a longer
    // one.
    AppendHeader(out, type, sequence, static_cast<uint32_t>(payload.size()), magic);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

int ParseHeader(const unsigned char* data, size_t size, FrameHeader& header, uint32_t magic)
{
    // The size is tested before the magic is read, so a short buffer is reported as a protocol
    // error and never read past its end.
    if (!data || size < kHeaderSize || ReadU32(data) != magic)
        return QUORIL_ERR_PROTOCOL;
    header.type = static_cast<uint16_t>(data[4] | data[5] << 8);
    header.sequence = ReadU32(data + 8);
    header.length = ReadU32(data + 12);
    // The header is already filled in at this point, so the caller can still see the type and
    // sequence number of a message refused for its length.
    if (header.length > kMaxPayload)
        return QUORIL_ERR_MESSAGE_TOO_LONG;
    return 0;
}

Bytes LoginProof(const std::string& password, const Bytes& nonce, const std::string& userName)
{
    // Both sides must add the same parts in the same order. The leading word sets this proof apart
    // from the "netcfg" one made with the same password.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, AsQt(password.data(), password.size()));
    mac.addData(QByteArray("login"));
    mac.addData(AsQt(nonce.data(), nonce.size()));
    mac.addData(AsQt(userName.data(), userName.size()));
    return FromQt(mac.result());
}

// Hashes the block exactly as given, so sender and verifier must both zero its password field
// first.
Bytes NetConfigProof(const std::string& password, const Bytes& nonce, const unsigned char* block, size_t size)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, AsQt(password.data(), password.size()));
    mac.addData(QByteArray("netcfg"));
    mac.addData(AsQt(nonce.data(), nonce.size()));
    mac.addData(AsQt(block, size));
    return FromQt(mac.result());
}

bool ProofsEqual(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Differences are gathered with OR and judged after the loop; returning at the first mismatch
    // would let the running time tell where it was.
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

Bytes RandomBytes(size_t count)
{
    Bytes out(count);
    QRandomGenerator* generator = QRandomGenerator::system();
    // The upper bound of bounded() is exclusive, so 256 yields 0 to 255.
    for (auto& byte : out)
        byte = static_cast<unsigned char>(generator->bounded(256));
    return out;
}

// Six bits of year cover 2016 to 2079; 2015 would pack like 2079. For 2024-03-05 01:00:00 the year
// field is 8 and the result 0x20CA1000.
uint32_t PackFrameTime(int year, int month, int day, int hour, int minute, int second)
{
    // The year field counts from 2000; the header keeps it minus 16, modulo 64.
    const uint32_t yearField = static_cast<uint32_t>(year - 2000 - 16) & 0x3f;
    return (static_cast<uint32_t>(second) & 0x3f) | (static_cast<uint32_t>(minute) & 0x3f) << 6
        | (static_cast<uint32_t>(hour) & 0x1f) << 12 | (static_cast<uint32_t>(day) & 0x1f) << 17
        | (static_cast<uint32_t>(month) & 0x0f) << 22 | yearField << 26;
}

void AppendKeyFrameHeader(Bytes& out, int frameRate, int width, int height, uint32_t packedTime, uint32_t length,
                          FrameCodec codec)
{
    const unsigned char start[] = {0x00, 0x00, 0x01, 0xFC, codec};
    out.insert(out.end(), start, start + sizeof start);
    out.push_back(static_cast<unsigned char>(frameRate));
    // Clamping comes before the division: 2560 / 8 is 320, which would wrap to 64 in one byte and
    // read back as 512. A side that is no multiple of 8 is rounded down, so 1084 reads back as
    // 1080.
    out.push_back(static_cast<unsigned char>(std::clamp(width, 0, kMaxHeaderSide) / 8));
    out.push_back(static_cast<unsigned char>(std::clamp(height, 0, kMaxHeaderSide) / 8));
    PutU32(out, packedTime);
    PutU32(out, length);
}

void AppendPFrameHeader(Bytes& out, uint32_t length)
{
    const unsigned char start[] = {0x00, 0x00, 0x01, 0xFD};
    out.insert(out.end(), start, start + sizeof start);
    PutU32(out, length);
}

void AppendAudioFrameHeader(Bytes& out, uint16_t length)
{
    // ParseFrameHeader insists on the last two bytes, so they must change in both places together.
    const unsigned char start[] = {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02};
    out.insert(out.end(), start, start + sizeof start);
    out.push_back(static_cast<unsigned char>(length));
    out.push_back(static_cast<unsigned char>(length >> 8));
}

unsigned char LinearToAlaw(int16_t sample)
{
    // 13 significant bits; the segment is the position of the highest one, the step the four
    // bits below it; even bits are inverted on the line.
    int value = sample >> 3;
    // The mask carries the sign bit as well as the inversion. Sample 1000 becomes 125, segment 2,
    // step 15, so 0x2F ^ 0xD5 gives 0xFA; -1000 gives 0x7A.
    unsigned char mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        // Subtracting one maps -1 to 0 and -4096 to 4095, so negative values fit the same segment
        // table.
        value = -value - 1;
    }
    static const int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int segment = 0;
    while (segment < 8 && value > kSegmentEnd[segment])
        ++segment;
    if (segment >= 8)
        return static_cast<unsigned char>(0x7F ^ mask);
    // The two lowest segments share one step size, hence the same shift by 1 for both.
    const int step = segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return static_cast<unsigned char>(((segment << 4) | step) ^ mask);
}

bool ParseFrameHeader(const unsigned char* data, size_t size, FrameInfo& info)
{
    // Resetting first leaves kind at -1 on failure, with no values from an earlier frame.
    info = FrameInfo();
    // Eight bytes are enough for the P-frame and audio cases; the key-frame case checks for its 16
    // itself. The payload length is not compared with size.
    if (!data || size < kShortHeaderSize || data[0] != 0 || data[1] != 0 || data[2] != 1)
        return false;
    switch (data[3]) {
    case 0xFC:
        if (size < kKeyHeaderSize || (data[4] != kCodecH26x && data[4] != kCodecMpeg4 && data[4] != kCodecMjpeg))
            return false;
        info.kind = kKeyFrameKind;
        info.codec = data[4];
        info.frameRate = data[5];
        info.width = data[6] * 8;
        info.height = data[7] * 8;
        info.packedTime = ReadU32(data + 8);
        info.payloadLength = ReadU32(data + 12);
        info.headerSize = kKeyHeaderSize;
        return true;
    case 0xFD:
        info.kind = kPFrameKind;
        info.payloadLength = ReadU32(data + 4);
        info.headerSize = kShortHeaderSize;
        return true;
    case 0xFA:
        if (data[4] != 0x0E || data[5] != 0x02)
            return false;
        info.kind = kAudioFrameKind;
        info.payloadLength = static_cast<uint32_t>(data[6] | data[7] << 8);
        info.headerSize = kShortHeaderSize;
        return true;
    default:
        return false;
    }
}

namespace {

// Marks the SEI message as ours among other user data. No two neighbouring bytes of the
// message are zero (nor are those of the time, 7 bits to a byte with the top bit set), so it
// needs no emulation-prevention bytes.
constexpr unsigned char kPictureTimeId[16] = {0x4F, 0x72, 0x76, 0x61, 0x6E, 0x65, 0x2D, 0x70,
                                              0x69, 0x63, 0x74, 0x75, 0x72, 0x65, 0x54, 0x31};
constexpr size_t kTimeBytes = 9; // 63 bits of time
constexpr unsigned char kSeiUserData = 5;

// Visits the NAL units of an Annex B buffer up to and including its first slice, with the
// offset of each one's start code and of its header; `visit` returns false to stop early.
// Slices are not read through: the search ends at the first.
template <typename Visit>
void ForEachNalToSlice(const unsigned char* data, size_t size, bool hevc, Visit visit)
{
    size_t at = 0;
    for (;;) {
        // The bound also guarantees the byte after the start code, which is read as the NAL
        // header.
        while (at + 3 < size && !(data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1))
            ++at;
        if (at + 3 >= size)
            return;
        const size_t nal = at + 3;
        // H.265 keeps its type in bits 1 to 6, with slices below 32; H.264 uses the low five bits,
        // with slices 1 to 5. So 0x65 is type 5, a slice.
        const bool slice = hevc ? ((data[nal] >> 1) & 0x3F) < 32 : (data[nal] & 0x1F) >= 1 && (data[nal] & 0x1F) <= 5;
        if (!visit(at, nal, slice) || slice)
            return;
        at = nal;
    }
}

} // namespace

void InsertPictureTime(Bytes& unit, bool hevc, int64_t ticks)
{
    Bytes sei = {0x00, 0x00, 0x00, 0x01};
    if (hevc)
        sei.insert(sei.end(), {0x4E, 0x01}); // prefix SEI, layer 0, temporal id 1
    else
        sei.push_back(0x06);
    sei.push_back(kSeiUserData);
    // 16 + 9 = 25 fits the single size byte SEI allows for sizes below 255.
    sei.push_back(static_cast<unsigned char>(sizeof kPictureTimeId + kTimeBytes));
    sei.insert(sei.end(), kPictureTimeId, kPictureTimeId + sizeof kPictureTimeId);
    const uint64_t value = static_cast<uint64_t>(std::max<int64_t>(ticks, 0));
    // Seven bits go out at a time, lowest first: 90000 becomes 0x90, 0xBF, 0x85 and then six times
    // 0x80.
    for (size_t i = 0; i < kTimeBytes; ++i)
        sei.push_back(static_cast<unsigned char>(0x80 | ((value >> (7 * i)) & 0x7F)));
    sei.push_back(0x80); // rbsp trailing bits
    // A unit without a slice gets the message at its end.
    size_t where = unit.size();
    ForEachNalToSlice(unit.data(), unit.size(), hevc, [&](size_t start, size_t, bool slice) {
        // A zero before the three-byte start code belongs to its four-byte form, so the message
        // goes in front of that zero and the code stays whole.
        if (slice)
            where = start > 0 && unit[start - 1] == 0 ? start - 1 : start;
        return true;
    });
    unit.insert(unit.begin() + static_cast<std::ptrdiff_t>(where), sei.begin(), sei.end());
}

bool FindPictureTime(const unsigned char* unit, size_t size, bool hevc, int64_t& ticks)
{
    if (!unit)
        return false;
    const size_t header = hevc ? 2 : 1;
    const size_t body = 2 + sizeof kPictureTimeId + kTimeBytes;
    bool found = false;
    ForEachNalToSlice(unit, size, hevc, [&](size_t, size_t nal, bool slice) {
        const unsigned char* p = unit + nal;
        const bool sei = hevc ? ((p[0] >> 1) & 0x3F) == 39 : (p[0] & 0x1F) == 6;
        // The length test must precede the reads of the body. A NAL unit that does not match is
        // passed over and the search goes on; ticks stays untouched unless the marker is found.
        if (slice || !sei || size - nal < header + body || p[header] != kSeiUserData
            || p[header + 1] != sizeof kPictureTimeId + kTimeBytes
            || std::memcmp(p + header + 2, kPictureTimeId, sizeof kPictureTimeId) != 0)
            return true;
        uint64_t value = 0;
        for (size_t i = 0; i < kTimeBytes; ++i)
            value |= static_cast<uint64_t>(p[header + 2 + sizeof kPictureTimeId + i] & 0x7F) << (7 * i);
        ticks = static_cast<int64_t>(value);
        found = true;
        return false;
    });
    return found;
}

} // namespace quoril::wire
