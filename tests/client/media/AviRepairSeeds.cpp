// Writes the seeds of the recovery's fuzz target into the folder given: recordings as the writer
// leaves them when the process is killed at several points, and one it finished.
#include "media/AviFileWriter.h"
#include "AviTestFrames.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using avi_test::Bytes;

// A stream frame and its description, kept together because AviFileWriteFrame takes the bytes and
// the info as separate arguments.
struct Frame {
    Bytes bytes;
    FlumetFrame info;
};

// Reads the whole file in 4096-byte pieces. An unopenable file and an empty one both give empty
// bytes, so the caller can't tell them apart.
Bytes Contents(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// What the disk holds of the file now: the writer's buffer flushed, as a kill leaves it.
Bytes OnDisk(AviFileWriter* writer, const std::string& path)
{
    // Contents opens the file a second time and sees only what has left the writer's stdio buffer,
    // so the flush must come first.
    std::fflush(writer->file);
    return Contents(path);
}

bool Save(const std::string& folder, const char* name, const Bytes& bytes)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so the file is closed even after a short write; it
    // also reports errors that only show when buffered data goes out.
    return std::fclose(file) == 0 && written;
}

Bytes Cut(const Bytes& bytes, size_t length)
{
    // A length past the end is clamped, giving the whole of the bytes.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(length, bytes.size())));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string path = folder + "/.recording.avi";
    const std::vector<Frame> frames = {
        {avi_test::KeyFrame(180), avi_test::VideoInfo(true)},     {avi_test::PFrame(60), avi_test::VideoInfo(false)},
        {avi_test::AudioFrame(80), avi_test::AudioInfo()},        {avi_test::PFrame(61), avi_test::VideoInfo(false)},
        {avi_test::KeyFrame(150, 30), avi_test::VideoInfo(true)}, {avi_test::PFrame(40), avi_test::VideoInfo(false)},
        {avi_test::AudioFrame(80), avi_test::AudioInfo()},
    };
    AviFileWriter* writer = AviFileOpen(path.c_str());
    if (!writer)
        return 1;
    // File size after each frame, so chunkEnds[i] is the offset just past frame i.
    std::vector<size_t> chunkEnds;
    for (const Frame& frame : frames) {
        if (AviFileWriteFrame(writer, frame.bytes.data(), static_cast<int>(frame.bytes.size()), &frame.info) != 0)
            return 1;
        chunkEnds.push_back(OnDisk(writer, path).size());
    }
    // Taken after the last frame but before AviFileClose, so it lacks whatever closing adds or
    // patches.
    const Bytes killed = OnDisk(writer, path);
    Bytes zeroHeader = killed;
    std::fill(zeroHeader.begin(), zeroHeader.begin() + kAviHeaderSize, 0);
    // The cuts are measured against the seven frames. Dropping 20 bytes stays within the last
    // audio frame, whose payload alone is 80. Index 5 is the end of the sixth frame, and 5 bytes
    // more stop inside the 8-byte head of the seventh chunk: its four-character code and one byte
    // of its size.
    const bool saved = Save(folder, "killed.avi", killed)
        && Save(folder, "killed-mid-chunk.avi", Cut(killed, killed.size() - 20))
        && Save(folder, "killed-in-chunk-head.avi", Cut(killed, chunkEnds[frames.size() - 2] + 5))
        && Save(folder, "killed-after-first-key.avi", Cut(killed, chunkEnds[0]))
        && Save(folder, "killed-before-header.avi", zeroHeader);
    // The writer is closed even when a seed could not be saved, and the finished file is read only
    // after that.
    if (AviFileClose(writer) != 0 || !saved)
        return 1;
    const Bytes finished = Contents(path);
    std::remove(path.c_str());
    return Save(folder, "finished.avi", finished) ? 0 : 1;
}
