/*
 * Plays a recording, either an AVI or a file of framed frames, into a port. Open indexes the whole
 * file into m_frames (place, kind and time of each picture and sound block, not the contents),
 * ComputeTimes works out dates and feeding times, and then a thread starts that reads frame after
 * frame with Feed and hands them to the port at the recording's pace. From then on m_frames does
 * not change and is read without a lock. m_stateMutex guards the play state and m_feedMutex the
 * reading and feeding; code that needs both takes m_feedMutex first.
 */
#include "CRendaxFilePlayer.h"

#include "CPictureSlots.h"
#include "CRendaxPort.h"
#include "Flumet.h"
#include "QuorilWire.h"
#include "RegularFile.h"
#include "RendaxInternal.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>

using namespace quoril::wire;

namespace {

// A movi chunk that claims more than this is taken for damage and ends the index of its list,
// which also bounds what Feed allocates for an AVI's picture.
constexpr uint32_t kMaxFrame = 16 * 1024 * 1024;
// An AVI's sound is fed in audio frames of at most this many samples (a quarter of a second),
// well within the 16-bit length of their header.
constexpr uint32_t kSoundFrameSamples = 2000;
constexpr size_t kReadBlock = 1024 * 1024;
constexpr auto kQueueFullWait = std::chrono::milliseconds(5);
// A picture stands no longer than this, whatever time the next one claims: a damaged file
// must not hold the player.
constexpr int64_t kMaxShownUs = 10 * 1000000;

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

// Seeks and reads on the file's one position, so two callers at once would get each other's bytes:
// Open reads before the thread starts, Feed under m_feedMutex. A short read counts as a failure.
bool ReadAt(FILE* file, int64_t offset, void* out, size_t size)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

// The codec byte of a key-frame header for an AVI's video handler: what the player's own
// recordings write for older cameras' streams, H.264 or H.265 otherwise.
int CodecOfHandler(const unsigned char* handler)
{
    // Compares without regard to case, so "mjpg" and "MJPG" are the same handler.
    const auto is = [handler](const char* tag) {
        for (int i = 0; i < 4; ++i) {
            if (std::toupper(handler[i]) != tag[i])
                return false;
        }
        return true;
    };
    if (is("MJPG"))
        return kCodecMjpeg;
    if (is("FMP4") || is("XVID") || is("DIVX") || is("DX50") || is("MP4V"))
        return kCodecMpeg4;
    return kCodecH26x;
}

// The chunks of an AVI's header list (after its "hdrl"), as far as they are read.
std::vector<unsigned char> ReadHeaders(FILE* file, int64_t listStart, uint32_t listSize)
{
    constexpr uint32_t kMaxHeaders = 64 * 1024;
    // At most 64 KiB are read, however long the list claims to be. A list of under 12 bytes, or
    // one that cannot be read in full, gives no headers: the codec is then taken for H.264 or
    // H.265 and the file for one without sound.
    std::vector<unsigned char> headers(std::min(listSize, kMaxHeaders));
    if (headers.size() < 12 || !ReadAt(file, listStart, headers.data(), headers.size()))
        headers.clear();
    return headers;
}

// The video handler of an AVI's header list: the strh chunk of its "vids" stream.
int VideoCodecOfHeaders(const std::vector<unsigned char>& headers)
{
    // Steps byte by byte and not chunk by chunk, so it does not matter how deep the lists are
    // nested. The stream type lies 8 bytes into an strh chunk and the handler 12, hence the 16
    // bytes that must be there.
    for (size_t at = 0; at + 16 <= headers.size(); ++at) {
        if (std::memcmp(headers.data() + at, "strh", 4) == 0 && std::memcmp(headers.data() + at + 8, "vids", 4) == 0)
            return CodecOfHandler(headers.data() + at + 12);
    }
    return kCodecH26x;
}

// How a stream list ("strl") holds sound: the devices' 8 kHz mono as 16-bit PCM (our
// recordings decode the A-law to it) or as A-law (the player's own recordings keep it).
CRendaxFilePlayer::AviSound SoundOfStreamList(const unsigned char* list, size_t size)
{
    using Sound = CRendaxFilePlayer::AviSound;
    bool audio = false;
    // An strh tells whether the strf after it describes sound, so their order counts. held is what
    // the buffer really has of a chunk, whatever its size field claims. A chunk of odd size is
    // followed by a padding byte, which the step at the end skips.
    for (size_t at = 0; at + 8 <= size;) {
        const uint32_t chunk = Le32(list + at + 4);
        const unsigned char* data = list + at + 8;
        const size_t held = std::min<size_t>(chunk, size - at - 8);
        if (std::memcmp(list + at, "strh", 4) == 0 && held >= 4)
            audio = std::memcmp(data, "auds", 4) == 0;
        if (std::memcmp(list + at, "strf", 4) == 0 && held >= 16 && audio) {
            const uint16_t format = Le16(data);
            const uint16_t channels = Le16(data + 2);
            const uint32_t rate = Le32(data + 4);
            const uint16_t bits = Le16(data + 14);
            if (channels != 1 || rate != static_cast<uint32_t>(kRendaxAudioRate))
                return Sound::None;
            // WAVE format tag 1 is PCM, 6 is A-law.
            if (format == 1 && bits == 16)
                return Sound::Pcm16;
            return format == 6 && bits == 8 ? Sound::Alaw : Sound::None;
        }
        at += 8 + static_cast<size_t>(chunk) + (chunk & 1);
    }
    return Sound::None;
}

// The first stream of an AVI's header list that holds sound the port plays, and its number.
CRendaxFilePlayer::AviSound SoundOfHeaders(const std::vector<unsigned char>& headers, int& stream)
{
    int index = 0;
    // Ends at 100 streams, because a stream's number has two digits in the names of the movi
    // chunks. Lists that hold no usable sound are counted too, or the number would not match those
    // names.
    for (size_t at = 0; at + 12 <= headers.size() && index < 100;) {
        const uint32_t size = Le32(headers.data() + at + 4);
        if (std::memcmp(headers.data() + at, "LIST", 4) == 0 && std::memcmp(headers.data() + at + 8, "strl", 4) == 0) {
            // The list's size includes the four letters "strl", so it is at least 4, and what is
            // left after them holds the chunks. The upper bound keeps a damaged size inside the
            // buffer.
            const size_t held = std::clamp<size_t>(size, 4, headers.size() - at - 8);
            const CRendaxFilePlayer::AviSound sound = SoundOfStreamList(headers.data() + at + 12, held - 4);
            if (sound != CRendaxFilePlayer::AviSound::None) {
                stream = index;
                return sound;
            }
            ++index;
        }
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return CRendaxFilePlayer::AviSound::None;
}

// A video payload that starts with a parameter set (H.264 SPS, H.265 VPS) begins a key frame.
bool StartsKeyFrame(const unsigned char* payload, size_t size)
{
    // Finds the first 00 00 01 and judges by the unit right behind it: 00 00 00 01 67 begins an
    // SPS and gives true, 00 00 00 01 41 a P slice and gives false.
    size_t at = 0;
    while (at + 3 < size && !(payload[at] == 0 && payload[at + 1] == 0 && payload[at + 2] == 1))
        ++at;
    if (at + 4 >= size)
        return false;
    // H.264: the type in the low five bits; H.265: a VPS header is 40 01 (an H.264 P slice,
    // 41 or 21, must not pass for one).
    const unsigned char nal = payload[at + 3];
    return (nal & 0x1F) == 7 || (nal == 0x40 && payload[at + 4] == 0x01);
}

} // namespace

// From the lowest bit up: 6 bits of seconds, 6 of minutes, 5 of hours, 5 of day, 4 of month and 6
// of year, where a year field of 8 means 2024. The date is taken as local time of this machine; 0
// means there is none.
int64_t RendaxUnpackTime(uint32_t packed)
{
    if (packed == 0)
        return 0;
    std::tm tm{};
    tm.tm_sec = static_cast<int>(packed & 0x3F);
    tm.tm_min = static_cast<int>((packed >> 6) & 0x3F);
    tm.tm_hour = static_cast<int>((packed >> 12) & 0x1F);
    tm.tm_mday = static_cast<int>((packed >> 17) & 0x1F);
    tm.tm_mon = static_cast<int>((packed >> 22) & 0x0F) - 1;
    // The year field counts from 2000 and is kept minus 16.
    tm.tm_year = static_cast<int>((packed >> 26) & 0x3F) + 2016 - 1900;
    // Leaves it to mktime to find out whether summer time holds on that date.
    tm.tm_isdst = -1;
    // mktime would accept a day or month of zero and turn it into a date in the month or year
    // before.
    if (tm.tm_mday == 0 || tm.tm_mon < 0)
        return 0;
    const time_t t = std::mktime(&tm);
    return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

CRendaxFilePlayer::CRendaxFilePlayer(std::shared_ptr<CRendaxPort> port, int portNumber)
    : m_port(std::move(port)), m_portNumber(portNumber)
{
}

std::unique_ptr<CRendaxFilePlayer> CRendaxFilePlayer::Open(const std::string& path, std::shared_ptr<CRendaxPort> port,
                                                           int portNumber, int& error)
{
    struct stat info = {};
    rendax::FileHandle opened = rendax::OpenRegularFile(path, info, error);
    if (!opened)
        return nullptr;
    FILE* file = opened.get();
    std::unique_ptr<CRendaxFilePlayer> player(new CRendaxFilePlayer(std::move(port), portNumber));
    // From here on the player owns the file, so each return below closes it through the
    // destructor.
    player->m_file = opened.release();
    unsigned char head[12] = {};
    const bool isAvi = std::fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head, "RIFF", 4) == 0
        && std::memcmp(head + 8, "AVI ", 4) == 0;
    fseeko(file, 0, SEEK_END);
    const int64_t fileSize = ftello(file);
    // Whatever lacks the AVI header is tried as a framed file.
    const bool indexed = isAvi ? player->IndexAvi(file, fileSize) : player->IndexFramed(file);
    if (!indexed || player->m_videoFrames == 0) {
        error = RENDAX_ERR_BAD_FILE;
        return nullptr; // the destructor closes the file
    }
    // The times must be complete before the thread starts, as it reads m_frames without a lock.
    player->ComputeTimes();
    error = RENDAX_OK;
    player->m_thread = std::thread([raw = player.get()] { raw->Run(); });
    return player;
}

CRendaxFilePlayer::~CRendaxFilePlayer()
{
    // The thread has to end before the file is closed, because its Feed reads from it.
    Shutdown();
    if (m_file)
        std::fclose(m_file);
}

void CRendaxFilePlayer::Shutdown()
{
    {
        // Set under the lock, so that Run cannot miss it between its check and its wait.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // The end callback runs on the player's thread, and a thread cannot join itself. A second call
    // finds nothing left to join.
    if (m_thread.joinable() && !OnPlayerThread())
        m_thread.join();
}

// ---- indexing

bool CRendaxFilePlayer::IndexAvi(FILE* file, int64_t fileSize)
{
    // Top-level chunks: the header list tells the rate and size, the movi list holds the frames.
    int64_t at = 12;
    bool movi = false;
    // Each round reads a chunk's name and size and then steps over its contents, starting behind
    // the 12 bytes of the RIFF header. The header list has to come before the movi list, since
    // sound chunks are recognised by the stream number found in it.
    while (at + 8 <= fileSize) {
        unsigned char chunk[12];
        if (!ReadAt(file, at, chunk, 8))
            break;
        const uint32_t size = Le32(chunk + 4);
        const bool isList = std::memcmp(chunk, "LIST", 4) == 0;
        if (isList && ReadAt(file, at + 8, chunk + 8, 4)) {
            if (std::memcmp(chunk + 8, "hdrl", 4) == 0) {
                const std::vector<unsigned char> headers = ReadHeaders(file, at + 12, size);
                m_codec = VideoCodecOfHeaders(headers);
                int stream = 0;
                m_aviSound = SoundOfHeaders(headers, stream);
                m_soundStream[0] = static_cast<unsigned char>('0' + stream / 10);
                m_soundStream[1] = static_cast<unsigned char>('0' + stream % 10);
                unsigned char avih[64];
                if (ReadAt(file, at + 12, avih, sizeof avih) && std::memcmp(avih, "avih", 4) == 0) {
                    const uint32_t microSeconds = Le32(avih + 8);
                    // A frame time of zero, or of ten seconds and more, is ignored. 40000
                    // microseconds give 25 pictures a second and 33367 give 30 after rounding;
                    // m_frameUs keeps the exact time for the slots.
                    if (microSeconds > 0 && microSeconds < 10000000) {
                        m_frameRate = std::max(1, static_cast<int>((1000000 + microSeconds / 2) / microSeconds));
                        m_frameUs = microSeconds;
                    }
                    m_width = static_cast<int>(Le32(avih + 8 + 32));
                    m_height = static_cast<int>(Le32(avih + 8 + 36));
                }
            } else if (std::memcmp(chunk + 8, "movi", 4) == 0) {
                movi = true;
                // A list cut short by the file's end holds as many chunks as are whole.
                const int64_t end = std::min<int64_t>(at + 8 + size, fileSize);
                int64_t inner = at + 12;
                int64_t slot = 0;
                while (inner + 8 <= end) {
                    unsigned char sub[16];
                    if (!ReadAt(file, inner, sub, 8))
                        break;
                    const uint32_t subSize = Le32(sub + 4);
                    // A chunk that runs past the end of the list, as in a recording that was cut
                    // short, ends the index here; the frames found before it stay.
                    if (inner + 8 + static_cast<int64_t>(subSize) > end || subSize > kMaxFrame)
                        break;
                    // Chunk names are two digits for the stream and two letters for the kind:
                    // "00dc" or "00db" is a picture, "01wb" is sound.
                    const bool video = sub[2] == 'd' && (sub[3] == 'c' || sub[3] == 'b');
                    // Sound before the first picture has nothing to go with, as in a framed file.
                    const bool sound = m_aviSound != AviSound::None && m_videoFrames > 0 && sub[0] == m_soundStream[0]
                        && sub[1] == m_soundStream[1] && sub[2] == 'w' && sub[3] == 'b';
                    if (sound)
                        IndexAviSound(inner + 8, subSize);
                    // An empty video chunk is a slot without a picture: the next came late.
                    if (video && subSize == 0)
                        ++slot;
                    if (video && subSize > 0) {
                        Frame frame;
                        // Kind 0 is a key picture, 1 another picture and 2 sound. A picture counts
                        // as 1 until its first bytes show otherwise.
                        frame.kind = 1;
                        // Multiplied before it is divided, and worked out from the slot each time,
                        // so that rounding does not add up: slot 3 at 40000 microseconds lies at
                        // 120 ms, here in ticks of kPictureClock. With fedTicks set as well,
                        // ComputeTimes leaves the picture's slot alone.
                        frame.ticks = slot++ * m_frameUs * kPictureClock / 1000000;
                        frame.fedTicks = frame.ticks;
                        frame.offset = inner + 8;
                        frame.size = subSize;
                        const size_t probe = std::min<size_t>(subSize, 16);
                        if (ReadAt(file, inner + 8, sub, probe)) {
                            // Eight bytes that begin 00 00 00 FD stand before the picture and
                            // carry its packed date in the last four. They mark a key picture and
                            // are left out of what Feed reads later.
                            if (subSize >= 8 && sub[0] == 0 && sub[1] == 0 && sub[2] == 0 && sub[3] == 0xFD) {
                                frame.kind = 0;
                                frame.packedTime = Le32(sub + 4);
                                frame.offset += 8;
                                frame.size -= 8;
                            } else if (StartsKeyFrame(sub, probe)) {
                                frame.kind = 0;
                            }
                        }
                        m_frames.push_back(frame);
                        ++m_videoFrames;
                    }
                    // Chunks start on even offsets: one of 5 bytes takes 8 + 5 + 1.
                    inner += 8 + subSize + (subSize & 1);
                }
            }
        }
        at += 8 + static_cast<int64_t>(size) + (size & 1);
    }
    return movi;
}

void CRendaxFilePlayer::IndexAviSound(int64_t offset, uint32_t size)
{
    const uint32_t sampleSize = m_aviSound == AviSound::Pcm16 ? 2 : 1;
    const uint32_t samples = size / sampleSize;
    // 5000 samples become frames of 2000, 2000 and 1000; as 16-bit PCM they begin 0, 4000 and 8000
    // bytes into the chunk. Their times follow in ComputeTimes.
    for (uint32_t from = 0; from < samples; from += kSoundFrameSamples) {
        Frame frame;
        frame.kind = 2;
        frame.offset = offset + int64_t{from} * sampleSize;
        frame.size = std::min(kSoundFrameSamples, samples - from) * sampleSize;
        m_frames.push_back(frame);
    }
}

bool CRendaxFilePlayer::IndexFramed(FILE* file)
{
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, static_cast<int>(2 * kReadBlock));
    if (!parser)
        return false;
    std::vector<unsigned char> block(kReadBlock);
    // The file position of the next frame the parser hands out. It has to grow by the length of
    // each one, indexed or not, or the offsets after it would all be shifted.
    int64_t offset = 0;
    bool keySeen = false;
    fseeko(file, 0, SEEK_SET);
    size_t held = 0;
    size_t given = 0;
    for (;;) {
        if (given == held) {
            held = std::fread(block.data(), 1, block.size(), file);
            given = 0;
            if (held == 0)
                break;
        }
        // The parser may take less than it is offered; the rest is offered again after its
        // finished frames have been fetched.
        const int taken = Flumet_InputData(parser, block.data() + given, static_cast<int>(held - given));
        if (taken < 0)
            break;
        given += static_cast<size_t>(taken);
        FlumetFrame frame;
        while (Flumet_GetNextFrame(parser, &frame) == 1) {
            if (frame.valid && (frame.frameType == FLUMET_FRAME_VIDEO || frame.frameType == FLUMET_FRAME_AUDIO)) {
                Frame entry;
                entry.offset = offset;
                entry.size = static_cast<uint32_t>(frame.length);
                entry.framed = true;
                if (frame.frameType == FLUMET_FRAME_AUDIO) {
                    entry.kind = 2;
                } else {
                    entry.kind = frame.subType == FLUMET_VIDEO_KEY ? 0 : 1;
                    // The picture's time is searched for behind the frame's header, and the clamp
                    // keeps that start within the frame. A picture without a time gets -1.
                    const int head = std::clamp(frame.headerLength, 0, frame.length);
                    if (!FindPictureTime(frame.data + head, static_cast<size_t>(frame.length - head),
                                         frame.codec == FLUMET_CODEC_H265, entry.ticks))
                        entry.ticks = -1;
                    entry.packedTime = entry.kind == 0 ? frame.packedTime : 0;
                    if (entry.kind == 0) {
                        keySeen = true;
                        if (frame.frameRate > 0)
                            m_frameRate = frame.frameRate;
                    }
                    ++m_videoFrames;
                }
                // Frames before the first key picture are left out, as a decoder cannot start on
                // them, so a framed file's index begins with a key picture. ComputeTimes counts
                // the pictures again for this reason.
                if (keySeen)
                    m_frames.push_back(entry);
            }
            offset += frame.length;
        }
    }
    Flumet_Destroy(parser);
    return keySeen;
}

void CRendaxFilePlayer::ComputeTimes()
{
    // Each picture counts from the date of its key frame; a file without dates counts from 0.
    int64_t keyMs = 0;
    // Stays negative when the key picture carries no time; the pictures after it are then counted
    // at the frame rate.
    int64_t keyTicks = -1;
    int64_t sinceKey = 0;
    int64_t lastMs = 0;
    for (Frame& frame : m_frames) {
        if (frame.kind == 2) {
            // Sound takes the time of the picture before it in the file.
            frame.timeMs = lastMs;
            continue;
        }
        if (frame.kind == 0) {
            const int64_t dated = RendaxUnpackTime(frame.packedTime) * 1000;
            if (dated != 0) {
                m_hasDates = true;
                keyMs = dated;
            } else {
                // A key picture without a date comes one frame time after the picture before it:
                // at 25 a second, 2000 ms after one at 1960 ms. The first picture of the file has
                // none before it and stays at 0.
                keyMs = lastMs + (sinceKey > 0 ? 1000 / m_frameRate : 0);
            }
            sinceKey = 0;
            keyTicks = frame.ticks;
        }
        // A picture that carries its time keeps its distance from its key frame.
        if (keyTicks >= 0 && frame.ticks >= keyTicks)
            frame.timeMs = keyMs + (frame.ticks - keyTicks) * 1000 / kPictureClock;
        else
            frame.timeMs = keyMs + sinceKey * 1000 / m_frameRate;
        lastMs = frame.timeMs;
        ++sinceKey;
    }
    m_videoFrames = 0;
    for (const Frame& frame : m_frames)
        m_videoFrames += frame.kind != 2 ? 1 : 0;

    // Carried times are the times pictures are shown: they are fed in decoding order by the
    // slots those times make (an AVI's pictures have theirs already).
    std::vector<int64_t> shown;
    bool timed = false;
    for (const Frame& frame : m_frames) {
        if (frame.kind == 2 || frame.fedTicks >= 0)
            continue;
        shown.push_back(frame.ticks);
        timed = timed || frame.ticks >= 0;
    }
    // Ends here for an AVI, which has its slots, and for a file in which no picture carries a
    // time; ShownUs goes by the frame rate for the latter.
    if (!timed)
        return;
    // Rate and reorder depth are taken from all the times before the first slot is given out. At a
    // rate of 25, slot 3 becomes 3 * kPictureClock / 25 ticks; a picture without a time takes the
    // next free slot.
    const int rate = CPictureSlots::RateOf(shown, kPictureClock, m_frameRate);
    CPictureSlots order(rate, kPictureClock, CPictureSlots::ReorderDepthOf(shown));
    for (Frame& frame : m_frames) {
        if (frame.kind != 2)
            frame.fedTicks = order.Next(frame.ticks) * kPictureClock / rate;
    }
}

// ---- control

void CRendaxFilePlayer::Play()
{
    {
        // m_ended is left as it is: once the file has been played to its end, Seek or PrevFrame
        // clears it.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_playing = true;
        m_paused = false;
    }
    m_wake.notify_all();
}

void CRendaxFilePlayer::Stop()
{
    // m_next is kept, so a later Play goes on from the same place.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_playing = false;
}

void CRendaxFilePlayer::Pause(bool pause)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_paused = pause;
    }
    m_wake.notify_all();
}

bool CRendaxFilePlayer::Faster()
{
    // Each step up doubles the speed and each step down halves it, from normal speed at 0. Run
    // reads the step anew for each picture.
    int step = m_speedStep.load();
    if (step >= kMaxSpeedStep)
        return false;
    m_speedStep = step + 1;
    m_wake.notify_all();
    return true;
}

bool CRendaxFilePlayer::Slower()
{
    int step = m_speedStep.load();
    if (step <= -kMaxSpeedStep)
        return false;
    m_speedStep = step - 1;
    m_wake.notify_all();
    return true;
}

int64_t CRendaxFilePlayer::SpanMs() const
{
    // Needs at least one frame, which Open makes sure of. The last frame's own duration is added,
    // so a single picture at 25 a second spans 40 ms and not 0.
    const int64_t first = m_frames.front().timeMs;
    return m_frames.back().timeMs + 1000 / m_frameRate - first;
}

void CRendaxFilePlayer::Seek(double position)
{
    position = std::clamp(position, 0.0, 1.0);
    const int64_t target = m_frames.front().timeMs + static_cast<int64_t>(position * static_cast<double>(SpanMs()));
    // Goes to the first frame at or after the target, then back to a key picture, where decoding
    // can begin: with one every 2 seconds, a target of 5 seconds starts playing at 4.
    size_t index = 0;
    while (index + 1 < m_frames.size() && m_frames[index].timeMs < target)
        ++index;
    index = KeyAtOrBefore(index);
    // Held to the end, so that no frame is being fed while the port's queue is emptied and m_next
    // is moved.
    std::lock_guard<std::mutex> feed(m_feedMutex);
    m_port->ResetBuffer(RENDAX_BUF_VIDEO_SOURCE);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_next = index;
        m_ended = false;
    }
    m_wake.notify_all();
}

double CRendaxFilePlayer::Position() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The last picture begins one frame time before the span ends, so the division below would
    // stop short of 1; the flag reports the end instead.
    if (m_ended)
        return 1.0;
    // SIZE_MAX means that no picture has been fed yet.
    if (m_lastVideo == SIZE_MAX)
        return 0.0;
    const int64_t span = SpanMs();
    if (span <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(m_frames[m_lastVideo].timeMs - m_frames.front().timeMs) / span, 0.0, 1.0);
}

bool CRendaxFilePlayer::PlayedTime(int64_t& seconds) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_hasDates)
        return false;
    // Before the first picture is fed, the date of the file's first frame is given.
    const size_t index = m_lastVideo == SIZE_MAX ? 0 : m_lastVideo;
    seconds = m_frames[index].timeMs / 1000;
    return true;
}

// Gives m_frames.size() when nothing but sound is left, which callers have to check.
size_t CRendaxFilePlayer::NextVideo(size_t index) const
{
    while (index < m_frames.size() && m_frames[index].kind == 2)
        ++index;
    return index;
}

int64_t CRendaxFilePlayer::ShownUs(size_t index) const
{
    // Sound between two pictures is passed over. Pictures in slots 4 and 7 at 25 a second are 120
    // ms apart, so the first one stands through the two empty slots; the last picture of the file
    // stands for one frame time.
    const size_t next = NextVideo(index + 1);
    if (next >= m_frames.size())
        return 1000000 / m_frameRate;
    const Frame& now = m_frames[index];
    const Frame& after = m_frames[next];
    // Timed pictures (slots, carried times) stand until the next one's slot; the rest a frame's
    // time.
    if (now.fedTicks < 0 || after.fedTicks < now.fedTicks)
        return 1000000 / m_frameRate;
    return std::min<int64_t>((after.fedTicks - now.fedTicks) * 1000000 / kPictureClock, kMaxShownUs);
}

size_t CRendaxFilePlayer::KeyAtOrBefore(size_t index) const
{
    // Ends at index 0 even if that is no key picture, so the result is a valid index in any case.
    while (index > 0 && m_frames[index].kind != 0)
        --index;
    return index;
}

bool CRendaxFilePlayer::NextFrame()
{
    // Held for the whole step, so that Run cannot feed a frame in between. m_stateMutex is let go
    // before Feed, which locks it itself, and m_next moves only if Feed succeeded.
    std::lock_guard<std::mutex> feed(m_feedMutex);
    size_t index;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_paused = true;
        index = NextVideo(m_next);
    }
    if (index >= m_frames.size() || !Feed(index))
        return false;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_next = index + 1;
    return true;
}

bool CRendaxFilePlayer::PrevFrame()
{
    std::lock_guard<std::mutex> feed(m_feedMutex);
    size_t target;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_paused = true;
        if (m_lastVideo == SIZE_MAX || m_lastVideo == 0)
            return false;
        // The walk back over sound ends on a picture at the latest at index 0, because neither way
        // of indexing keeps sound that comes before the first picture.
        target = m_lastVideo - 1;
        while (target > 0 && m_frames[target].kind == 2)
            --target;
    }
    // The decoder needs the pictures from the key frame on; the last one fed stays shown.
    m_port->ResetBuffer(RENDAX_BUF_VIDEO_SOURCE);
    // With a key picture at index 100 and picture 130 shown last, 100 to 129 are fed again, so a
    // step back costs more the further the key picture is. Sound is left out, or it would be heard
    // twice.
    for (size_t index = KeyAtOrBefore(target); index <= target; ++index) {
        if (m_frames[index].kind != 2 && !Feed(index))
            return false;
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_next = target + 1;
    m_ended = false;
    return true;
}

void CRendaxFilePlayer::SetEndCallback(RendaxFileEndCallback callback, void* user)
{
    // The two are changed together under the lock, and Run copies them together. It calls the
    // callback on the player's thread with the lock let go, so the callback may use the player's
    // own methods.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_endCallback = callback;
    m_endUser = user;
}

// ---- the player's thread

bool CRendaxFilePlayer::Feed(size_t index)
{
    // The caller holds m_feedMutex, for m_buffer and the file's position, but not m_stateMutex,
    // which is locked below. Frames of a framed file go out just as they are stored; those of an
    // AVI first get a header made here.
    const Frame& frame = m_frames[index];
    m_buffer.clear();
    // An AVI's 16-bit sound goes back to the A-law it was decoded from, sample for sample.
    const bool pcm = !frame.framed && frame.kind == 2 && m_aviSound == AviSound::Pcm16;
    const uint32_t payload = pcm ? frame.size / 2 : frame.size;
    if (!frame.framed) {
        if (frame.kind == 0)
            AppendKeyFrameHeader(m_buffer, m_frameRate, m_width, m_height, frame.packedTime, frame.size,
                                 static_cast<FrameCodec>(m_codec));
        else if (frame.kind == 1)
            AppendPFrameHeader(m_buffer, frame.size);
        else
            AppendAudioFrameHeader(m_buffer, static_cast<uint16_t>(payload));
    }
    const size_t head = m_buffer.size();
    m_buffer.resize(head + frame.size);
    if (!ReadAt(m_file, frame.offset, m_buffer.data() + head, frame.size))
        return false;
    if (pcm) {
        // Converted in place: sample i is read from bytes 2i and 2i + 1 and written to byte i, so
        // writing never overtakes reading. 4000 bytes shrink to 2000, the length the header above
        // already gives.
        unsigned char* samples = m_buffer.data() + head;
        for (uint32_t i = 0; i < payload; ++i)
            samples[i] = LinearToAlaw(static_cast<int16_t>(Le16(samples + 2 * i)));
        m_buffer.resize(head + payload);
    }
    // While the port's queue is full the same frame is offered again every few milliseconds, so it
    // is delayed and not dropped. Shutdown wakes the wait and ends the loop.
    for (;;) {
        const int result = m_port->Input(m_buffer.data(), m_buffer.size());
        if (result != RENDAX_ERR_BUFFER_FULL)
            break;
        std::unique_lock<std::mutex> lock(m_stateMutex);
        if (m_quit)
            return false;
        m_wake.wait_for(lock, kQueueFullWait);
    }
    // Sound does not move m_lastVideo, from which Position, PlayedTime and PrevFrame work.
    if (frame.kind != 2) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_lastVideo = index;
    }
    return true;
}

void CRendaxFilePlayer::Run()
{
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    std::unique_lock<std::mutex> lock(m_stateMutex);
    while (!m_quit) {
        // All conditions are checked again after each wake-up, so one meant for something else
        // does no harm. The due time starts anew, or the time spent paused would be made up for in
        // a rush.
        if (!m_playing || m_paused || m_ended) {
            m_wake.wait(lock);
            due = Clock::now();
            continue;
        }
        if (m_next >= m_frames.size()) {
            // Set before the lock is let go, so each end is reported once. A Seek from within the
            // callback clears it again, and playing goes on.
            m_ended = true;
            const RendaxFileEndCallback callback = m_endCallback;
            void* user = m_endUser;
            lock.unlock();
            if (callback)
                callback(m_portNumber, user);
            lock.lock();
            continue;
        }
        // Moved on before the lock is let go, so that a position set by Seek while this frame is
        // being fed is not overwritten.
        const size_t index = m_next++;
        const bool video = m_frames[index].kind != 2;
        lock.unlock();
        {
            std::lock_guard<std::mutex> feed(m_feedMutex);
            Feed(index);
        }
        lock.lock();
        // Sound has no waiting time of its own: it goes out right away, and the next picture's due
        // time paces the rest.
        if (!video)
            continue;
        // The next picture is due when its time in the recording comes, at this speed.
        const int step = m_speedStep.load();
        const auto frameTime = std::chrono::microseconds(ShownUs(index));
        // Added to the last due time and not to the present, so the time spent on feeding does not
        // pile up as delay. A picture of 40 ms lasts 20 ms at step 1 and 160 ms at step -2.
        due += step >= 0 ? frameTime / (1 << step) : frameTime * (1 << -step);
        const auto now = Clock::now();
        if (due < now - std::chrono::seconds(1))
            due = now; // far behind (a busy machine): go on from now rather than rush
        // Quitting, pausing and stopping can end the wait early; after a seek or a change of speed
        // the picture's time still runs out first.
        m_wake.wait_until(lock, due, [this] { return m_quit || m_paused || !m_playing; });
    }
}
