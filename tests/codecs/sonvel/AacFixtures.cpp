/*
 * Produces AAC test input and decodes it in two ways, so that Sonvel's output can be held against
 * ffmpeg's. Streams come either from the ffmpeg program, through files in a scratch folder, or bit
 * by bit from CBitWriter and AdtsHeader. The decode functions return interleaved 16-bit samples,
 * which Compare measures. Failures are not thrown: a failed ffmpeg run gives an empty vector.
 */
#include "AacFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "Sonvel.h"

namespace aactest {
namespace {

// A scratch folder removed with its files when the fixture is done.
class CScratchDir
{
public:
    CScratchDir()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/sonvel-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_path = pattern;
    }
    ~CScratchDir()
    {
        // The overload with an error code does not report a failed removal by throwing, which
        // would end the program from a destructor.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool HaveFfmpeg()
{
    return std::system("ffmpeg -hide_banner -version > /dev/null 2>&1") == 0;
}

// The source is quoted for the shell, while options go in bare so that they can hold several
// arguments. The whole command must fit into 2047 characters.
std::vector<uint8_t> EncodeAdts(const std::string& lavfiSource, int channels, int rate, double seconds,
                                const std::string& options)
{
    CScratchDir dir;
    const std::string out = dir.File("stream.aac");
    char cmd[2048];
    std::snprintf(cmd, sizeof(cmd),
                  "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"%s\" -t %.3f -ar %d -ac %d "
                  "-c:a aac -profile:a aac_low %s -f adts '%s'",
                  lavfiSource.c_str(), seconds, rate, channels, options.c_str(), out.c_str());
    if (std::system(cmd) != 0)
        return {};
    // The file is read into the result before dir is destroyed and takes the file with it.
    return ReadFile(out);
}

std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& adts)
{
    CScratchDir dir;
    const std::string in = dir.File("in.aac");
    const std::string out = dir.File("out.raw");
    {
        // The inner scope closes the file, which flushes it, before ffmpeg reads it.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(adts.data()), static_cast<std::streamsize>(adts.size()));
    }
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f aac -c:a aac -i '" + in + "' -f s16le '" + out + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    const std::vector<uint8_t> bytes = ReadFile(out);
    std::vector<int16_t> pcm(bytes.size() / 2);
    // Samples are little-endian: the bytes FE FF become -2.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return pcm;
}

DecodeOutcome SonvelDecode(const std::vector<uint8_t>& input)
{
    DecodeOutcome o;
    AAC_DEC_Context* ctx = nullptr;
    if (AAC_DEC_Open(&ctx) != 0)
        return o;
    // Room for the smallest frames: a 7-byte header and a one-byte block per 2 x 2048 bytes.
    o.pcm.resize(input.size() * 2048 + 16384);
    int32_t produced = 0;
    o.result =
        AAC_DEC_Decode(ctx, input.data(), o.pcm.data(), static_cast<int32_t>(input.size()), &o.consumed, &produced);
    // The decoder reports bytes, not samples: 4096 produced bytes leave 2048 values.
    o.pcm.resize(static_cast<size_t>(produced) / 2);
    o.channels = ctx->channels;
    AAC_DEC_Close(ctx);
    return o;
}

// Feeds the stream in random pieces, keeping the bytes the decoder did not consume in front of the
// next piece. The seed makes a run repeatable; maxSlice must not be 0.
std::vector<int16_t> SonvelDecodeSliced(const std::vector<uint8_t>& input, unsigned seed, size_t maxSlice)
{
    std::vector<int16_t> all;
    AAC_DEC_Context* ctx = nullptr;
    if (AAC_DEC_Open(&ctx) != 0)
        return all;
    std::mt19937 rng(seed);
    std::vector<uint8_t> pending;
    std::vector<int16_t> pcm;
    size_t at = 0;
    while (at < input.size()) {
        const size_t n = std::min(input.size() - at, 1 + rng() % maxSlice);
        pending.insert(pending.end(), input.begin() + at, input.begin() + at + n);
        at += n;
        pcm.resize(pending.size() * 2048 + 16384);
        int32_t consumed = 0;
        int32_t produced = 0;
        const int32_t r =
            AAC_DEC_Decode(ctx, pending.data(), pcm.data(), static_cast<int32_t>(pending.size()), &consumed, &produced);
        // Result 4 does not end the loop: what was produced is kept and the rest waits for more
        // input. Other non-zero results stop it, and the samples gathered so far are returned.
        if (r != 0 && r != 4)
            break;
        all.insert(all.end(), pcm.begin(), pcm.begin() + produced / 2);
        pending.erase(pending.begin(), pending.begin() + consumed);
    }
    AAC_DEC_Close(ctx);
    return all;
}

// The frame length is 13 bits spread over bytes 3 to 5 and includes the header: 80 2E 7F gives 0 +
// 368 + 3 = 371. The sync word is not checked, and an incomplete last frame is dropped.
std::vector<std::vector<uint8_t>> SplitAdts(const std::vector<uint8_t>& adts)
{
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + 7 <= adts.size();) {
        const size_t len = ((adts[at + 3] & 3u) << 11) | (adts[at + 4] << 3) | (adts[at + 5] >> 5);
        // A length below the header size ends the split; a length of 0 would otherwise loop
        // forever.
        if (len < 7 || at + len > adts.size())
            break;
        frames.emplace_back(adts.begin() + at, adts.begin() + at + len);
        at += len;
    }
    return frames;
}

// The low bit of byte 1 is set when there is no CRC; with a CRC the header is two bytes longer.
int AdtsHeaderBytes(const std::vector<uint8_t>& frame)
{
    return (frame[1] & 1) ? 7 : 9;
}

// Only the common length is compared, so a missing tail does not show here and sizes need their
// own check.
Difference Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    Difference d;
    const size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int diff = std::abs(a[i] - b[i]);
        d.maxAbs = std::max(d.maxAbs, diff);
        // Squared as double, since a difference of up to 65535 would overflow an int.
        sum += static_cast<double>(diff) * diff;
    }
    d.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    return d;
}

// Writes the lowest bits of value, highest first. m_used counts the bits taken in the last byte,
// and 8 means that the next bit opens a new one: Put(5, 3) on a byte boundary gives 0xA0.
void CBitWriter::Put(uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        if (m_used == 8) {
            m_data.push_back(0);
            m_used = 0;
        }
        if ((value >> i) & 1)
            m_data.back() |= static_cast<uint8_t>(0x80 >> m_used);
        ++m_used;
    }
}

void CBitWriter::Align()
{
    // Marking the byte as full is enough, as its remaining bits were zero from the start. On a
    // boundary this changes nothing.
    m_used = 8;
}

void CBitWriter::Bytes(const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes)
        Put(b, 8);
}

// The fields add up to 56 bits, or 7 bytes. frameBytes must count these 7 as well, and rawBlocks
// runs from 1 to 4, stored as 0 to 3.
std::vector<uint8_t> AdtsHeader(int profile, int sfIndex, int channelConfig, int frameBytes, int rawBlocks)
{
    CBitWriter w;
    w.Put(0xFFF, 12);
    w.Put(0, 1); // MPEG-4
    w.Put(0, 2); // layer
    w.Put(1, 1); // no CRC
    w.Put(static_cast<uint32_t>(profile), 2);
    w.Put(static_cast<uint32_t>(sfIndex), 4);
    w.Put(0, 1);
    w.Put(static_cast<uint32_t>(channelConfig), 3);
    w.Put(0, 4);
    w.Put(static_cast<uint32_t>(frameBytes), 13);
    w.Put(0x7FF, 11);
    w.Put(static_cast<uint32_t>(rawBlocks - 1), 2);
    return w.Data();
}

} // namespace aactest
