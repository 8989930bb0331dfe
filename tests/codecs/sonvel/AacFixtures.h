// Test streams made with the ffmpeg command-line tool, and helpers shared by the Sonvel tests.
#ifndef SONVEL_TEST_AACFIXTURES_H
#define SONVEL_TEST_AACFIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

namespace aactest {

bool HaveFfmpeg();

// Encodes `seconds` of the lavfi source with libavcodec's native AAC-LC encoder into an
// ADTS stream. `options` are added to the encoder's arguments.
std::vector<uint8_t> EncodeAdts(const std::string& lavfiSource, int channels, int rate, double seconds,
                                const std::string& options);

// libavcodec's decoding of an ADTS stream as interleaved 16-bit samples.
std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& adts);

struct DecodeOutcome {
    int32_t result = -1;
    int32_t consumed = 0;
    std::vector<int16_t> pcm;
    int32_t channels = 0;
};

// Sonvel's decoding of the whole input in one call on a fresh decoder.
DecodeOutcome SonvelDecode(const std::vector<uint8_t>& input);

// Sonvel's decoding of the input fed in slices chosen by `seed`, keeping unused bytes for
// the next call as a streaming host does.
std::vector<int16_t> SonvelDecodeSliced(const std::vector<uint8_t>& input, unsigned seed, size_t maxSlice);

// The frames of an ADTS stream (each with its header).
std::vector<std::vector<uint8_t>> SplitAdts(const std::vector<uint8_t>& adts);
int AdtsHeaderBytes(const std::vector<uint8_t>& frame);

struct Difference {
    int maxAbs = 0;
    double rms = 0;
};
Difference Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

// Writes bits most significant first.
class CBitWriter
{
public:
    void Put(uint32_t value, int bits);
    void Align();
    void Bytes(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    int m_used = 8;
};

// An ADTS header (no CRC) for a frame of `frameBytes` bytes in total.
std::vector<uint8_t> AdtsHeader(int profile, int sfIndex, int channelConfig, int frameBytes, int rawBlocks = 1);

} // namespace aactest

#endif
