// A manual recording is the player's own AVI file, written by libavformat, which writes its
// sizes, frame counts and index only at the close. One cut off by a kill or a full disk is
// found by the next run's recovery, finished in place so that players find its duration and
// seek in it, and indexed under its camera from its start to the end of the frames in it.
#include "media/AviFileWriter.h"
#include "media/CRecordFileRecovery.h"
#include "media/RecordFileTag.h"
#include "exports/ClientLifecycle.h"
#include "storage/CStorageManager.h"

#include "AviProbe.h"
#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kCutRecordPort = 21;
constexpr int kPictures = 100; // four seconds at 25 a second
constexpr int kGop = 25;
constexpr int64_t kPictureMs = 40;

// What a player makes of a file: the container's duration, the pictures it decodes from the
// start, and where a seek to the middle of the duration lands.
struct Played {
    bool opened = false;
    int64_t durationMs = -1; // -1: the container tells none
    int decoded = 0;
    int decodeErrors = 0;
    int64_t middleMs = -1; // the duration's middle
    int64_t landedMs = -1; // the first picture read after the seek to it
    bool landedOnKey = false;
    int decodedAfterSeek = 0;
};

Played Play(const QString& path)
{
    Played played;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) != 0)
        return played;
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return played;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return played;
    played.opened = true;
    if (input->duration != AV_NOPTS_VALUE)
        played.durationMs = input->duration / 1000;

    const AVStream* stream = input->streams[video];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, AvCodecFreer> context(avcodec_alloc_context3(decoder));
    if (!decoder || !context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0
        || avcodec_open2(context.get(), decoder, nullptr) != 0)
        return played;
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, AvFrameFreer> picture(av_frame_alloc());
    const auto decode = [&](int& count, bool flush) {
        if (avcodec_send_packet(context.get(), flush ? nullptr : packet.get()) != 0)
            ++played.decodeErrors;
        while (avcodec_receive_frame(context.get(), picture.get()) == 0)
            ++count;
    };
    while (av_read_frame(input.get(), packet.get()) == 0) {
        if (packet->stream_index == video)
            decode(played.decoded, false);
        av_packet_unref(packet.get());
    }
    decode(played.decoded, true);

    if (played.durationMs <= 0)
        return played;
    played.middleMs = played.durationMs / 2;
    const int64_t target = av_rescale_q(played.middleMs, AVRational{1, 1000}, stream->time_base);
    avcodec_flush_buffers(context.get());
    if (av_seek_frame(input.get(), video, target, AVSEEK_FLAG_BACKWARD) < 0)
        return played;
    while (av_read_frame(input.get(), packet.get()) == 0) {
        if (packet->stream_index == video) {
            if (played.landedMs < 0) {
                played.landedMs = av_rescale_q(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts,
                                               stream->time_base, AVRational{1, 1000});
                played.landedOnKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            }
            decode(played.decodedAfterSeek, false);
        }
        av_packet_unref(packet.get());
    }
    decode(played.decodedAfterSeek, true);
    return played;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 SizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// The muxer's output into a file in which the runs of zero bytes it appends stay holes, so that
// a recording of several RIFF parts (one a GiB) costs the disk little.
class SparseOutput
{
public:
    explicit SparseOutput(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        constexpr int kBuffer = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        m_io = avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &SparseOutput::Write, &SparseOutput::Seek);
    }
    ~SparseOutput()
    {
        if (m_io)
            av_freep(&m_io->buffer);
        avio_context_free(&m_io);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    AVIOContext* Io() const { return m_io; }
    // What the disk holds: the bytes the muxer handed out, `cut` of them cut off the end.
    bool Flush(int64_t cut)
    {
        avio_flush(m_io);
        return m_io->error == 0 && ::ftruncate(m_fd, static_cast<off_t>(m_size - cut)) == 0;
    }

private:
    static int Write(void* opaque, uint8_t* data, int size)
    {
        auto* out = static_cast<SparseOutput*>(opaque);
        constexpr int kPage = 4096;
        static const unsigned char zeros[kPage] = {};
        for (int at = 0; at < size; at += kPage) {
            const int length = std::min(kPage, size - at);
            // Zeros past the end stay a hole; what the muxer rewrites is written.
            const bool hole =
                out->m_at >= out->m_size && std::memcmp(data + at, zeros, static_cast<size_t>(length)) == 0;
            if (!hole && ::pwrite(out->m_fd, data + at, static_cast<size_t>(length), out->m_at) != length)
                return AVERROR(EIO);
            out->m_at += length;
            out->m_size = std::max(out->m_size, out->m_at);
        }
        return size;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* out = static_cast<SparseOutput*>(opaque);
        if (whence == AVSEEK_SIZE)
            return out->m_size;
        if (whence == SEEK_CUR)
            offset += out->m_at;
        else if (whence == SEEK_END)
            offset += out->m_size;
        return out->m_at = offset;
    }

    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    int64_t m_at = 0;
    int64_t m_size = 0;
};

// Records as the player's recorder does (H.264 under the lower-case tag, each key frame with
// its packed time ahead, A-law sound after each picture), `pictures` pictures of
// `pictureBytes`, a key frame every `kGop`; stops where a kill would, the file flushed after
// the last picture and `cut` bytes of it lost.
bool RecordWithoutTrailer(const QString& path, int pictures, int pictureBytes, int64_t cut)
{
    SparseOutput out(path);
    AVFormatContext* format = nullptr;
    if (!out.Io() || avformat_alloc_output_context2(&format, nullptr, "avi", nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(format, avformat_free_context);
    format->pb = out.Io();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* video = avformat_new_stream(format, nullptr);
    AVStream* sound = avformat_new_stream(format, nullptr);
    if (!video || !sound)
        return false;
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_H264;
    video->codecpar->codec_tag = MKTAG('h', '2', '6', '4');
    video->codecpar->width = 1920;
    video->codecpar->height = 1080;
    video->time_base = AVRational{1, 25};
    sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    sound->codecpar->codec_id = AV_CODEC_ID_PCM_ALAW;
    sound->codecpar->sample_rate = 8000;
    av_channel_layout_default(&sound->codecpar->ch_layout, 1);
    sound->codecpar->bits_per_coded_sample = 8;
    sound->codecpar->block_align = 1;
    sound->time_base = AVRational{1, 8000};
    if (avformat_write_header(format, nullptr) < 0)
        return false;
    std::vector<uint8_t> picture(static_cast<size_t>(pictureBytes));
    std::vector<uint8_t> tone(320, 0xD5);
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    for (int index = 0; index < pictures; ++index) {
        const bool key = index % kGop == 0;
        // The packed time behind its marker ahead of a key frame (the picture's number here),
        // then an access unit delimiter where the picture would begin.
        static const uint8_t delimiter[] = {0, 0, 0, 1, 9, 0x10};
        std::fill(picture.begin(), picture.begin() + 8, 0);
        if (key)
            picture[3] = 0xFD;
        picture[4] = static_cast<uint8_t>(index);
        std::copy(std::begin(delimiter), std::end(delimiter), picture.begin() + 8);
        packet->data = picture.data();
        packet->size = pictureBytes;
        packet->stream_index = 0;
        packet->flags = key ? AV_PKT_FLAG_KEY : 0;
        packet->pts = packet->dts = av_rescale_q(index, AVRational{1, 25}, video->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, 25}, video->time_base);
        if (av_write_frame(format, packet.get()) < 0)
            return false;
        packet->data = tone.data();
        packet->size = static_cast<int>(tone.size());
        packet->stream_index = 1;
        packet->flags = 0;
        packet->pts = packet->dts = av_rescale_q(index * 320, AVRational{1, 8000}, sound->time_base);
        packet->duration = av_rescale_q(320, AVRational{1, 8000}, sound->time_base);
        if (av_write_frame(format, packet.get()) < 0)
            return false;
    }
    return out.Flush(cut);
}

// Where the recording's file is cut: as the disk holds it after `pictures` pictures (each
// reaches the file as it is recorded, the sound before it with it), then cut back to `at` of
// the bytes the last picture and its sound added, and `plus` bytes.
struct Cut {
    const char* what;
    int pictures;
    double at;
    int plus;
    int kept;  // pictures a player finds after the repair
    int sound; // sound chunks (of 320 bytes) kept
};

constexpr int kSoundChunk = 8 + 320;

TEST(CutPlayerRecording, IsFinishedInPlaceAndIndexedToTheEndOfTheFramesInIt)
{
    static const Cut cuts[] = {
        {"after a picture in the middle of a group", 62, 1.0, 0, 62, 61},
        {"inside the head of the sound ahead of a picture", 62, 0, 4, 61, 60},
        {"inside the sound ahead of a picture", 62, 0, 100, 61, 60},
        {"inside the head of a picture", 62, 0, kSoundChunk + 5, 61, 61},
        {"inside a picture", 62, 0, kSoundChunk + 8 + 20, 61, 61},
        {"a picture short of its last byte", 62, 1.0, -1, 61, 61},
        {"inside a key frame", 76, 1.0, -500, 75, 75},
        {"after a key frame", 76, 1.0, 0, 76, 75},
    };
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    // A key frame every second, sound with every picture.
    const TestStream& stream = EncodedStream(false, 352, 288, kPictures, kGop);
    ASSERT_EQ(Rendax_OpenStream(kCutRecordPort, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Rendax_Play(kCutRecordPort, 0), 1);
    const QString writing = records.path() + QStringLiteral("/writing.avi");
    ASSERT_EQ(Rendax_StartDataRecord(kCutRecordPort, QFile::encodeName(writing).constData(), 0), 1);
    // Each cut in a window folder of its own, named as the recording names its file.
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    const auto cutPath = [&](size_t index) {
        return records.path() + QStringLiteral("/%1/20240517134530000.avi").arg(index + 1);
    };
    qint64 before = 0;
    for (int picture = 1; picture <= kPictures; ++picture) {
        ASSERT_TRUE(Feed(kCutRecordPort, stream.frames[static_cast<size_t>(picture - 1)]));
        const qint64 size = SizeOf(writing);
        for (size_t index = 0; index < std::size(cuts); ++index) {
            const Cut& cut = cuts[index];
            if (cut.pictures != picture)
                continue;
            SCOPED_TRACE(cut.what);
            ASSERT_GT(before, 0) << "the header was written by then";
            const qint64 keep = before + static_cast<qint64>(static_cast<double>(size - before) * cut.at) + cut.plus;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(cutPath(index)).path()));
            QFile copy(cutPath(index));
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            ASSERT_EQ(copy.write(Contents(writing).left(keep)), keep);
            copy.close();
            ASSERT_TRUE(record_file_tag::Write(cutPath(index), {7, 2, record_file_tag::kManualRecordType, 0}));
        }
        ASSERT_TRUE(Feed(kCutRecordPort, AudioFrame()));
        before = size;
    }
    ASSERT_EQ(Rendax_StopDataRecord(kCutRecordPort), 1);
    Rendax_CloseStream(kCutRecordPort);
    // The finished recording lies beside them, as the recording closed it.
    const QString finished = records.path() + QStringLiteral("/9/20240517150000000.avi");
    ASSERT_TRUE(QDir().mkpath(records.path() + QStringLiteral("/9")));
    ASSERT_TRUE(QFile::copy(writing, finished));
    const QByteArray finishedBytes = Contents(finished);
    ASSERT_NEAR(Play(finished).durationMs, kPictures * kPictureMs, 2 * kPictureMs);

    std::vector<QByteArray> cutBytes;
    for (size_t index = 0; index < std::size(cuts); ++index) {
        SCOPED_TRACE(cuts[index].what);
        const Played asCut = Play(cutPath(index));
        EXPECT_EQ(asCut.durationMs, -1) << "the container tells no duration before the repair";
        QFile file(cutPath(index));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(3600), QFileDevice::FileModificationTime));
        cutBytes.push_back(Contents(cutPath(index)));
    }

    // The next start.
    CStorageManager store(data.path(), RecordPlans());
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch() + 100000;
    const CRecordFileRecovery::Result result = CRecordFileRecovery::Run(records.path(), startedAt, store);
    EXPECT_EQ(result.repaired, static_cast<int>(std::size(cuts)));
    EXPECT_EQ(result.indexed, static_cast<int>(std::size(cuts)) + 1);
    EXPECT_EQ(Contents(finished), finishedBytes) << "a finished recording is left byte for byte";

    for (size_t index = 0; index < std::size(cuts); ++index) {
        const Cut& cut = cuts[index];
        SCOPED_TRACE(cut.what);
        const QString path = cutPath(index);
        EXPECT_LE(SizeOf(path), cutBytes[index].size() + 16 * 2 * cut.pictures + 8)
            << "finished in place: the index is all it adds";
        const Played played = Play(path);
        ASSERT_TRUE(played.opened);
        EXPECT_NEAR(played.durationMs, cut.kept * kPictureMs, 2 * kPictureMs);
        EXPECT_EQ(played.decoded, cut.kept) << "every picture kept decodes";
        EXPECT_EQ(played.decodeErrors, 0);
        const AviProbe probe = ReadAvi(path.toStdString());
        EXPECT_EQ(probe.videoFramesInHeader, cut.kept);
        EXPECT_EQ(probe.videoPackets, cut.kept);
        EXPECT_EQ(probe.audioBytes, cut.sound * 320) << "the whole sound chunks";
        // The seek lands on the key frame at or before the middle, and plays on from there.
        EXPECT_TRUE(played.landedOnKey);
        EXPECT_LE(played.landedMs, played.middleMs);
        EXPECT_GT(played.landedMs, played.middleMs - kGop * kPictureMs);
        EXPECT_EQ(played.landedMs % (kGop * kPictureMs), 0);
        EXPECT_EQ(played.decodedAfterSeek, cut.kept - played.landedMs / kPictureMs);

        QList<RecordFileItem> rows;
        ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, 0, INT_MAX, rows, 0), static_cast<int>(std::size(cuts)));
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecordFileItem& item) {
            return QString::fromUtf8(item.FilePath) == path;
        });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->Type, record_file_tag::kManualRecordType);
        EXPECT_EQ(row->Wnd, index);
        EXPECT_EQ(row->StartTime, start.toSecsSinceEpoch());
        EXPECT_EQ(row->EndTime, start.toSecsSinceEpoch() + cut.kept * kPictureMs / 1000) << "the end of its frames";
    }

    // A start after that finds every file finished.
    const std::vector<QByteArray> repaired = [&] {
        std::vector<QByteArray> all;
        for (size_t index = 0; index < std::size(cuts); ++index)
            all.push_back(Contents(cutPath(index)));
        return all;
    }();
    QTemporaryDir nextData;
    ASSERT_TRUE(nextData.isValid());
    CStorageManager again(nextData.path(), RecordPlans());
    EXPECT_EQ(CRecordFileRecovery::Run(records.path(), startedAt, again).repaired, 0);
    for (size_t index = 0; index < std::size(cuts); ++index)
        EXPECT_EQ(Contents(cutPath(index)), repaired[index]) << cuts[index].what;
}

// The muxer starts a new RIFF part every GiB, closing the one before with its indexes; a kill
// leaves the last part open. The repair gives it its sizes, its index and the streams' counts.
TEST(CutPlayerRecording, ALongRecordingOfSeveralPartsIsFinishedToo)
{
    // 1.3 GiB in all: the second part from picture 128 on, a key frame at 150.
    constexpr int kBigPictures = 160;
    constexpr int kBigPictureBytes = 8 << 20;
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    const QString path = records.path() + QStringLiteral("/1/20240517134530000.avi");
    ASSERT_TRUE(QDir().mkpath(records.path() + QStringLiteral("/1")));
    // Cut inside the last picture: one picture and its sound go.
    ASSERT_TRUE(RecordWithoutTrailer(path, kBigPictures, kBigPictureBytes, 320 + 8 + 1000));
    ASSERT_TRUE(record_file_tag::Write(path, {7, 2, record_file_tag::kManualRecordType, 0}));
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(3600), QFileDevice::FileModificationTime));
    }
    const int kept = kBigPictures - 1;

    CStorageManager store(data.path(), RecordPlans());
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch() + 100000;
    EXPECT_EQ(CRecordFileRecovery::Run(records.path(), startedAt, store).repaired, 1);

    AVFormatContext* opened = nullptr;
    ASSERT_EQ(avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    // The pictures are no pictures: the packets as the file keeps them, unparsed.
    input->flags |= AVFMT_FLAG_NOPARSE;
    const int quiet = av_log_get_level();
    av_log_set_level(AV_LOG_FATAL);
    const int found = avformat_find_stream_info(input.get(), nullptr);
    av_log_set_level(quiet);
    ASSERT_GE(found, 0);
    ASSERT_NE(input->duration, AV_NOPTS_VALUE);
    EXPECT_NEAR(input->duration / 1000, kept * kPictureMs, 2 * kPictureMs);
    const AVStream* video = input->streams[0];
    EXPECT_EQ(video->nb_frames, kept);
    EXPECT_EQ(input->streams[1]->nb_frames, (kBigPictures - 1) * 320) << "the sound's samples";
    // Every picture of both parts is read, and a seek into the last part lands on its key frame
    // before the target (not on the first part's last one: its index tells key frames).
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    int pictures = 0;
    while (av_read_frame(input.get(), packet.get()) == 0) {
        if (packet->stream_index == 0) {
            EXPECT_EQ(packet->data[4], static_cast<uint8_t>(pictures)) << "in order, none lost";
            ++pictures;
        }
        av_packet_unref(packet.get());
    }
    EXPECT_EQ(pictures, kept);
    const int target = kept - 3;
    ASSERT_GE(
        av_seek_frame(input.get(), 0, av_rescale_q(target, AVRational{1, 25}, video->time_base), AVSEEK_FLAG_BACKWARD),
        0);
    while (av_read_frame(input.get(), packet.get()) == 0 && packet->stream_index != 0)
        av_packet_unref(packet.get());
    EXPECT_EQ(packet->data[4], static_cast<uint8_t>(target - target % kGop));
    av_packet_unref(packet.get());

    QList<RecordFileItem> rows;
    ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, 0, INT_MAX, rows, 0), 1);
    EXPECT_EQ(rows[0].EndTime, start.toSecsSinceEpoch() + kept * kPictureMs / 1000) << "the end of all its frames";
}

// A disk still full at the next start has room for no index: the file still gets its sizes
// and counts (a player finds its duration), and loses nothing.
TEST(CutPlayerRecording, ADiskWithoutRoomForTheIndexStillGetsTheSizesAndCounts)
{
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const QString path = records.path() + QStringLiteral("/full.avi");
    ASSERT_TRUE(RecordWithoutTrailer(path, 60, 3000, 0));
    const qint64 size = SizeOf(path);
    // The file may not grow, as on a full disk.
    struct sigaction ignore = {};
    struct sigaction old = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit full = {static_cast<rlim_t>(size), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const int repaired = AviFileRepair(QFile::encodeName(path).constData());
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &old, nullptr);
    ASSERT_EQ(repaired, 0);
    EXPECT_EQ(SizeOf(path), size);

    const AviProbe probe = ReadAvi(path.toStdString());
    EXPECT_EQ(probe.videoFramesInHeader, 60);
    EXPECT_EQ(probe.videoPackets, 60);
    EXPECT_EQ(probe.audioBytes, 60 * 320);
    AVFormatContext* opened = nullptr;
    ASSERT_EQ(avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    ASSERT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
    EXPECT_NEAR(input->duration / 1000, 60 * kPictureMs, 2 * kPictureMs);
    // With room again, the next start finds it finished.
    EXPECT_EQ(AviFileRepair(QFile::encodeName(path).constData()), 1);
}

} // namespace
