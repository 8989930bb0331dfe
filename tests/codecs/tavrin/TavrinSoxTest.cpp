// Tavrin against sox's IMA ADPCM WAV decoder: sox-made files decode to the same samples,
// and blocks Tavrin encodes decode in sox exactly as in Tavrin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Tavrin.h"

namespace {

// A scratch folder removed with its files at the end of the test.
class CScratchDir
{
public:
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array. On
    // failure it returns null, m_path stays empty and ok() answers false.
    CScratchDir()
    {
        char pattern[] = "/tmp/tavrin-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr)
            m_path = made;
    }
    // A copy would remove the folder as well when it ends, so helpers take the object by
    // reference.
    ~CScratchDir()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    bool ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

// The shell answers nonzero when it finds no sox, and the tests then skip instead of failing.
bool HaveSox()
{
    return std::system("sox --version > /dev/null 2>&1") == 0;
}

// Stream buffer iterators copy the bytes unchanged, whitespace included. A file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Pairs are read low byte first, so 34 12 becomes 0x1234 and FF FF becomes -1. An odd last byte is
// dropped.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift, because from 0x80 up it would reach
    // the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
// The low half goes first, so 20 is stored as 14 00 00 00, the byte order Le32 reads back.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Speech-like test material: a gliding tone with bursts, clipping at the rails.
std::vector<int16_t> Material(size_t samples)
{
    std::vector<int16_t> pcm(samples);
    uint32_t seed = 1;
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // The fixed seed and wrapping unsigned arithmetic give the same noise on every run.
        seed = seed * 1103515245u + 12345u;
        double v = 20000.0 * std::sin(2 * M_PI * (200 + 900 * t) * t) * (0.3 + 0.7 * std::fabs(std::sin(3 * t)));
        // Noise of up to about 19661 either way is added in every third stretch of 1500 samples,
        // first at 3000 to 4499.
        if ((i / 1500) % 3 == 2)
            v += static_cast<double>(static_cast<int32_t>(seed >> 16) - 32768) * 0.6;
        if ((i / 4000) % 2 == 1)
            v *= 3.0;
        // Tripled tones can reach 60000, and converting a double outside the int16_t range is
        // undefined, so the clamp comes before the cast.
        pcm[i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v)));
    }
    return pcm;
}

// The WAV wrapper of one-channel IMA ADPCM blocks, as sox reads it.
std::vector<uint8_t> ImaWav(const std::vector<uint8_t>& blocks, uint32_t blockBytes, uint32_t samples)
{
    std::vector<uint8_t> w;
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF");
    // Counts what follows this field: WAVE (4), the fmt chunk (8 + 20), the fact chunk (8 + 4),
    // the data header (8) and the blocks.
    Put32(w, static_cast<uint32_t>(4 + 28 + 12 + 8 + blocks.size()));
    tag("WAVE");
    tag("fmt ");
    Put32(w, 20);
    Put16(w, 0x11);
    Put16(w, 1);
    Put32(w, 8000);
    Put32(w, 8000 * blockBytes / (2 * blockBytes - 7));
    Put16(w, blockBytes);
    Put16(w, 4);
    Put16(w, 2);
    // A block's 4-byte header holds its first sample and each later byte holds two, so 256 bytes
    // give 1 + 2 * 252 = 505 samples.
    Put16(w, 2 * blockBytes - 7);
    tag("fact");
    Put32(w, 4);
    Put32(w, samples);
    tag("data");
    Put32(w, static_cast<uint32_t>(blocks.size()));
    w.insert(w.end(), blocks.begin(), blocks.end());
    return w;
}

// A chunk that is not found leaves its field at 0 or empty.
struct WavData {
    uint32_t blockAlign = 0;
    std::vector<uint8_t> data;
};

WavData ParseWav(const std::vector<uint8_t>& file)
{
    WavData wav;
    // The chunks start after the 12 bytes of RIFF, size and WAVE.
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = Le32(&file[at + 4]);
        const std::string id(file.begin() + at, file.begin() + at + 4);
        if (id == "fmt " && at + 8 + 14 <= file.size())
            wav.blockAlign = file[at + 20] | (file[at + 21] << 8);
        if (id == "data") {
            // A data size running past the end of the file is cut to the bytes present.
            const size_t end = std::min(file.size(), at + 8 + size);
            wav.data.assign(file.begin() + at + 8, file.begin() + end);
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

std::vector<int16_t> TavrinDecode(const std::vector<uint8_t>& blocks, int32_t blockBytes)
{
    IMA_State* state = nullptr;
    // EXPECT is used because ASSERT returns without a value, which a function returning a vector
    // does not allow.
    EXPECT_EQ(IMA_Init(&state), 0);
    // Room for one block beyond the whole ones, so a partial last block fits too. blockBytes must
    // not be 0.
    std::vector<int16_t> pcm((blocks.size() / blockBytes + 1) * (2 * blockBytes - 7));
    IMA_Buffer out{pcm.data(), 0};
    EXPECT_EQ(IMA_Decode(state, blocks.data(), static_cast<int32_t>(blocks.size()), blockBytes, &out), 0);
    IMA_Cleanup(state);
    // out.length counts bytes, two to a sample.
    pcm.resize(out.length / 2);
    return pcm;
}

std::vector<int16_t> SoxDecode(const CScratchDir& dir, const std::string& wav)
{
    const std::string raw = dir.file("sox-decoded.raw");
    // -D turns dithering off, which could otherwise add random noise to the samples. Raw output
    // has no header, so the whole file is samples.
    const std::string cmd = "sox -D '" + wav + "' -t raw -e signed-integer -b 16 '" + raw + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return Samples(ReadFile(raw));
}

} // namespace

TEST(TavrinSox, DecodesSoxEncodedFilesBitExactly)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    CScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<int16_t> pcm = Material(8000 * 3 + 123);
    WriteFile(dir.file("in.raw"), pcm.data(), pcm.size() * 2);
    const std::string wav = dir.file("sox.wav");
    ASSERT_EQ(std::system(("sox -D -t raw -r 8000 -e signed-integer -b 16 -c 1 '" + dir.file("in.raw")
                           + "' -e ima-adpcm '" + wav + "'")
                              .c_str()),
              0);
    const WavData parsed = ParseWav(ReadFile(wav));
    // Stops here if no fmt chunk was found, since TavrinDecode divides by the block size.
    ASSERT_GE(parsed.blockAlign, 4u);
    const std::vector<int16_t> ours = TavrinDecode(parsed.data, static_cast<int32_t>(parsed.blockAlign));
    const std::vector<int16_t> theirs = SoxDecode(dir, wav);
    // Both decode the padded last block in full.
    ASSERT_GE(theirs.size(), pcm.size());
    EXPECT_EQ(theirs, ours);
}

TEST(TavrinSox, SoxDecodesTavrinBlocksAsTavrinDoes)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    for (int32_t blockBytes : {256, 1024}) {
        SCOPED_TRACE(blockBytes);
        CScratchDir dir;
        ASSERT_TRUE(dir.ok());
        const int32_t samplesPerBlock = 2 * blockBytes - 7;
        // Exactly twenty full blocks, 10100 samples for 256 bytes, so no block needs padding.
        const std::vector<int16_t> pcm = Material(static_cast<size_t>(samplesPerBlock) * 20);

        IMA_State* state = nullptr;
        ASSERT_EQ(IMA_Init(&state), 0);
        std::vector<uint8_t> blocks(20 * blockBytes);
        int32_t bytes = 0;
        IMA_Buffer in{const_cast<int16_t*>(pcm.data()), static_cast<int32_t>(pcm.size() * 2)};
        // The block size is given here in PCM bytes, 1010 for a 256-byte block, while IMA_Decode
        // takes the encoded size.
        ASSERT_EQ(IMA_Encode(state, &in, 2 * samplesPerBlock, &bytes, blocks.data()), 0);
        IMA_Cleanup(state);
        ASSERT_EQ(bytes, 20 * blockBytes);

        const std::string wav = dir.file("tavrin.wav");
        const std::vector<uint8_t> file = ImaWav(blocks, blockBytes, static_cast<uint32_t>(pcm.size()));
        WriteFile(wav, file.data(), file.size());
        const std::vector<int16_t> theirs = SoxDecode(dir, wav);
        const std::vector<int16_t> ours = TavrinDecode(blocks, blockBytes);
        EXPECT_EQ(theirs, ours);

        // And the round trip is a faithful copy of the input.
        double signal = 0;
        double noise = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            // The cast comes before the product, so the multiplication is done in double and
            // cannot overflow an int.
            signal += static_cast<double>(pcm[i]) * pcm[i];
            noise += static_cast<double>(ours[i] - pcm[i]) * (ours[i] - pcm[i]);
        }
        // 12 dB means the signal holds about 16 times the energy of the error.
        EXPECT_GT(10 * std::log10(signal / noise), 12.0);
    }
}
