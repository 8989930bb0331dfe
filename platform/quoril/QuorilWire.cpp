#include "QuorilWire.h"

#include "CWireWriter.h"
#include "Quoril.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace quoril::wire {

namespace {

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
    out.push_back(0);
    out.push_back(0);
    PutU32(out, sequence);
    PutU32(out, payloadLength);
}

Bytes BuildMessage(uint16_t type, uint32_t sequence, const Bytes& payload, uint32_t magic)
{
    Bytes out;
    out.reserve(kHeaderSize + payload.size());
    AppendHeader(out, type, sequence, static_cast<uint32_t>(payload.size()), magic);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

int ParseHeader(const unsigned char* data, size_t size, FrameHeader& header, uint32_t magic)
{
    if (!data || size < kHeaderSize || ReadU32(data) != magic)
        return QUORIL_ERR_PROTOCOL;
    header.type = static_cast<uint16_t>(data[4] | data[5] << 8);
    header.sequence = ReadU32(data + 8);
    header.length = ReadU32(data + 12);
    if (header.length > kMaxPayload)
        return QUORIL_ERR_MESSAGE_TOO_LONG;
    return 0;
}

Bytes LoginProof(const std::string& password, const Bytes& nonce, const std::string& userName)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, AsQt(password.data(), password.size()));
    mac.addData(QByteArray("login"));
    mac.addData(AsQt(nonce.data(), nonce.size()));
    mac.addData(AsQt(userName.data(), userName.size()));
    return FromQt(mac.result());
}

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
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

Bytes RandomBytes(size_t count)
{
    Bytes out(count);
    QRandomGenerator* generator = QRandomGenerator::system();
    for (auto& byte : out)
        byte = static_cast<unsigned char>(generator->bounded(256));
    return out;
}

uint32_t PackFrameTime(int year, int month, int day, int hour, int minute, int second)
{
    // The year field counts from 2000; the header keeps it minus 16, modulo 64.
    const uint32_t yearField = static_cast<uint32_t>(year - 2000 - 16) & 0x3f;
    return (static_cast<uint32_t>(second) & 0x3f) | (static_cast<uint32_t>(minute) & 0x3f) << 6 |
           (static_cast<uint32_t>(hour) & 0x1f) << 12 | (static_cast<uint32_t>(day) & 0x1f) << 17 |
           (static_cast<uint32_t>(month) & 0x0f) << 22 | yearField << 26;
}

void AppendKeyFrameHeader(Bytes& out, int frameRate, int width, int height, uint32_t packedTime, uint32_t length,
                          FrameCodec codec)
{
    const unsigned char start[] = {0x00, 0x00, 0x01, 0xFC, codec};
    out.insert(out.end(), start, start + sizeof start);
    out.push_back(static_cast<unsigned char>(frameRate));
    out.push_back(static_cast<unsigned char>(width / 8));
    out.push_back(static_cast<unsigned char>(height / 8));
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
    const unsigned char start[] = {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02};
    out.insert(out.end(), start, start + sizeof start);
    out.push_back(static_cast<unsigned char>(length));
    out.push_back(static_cast<unsigned char>(length >> 8));
}

bool ParseFrameHeader(const unsigned char* data, size_t size, FrameInfo& info)
{
    info = FrameInfo();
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

} // namespace quoril::wire
