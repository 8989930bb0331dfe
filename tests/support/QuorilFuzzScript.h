// A device of the maker's protocol whose every answer comes from a fuzzer's input, for the
// fuzz targets of the SDKs built on the protocol. Header only.
//
// The input is read front to back. The login's Auth answer is one blob (u16 length, bytes).
// Then for each request the client sends: a control byte c, (c & 3) pushes, the answer to the
// request (one blob, sent with the request's type and sequence), ((c >> 2) & 3) pushes. A push
// is a kind byte k and a blob: k picks the message type, and with bit 0x80 the blob follows the
// id of the last stream, playback or download the client opened; kind 7 sends the blob
// unframed. Once the input is used up the device hangs up, so no request waits in vain.
#pragma once

#include "CFakeQuorilDevice.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class CFuzzBytes
{
public:
    CFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_at >= m_size; }
    uint8_t Byte() { return Done() ? 0 : m_data[m_at++]; }
    uint16_t U16()
    {
        const uint16_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }
    quoril::wire::Bytes Blob()
    {
        size_t length = U16();
        if (length > m_size - m_at)
            length = m_size - m_at;
        quoril::wire::Bytes blob(m_data + m_at, m_data + m_at + length);
        m_at += length;
        return blob;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Writes a script in the form above (for seeds).
class CFuzzScriptWriter
{
public:
    CFuzzScriptWriter& Blob(const quoril::wire::Bytes& bytes)
    {
        m_out.push_back(static_cast<unsigned char>(bytes.size() >> 8));
        m_out.push_back(static_cast<unsigned char>(bytes.size()));
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
        return *this;
    }
    CFuzzScriptWriter& Byte(uint8_t value)
    {
        m_out.push_back(value);
        return *this;
    }
    // One request's turn: `before` pushes, the answer, `after` pushes; each push a kind and a blob.
    struct Push {
        uint8_t kind;
        quoril::wire::Bytes blob;
    };
    CFuzzScriptWriter& Turn(const std::vector<Push>& before, const quoril::wire::Bytes& answer,
                            const std::vector<Push>& after = {})
    {
        Byte(static_cast<uint8_t>(before.size() | after.size() << 2));
        for (const Push& push : before)
            Byte(push.kind).Blob(push.blob);
        Blob(answer);
        for (const Push& push : after)
            Byte(push.kind).Blob(push.blob);
        return *this;
    }
    const quoril::wire::Bytes& Bytes() const { return m_out; }

private:
    quoril::wire::Bytes m_out;
};

// The push kinds of the script, by the low bits of the kind byte.
inline uint16_t FuzzPushType(uint8_t kind)
{
    using namespace quoril::wire;
    static const uint16_t kTypes[] = {kStreamData, kPlayData, kPlayEnd, kAlarm, kTalkData, kKeepAlive, kChallenge};
    return kTypes[(kind & 0x7F) % (sizeof kTypes / sizeof kTypes[0])];
}

constexpr uint8_t kFuzzPushUnframed = 7;
constexpr uint8_t kFuzzPushWithId = 0x80;

// Plays the script on a connection; hangs up when the input is used up or the client left.
inline void PlayFuzzScript(CFakeQuorilDevice::Peer& peer, CFuzzBytes& input)
{
    using namespace quoril::wire;
    // Small messages one after another: without this each waits for the last one's ACK.
    const int one = 1;
    ::setsockopt(peer.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    FrameHeader header;
    Bytes payload;
    auto play = [&](bool ok) {
        if (!ok || input.Done())
            ::shutdown(peer.fd, SHUT_RDWR);
        return ok && !input.Done();
    };
    if (!play(peer.Read(header, payload) && header.type == kHello))
        return;
    peer.Write(BuildMessage(kChallenge, 0, Bytes(kNonceSize, 1), peer.magic));
    if (!play(peer.Read(header, payload) && header.type == kAuth))
        return;
    peer.Write(BuildMessage(kAuth | kReplyBit, header.sequence, input.Blob(), peer.magic));
    uint32_t openedId = 0;
    auto push = [&] {
        const uint8_t kind = input.Byte();
        Bytes blob = input.Blob();
        if ((kind & 0x7F) == kFuzzPushUnframed) {
            peer.Write(blob);
            return;
        }
        if (kind & kFuzzPushWithId) {
            Bytes withId = CWireWriter().U32(openedId).Take();
            withId.insert(withId.end(), blob.begin(), blob.end());
            blob.swap(withId);
        }
        peer.Write(BuildMessage(FuzzPushType(kind), 0, blob, peer.magic));
    };
    while (play(peer.Read(header, payload))) {
        if (header.type == kStreamStart || header.type == kPlayByTime || header.type == kPlayByName) {
            CWireReader reader(payload);
            openedId = reader.U32();
        }
        const uint8_t control = input.Byte();
        for (int i = 0; i < (control & 3); ++i)
            push();
        peer.Write(
            BuildMessage(static_cast<uint16_t>(header.type | kReplyBit), header.sequence, input.Blob(), peer.magic));
        for (int i = 0; i < ((control >> 2) & 3); ++i)
            push();
    }
}

// ---- Seeds: what a device of the simulator's kind answers.

// The Auth answer of a device with `channels` channels that lets the login in.
inline quoril::wire::Bytes FuzzLoginAnswer(int channels)
{
    QuorilDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    std::snprintf(info.softwareVersion, sizeof info.softwareVersion, "V3.4.92 build 160714");
    std::snprintf(info.hardwareVersion, sizeof info.hardwareVersion, "0xc00");
    std::snprintf(info.serialNumber, sizeof info.serialNumber, "SIM0000000000000001");
    std::snprintf(info.deviceName, sizeof info.deviceName, "Embedded Net DVR");
    info.deviceType = 5;
    info.analogChannels = channels;
    info.alarmInputs = 4;
    info.alarmOutputs = 1;
    info.talkChannels = 1;
    return quoril::wire::CWireWriter().I32(0).Raw(&info, sizeof info).Take();
}

// A device's plain answer: the result and the fields after it.
inline quoril::wire::Bytes FuzzAnswer(int32_t result, const quoril::wire::Bytes& fields = {})
{
    return quoril::wire::CWireWriter().I32(result).Raw(fields).Take();
}

// One frame behind its private header (a key frame of a 704x576 picture or a P frame).
inline quoril::wire::Bytes FuzzFrame(bool key)
{
    static const unsigned char kUnits[] = {0,    0,    0,    1, 0x67, 0x42, 0, 0x1e, 0,    0,    0,    1,   0x68,
                                           0xce, 0x3c, 0x80, 0, 0,    0,    1, 0x65, 0x88, 0x84, 0x00, 0x33};
    quoril::wire::Bytes frame;
    if (key)
        quoril::wire::AppendKeyFrameHeader(frame, 25, 704, 576, quoril::wire::PackFrameTime(2026, 1, 2, 3, 4, 5),
                                           sizeof kUnits);
    else
        quoril::wire::AppendPFrameHeader(frame, sizeof kUnits);
    frame.insert(frame.end(), kUnits, kUnits + sizeof kUnits);
    return frame;
}

using FuzzSeeds = std::vector<std::pair<std::string, quoril::wire::Bytes>>;

// For LLVMFuzzerInitialize: given "--write-seeds=FOLDER" (which libFuzzer leaves alone),
// writes each seed as a file of FOLDER and ends the program (1 when one cannot be written).
inline void WriteFuzzSeedsWhenAsked(int argc, char** argv, FuzzSeeds (*seeds)())
{
    static const char kFlag[] = "--write-seeds=";
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0)
            folder = argv[i] + sizeof kFlag - 1;
    }
    if (folder.empty())
        return;
    for (const auto& seed : seeds()) {
        std::FILE* file = std::fopen((folder + "/" + seed.first).c_str(), "wb");
        if (!file)
            std::exit(1);
        const bool written = std::fwrite(seed.second.data(), 1, seed.second.size(), file) == seed.second.size();
        if (std::fclose(file) != 0 || !written)
            std::exit(1);
    }
    std::exit(0);
}
