// The wire format Quoril and a device speak, shared by the SDK and the device simulator.
//
// TCP, one connection per login. Every message is a 16-byte header followed by its
// payload; all integers little-endian:
//   0  u32 magic 0x31525130 ("0QR1")
//   4  u16 message type
//   6  u16 zero
//   8  u32 sequence number (a reply carries the number of its request; pushes carry 0)
//   12 u32 payload length, at most kMaxPayload
// A reply has the request's type with kReplyBit set; its payload starts with an i32
// result (0 success, else a QuorilError code) followed by the reply's fields.
//
// Login: the client sends Hello (text user), the device answers Challenge (32-byte
// nonce), the client sends Auth (32-byte proof = HMAC-SHA256 keyed with the password
// over "login", the nonce and the user name), the device answers the Auth reply with
// the result and, on success, the 816-byte device information block. No password
// crosses the wire.
//
// Texts on the wire are an u32 length and that many bytes (no terminator).
//
// Streams, playbacks, downloads and talks are named by an id the client chooses (its
// own handle) in the start request, so data that follows the reply at once already
// finds its receiver.
//
// LAN search and address change run over UDP: each datagram is one message as above.
#ifndef QUORIL_WIRE_H
#define QUORIL_WIRE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quoril::wire {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kMagic = 0x31525130;
// The other vendors' device SDKs stood in for over the same framing and login, each under a
// magic of its own, so a client of one vendor never mistakes another's device for its own.
constexpr uint32_t kHcNetMagic = 0x31434830; // "0HC1"
constexpr uint32_t kDhNetMagic = 0x31484430; // "0DH1"
constexpr size_t kHeaderSize = 16;
// Big enough for the largest configuration block, small enough that a hostile length
// cannot make either side allocate without bound.
constexpr uint32_t kMaxPayload = 4u * 1024u * 1024u;
constexpr uint16_t kReplyBit = 0x8000;
constexpr size_t kNonceSize = 32;
constexpr size_t kProofSize = 32;
constexpr int kDefaultSearchPort = 34569;
// Largest datagram of the LAN search and the address change.
constexpr size_t kMaxDatagram = 2048;

enum MessageType : uint16_t {
    // Login and keep-alive.
    kHello = 1,     // text user                        -> Challenge
    kChallenge = 2, // (device) nonce[32]
    kAuth = 3,      // proof[32]                        -> reply: result, device info[816]
    kLogout = 4,    //                                  -> reply: result
    kKeepAlive = 5, //                                  -> reply: result
    // Alarms.
    kAlarmListen = 10, // u8 on                            -> reply: result
    kAlarm = 11,       // (push) alarm message[64]
    // Live streams.
    kStreamStart = 20, // u32 id, i32 channel, i32 stream  -> reply: result
    kStreamStop = 21,  // u32 stream id                    -> reply: result
    kStreamData = 22,  // (push) u32 stream id, i32 data type, frame bytes
    kKeyFrame = 23,    // i32 channel, i32 stream          -> reply: result
    // Configuration.
    kConfigGet = 30,    // i32 command, i32 channel, u32 size -> reply: result, block bytes
    kConfigSet = 31,    // i32 command, i32 channel, block bytes -> reply: result
    kConfigByKind = 32, // i32 kind, u32 size               -> reply: result, block bytes
    // PTZ.
    kPtz = 40, // i32 channel, i32 command, i32 v1, v2, v3, i32 stop, u8 form -> reply: result
    // Talk.
    kTalkStart = 50, // u32 id                           -> reply: result
    kTalkData = 51,  // (both ways) u32 talk id, audio bytes
    kTalkStop = 52,  // u32 talk id                      -> reply: result
    // Recordings.
    kFindFile = 60,    // condition[104], u32 max          -> reply: result, u32 n, n file records[200]
    kPlayByName = 61,  // u32 id, file record[200], u8 download -> reply: result, u32 total bytes
    kPlayByTime = 62,  // u32 id, condition[104], u8 download -> reply: result, u32 total, text file name
    kPlayControl = 63, // u32 id, i32 action, i32 v1, i32 v2 -> reply: result
    kPlayStop = 64,    // u32 id                           -> reply: result
    kPlayData = 65,    // (push) u32 id, bytes
    kPlayEnd = 66,     // (push) u32 id, i32 result (0 all sent)
    // Device.
    kSetTime = 70,       // clock[32]                        -> reply: result
    kReboot = 71,        //                                  -> reply: result
    kDeviceLog = 72,     // query[72]                        -> reply: result, u32 n, n entries[160]
    kUpgradeStart = 73,  // u8 online, u32 total, text name  -> reply: result
    kUpgradeData = 74,   // bytes                            -> reply: result
    kUpgradeEnd = 75,    //                                  -> reply: result
    kUpgradeStatus = 76, //                                  -> reply: result, i32 phase, i32 value
                         //    phase 0 receiving, 1 image complete, 2 writing (value %), 3 downloading
                         //    (value %), 4 done, 5 failed (value: the device's error code)
    // UDP.
    kSearch = 100,       // (request)                        -> reply: result, LAN record[400]
    kNetChallenge = 101, // text MAC                         -> reply: result, nonce[32]
    kNetConfig = 102     // net config[400] with the password field zeroed, nonce[32], proof[32] -> reply: result
};

struct FrameHeader {
    uint16_t type = 0;
    uint32_t sequence = 0;
    uint32_t length = 0;
};

// Appends a message header to `out`.
void AppendHeader(Bytes& out, uint16_t type, uint32_t sequence, uint32_t payloadLength, uint32_t magic = kMagic);
// A whole message: header and payload.
Bytes BuildMessage(uint16_t type, uint32_t sequence, const Bytes& payload, uint32_t magic = kMagic);
// Reads a header from at least kHeaderSize bytes. 0, or QUORIL_ERR_PROTOCOL for a magic
// other than `magic`, QUORIL_ERR_MESSAGE_TOO_LONG for a length above kMaxPayload.
int ParseHeader(const unsigned char* data, size_t size, FrameHeader& header, uint32_t magic = kMagic);

// Login proof: HMAC-SHA256 keyed with the password over "login", nonce and user name.
Bytes LoginProof(const std::string& password, const Bytes& nonce, const std::string& userName);
// Address-change proof: HMAC-SHA256 keyed with the password over "netcfg", nonce and the
// 400-byte block whose password field is zero.
Bytes NetConfigProof(const std::string& password, const Bytes& nonce, const unsigned char* block, size_t size);
// Equal sizes and bytes, compared in time that does not depend on where they differ.
bool ProofsEqual(const Bytes& a, const Bytes& b);
// Cryptographically random bytes.
Bytes RandomBytes(size_t count);

// Private frame header, as the devices put it before every frame of their streams.
constexpr size_t kKeyHeaderSize = 16;
constexpr size_t kShortHeaderSize = 8;
enum FrameKind { kKeyFrameKind = 0, kPFrameKind = 1, kAudioFrameKind = 2 };
// The key-frame header's codec byte. The maker's devices send 2 for H.264 and H.265 alike (the
// payload's first NAL unit tells them apart); the older codecs of other cameras relayed in the
// same frames take values the maker never sends, so its own streams and files read as before.
enum FrameCodec : unsigned char { kCodecH26x = 2, kCodecMpeg4 = 3, kCodecMjpeg = 4 };
struct FrameInfo {
    int kind = -1;
    int codec = kCodecH26x; // key frames: FrameCodec
    int frameRate = 0;
    int width = 0;
    int height = 0;
    uint32_t packedTime = 0;
    uint32_t payloadLength = 0;
    size_t headerSize = 0;
};
// Packs a local date and time into the key-frame header's 32-bit field.
uint32_t PackFrameTime(int year, int month, int day, int hour, int minute, int second);
// Width and height go in as units of 8 in one byte each: a side of 2040 or more is kept as
// 255 units, which readers take for "2040 or more, see the picture's parameter sets".
constexpr int kMaxHeaderSide = 2040;
void AppendKeyFrameHeader(Bytes& out, int frameRate, int width, int height, uint32_t packedTime, uint32_t length,
                          FrameCodec codec = kCodecH26x);
void AppendPFrameHeader(Bytes& out, uint32_t length);
void AppendAudioFrameHeader(Bytes& out, uint16_t length);
// An audio frame's payload is G.711 A-law, 8 kHz, one channel: the code of a 16-bit linear
// sample (ITU-T G.711; a sample decoded from A-law gives back its code).
unsigned char LinearToAlaw(int16_t sample);
// Reads the header at the start of `data`; false when there is none or it is cut short.
bool ParseFrameHeader(const unsigned char* data, size_t size, FrameInfo& info);

// A picture's time on its stream's clock (90 kHz, counted from the stream's first picture),
// for streams whose pictures do not come at a fixed rate (ONVIF cameras tell it per picture
// in RTP). It travels inside the H.264 / H.265 payload as a user-data SEI message placed
// before the picture's first slice: decoders and older readers pass over it, the maker's
// frames never carry it, and the private header keeps its layout.
constexpr int64_t kPictureClock = 90000;
// Inserts the SEI message into the Annex B access unit `unit`, before its first slice.
void InsertPictureTime(Bytes& unit, bool hevc, int64_t ticks);
// The time of an Annex B access unit (the payload of a video frame); false when it has none.
bool FindPictureTime(const unsigned char* unit, size_t size, bool hevc, int64_t& ticks);

} // namespace quoril::wire

#endif
