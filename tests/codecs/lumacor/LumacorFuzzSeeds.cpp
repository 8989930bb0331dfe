// Writes the fuzz target's seed corpus: small FFmpeg-made streams of each coding
// tool into the folder given as the first argument.
#include "Mpeg4Streams.h"
#include "CTestStreamWriter.h"

#include <cstdio>
#include <string>

// Builds three encoder option sets and one hand-written stream, then stores each stream as a file
// of its packets joined end to end. The writes are chained with &&, so the first file that cannot
// be opened ends the run with exit code 1, and the streams after it are neither encoded nor
// written. A missing folder argument gives 2.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto write = [&](const std::string& name, const std::vector<std::vector<uint8_t>>& packets) {
        std::vector<uint8_t> all;
        for (const auto& p : packets) {
            all.insert(all.end(), p.begin(), p.end());
        }
        FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (f == nullptr) {
            return false;
        }
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
        return true;
    };
    EncodeOptions plain;
    plain.width = 176;
    plain.height = 144;
    plain.frames = 3;
    EncodeOptions tools = plain;
    tools.fourMv = true;
    tools.packetBytes = 150;
    tools.qscale = 9;
    EncodeOptions interlaced = plain;
    interlaced.interlaced = true;
    interlaced.mpegQuant = true;
    CTestStreamWriter w;
    w.WriteVol({});
    // 99 macroblocks fill the default 176 x 144 layer: 11 columns by 9 rows of 16 x 16.
    w.WriteIntraVop(
        99, 4,
        [](int mb, int block) {
            return std::vector<int>{4 + (mb + block) % 2, -5, 1};
        },
        50);
    w.WriteSkippedPVop(99);
    w.WriteNotCodedVop(1);
    const bool ok = write("plain.m4v", EncodeMpeg4(plain)) && write("tools.m4v", EncodeMpeg4(tools))
        && write("interlaced.m4v", EncodeMpeg4(interlaced)) && write("written.m4v", {w.Take()});
    return ok ? 0 : 1;
}
