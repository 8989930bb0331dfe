/*
 * Lays out a synthetic day of recordings per channel and answers searches over it by overlap, name
 * or exact times. Build must run first: it fills the per-channel lists and keeps the media pointer
 * that Content uses to generate a file's bytes on demand, so only metadata is stored. Lookups
 * return pointers into those lists, which stay good until the next Build or the object's end.
 * ToFileRecord turns an entry into the wire struct.
 */
#include "CSimRecordings.h"

#include <cstring>

using namespace quoril::wire;

namespace {

// One file every five minutes, four minutes long; the tags rotate so a search sees
// every record type.
constexpr int kSpacingSeconds = 300;
constexpr int kLengthSeconds = 240;

QuorilTime8 ToTime8(const QDateTime& when)
{
    // Qt numbers Monday 1 to Sunday 7; the modulo turns Sunday into 0 and leaves the other days as
    // they are.
    const QDate date = when.date();
    const QTime time = when.time();
    return QuorilTime8{date.year(), date.month(),  date.day(),    date.dayOfWeek() % 7,
                       time.hour(), time.minute(), time.second(), 0};
}

} // namespace

void CSimRecordings::Build(const CSimMedia& media, int channels, int perChannel, const QDate& day, bool midnight)
{
    // Set before the loops, because Content reads it to work out each size. Only the address is
    // kept, so the media object must outlive this one.
    m_media = &media;
    m_channels.assign(static_cast<size_t>(channels), {});
    static const struct {
        char tag;
        int type;
    } kTags[] = {{'R', QUORIL_FILE_REGULAR},
                 {'M', QUORIL_FILE_MOTION},
                 {'A', QUORIL_FILE_ALARM},
                 {'H', QUORIL_FILE_MANUAL}};
    const QDateTime dayStart(day, QTime(0, 0));
    for (int channel = 0; channel < channels; ++channel) {
        auto& list = m_channels[static_cast<size_t>(channel)];
        for (int index = 0; index < perChannel; ++index) {
            Recording recording;
            recording.channel = channel;
            recording.index = index;
            // Index 13 starts 3900 seconds into the day, at 01:05:00, and ends at 01:09:00. Index
            // 288 would already fall on the next day.
            recording.begin = dayStart.addSecs(qint64(index) * kSpacingSeconds);
            recording.end = recording.begin.addSecs(kLengthSeconds);
            // Adds 0, 5, 10 or 15 frames in step with the tag, so neighbouring files differ in
            // length.
            recording.frames = media.FrameRate() + (index % 4) * 5;
            const auto& tag = kTags[index % 4];
            recording.type = tag.type;
            recording.name = QStringLiteral("%1_ch%2[%3].h264")
                                 .arg(recording.begin.toString(QStringLiteral("yyyyMMdd_hhmmss")))
                                 .arg(channel + 1, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1Char(tag.tag))
                                 .toLatin1();
            // Generates the whole content once just to measure it, so the listed size matches what
            // Content later returns.
            recording.size = static_cast<uint32_t>(Content(recording).size());
            list.push_back(recording);
        }
        if (midnight) {
            Recording recording;
            recording.channel = channel;
            // Follows the last regular index, which keeps the device value distinct within the
            // channel. The type stays at its regular default, matching the [R] in the name.
            recording.index = perChannel;
            recording.begin = dayStart.addSecs(23 * 3600 + 50 * 60);
            recording.end = recording.begin.addSecs(20 * 60);
            recording.frames = media.FrameRate() * 2;
            recording.name = QStringLiteral("%1_ch%2[R].h264")
                                 .arg(recording.begin.toString(QStringLiteral("yyyyMMdd_hhmmss")))
                                 .arg(channel + 1, 2, 10, QLatin1Char('0'))
                                 .toLatin1();
            recording.size = static_cast<uint32_t>(Content(recording).size());
            list.push_back(recording);
        }
    }
}

std::vector<const CSimRecordings::Recording*> CSimRecordings::Find(int channel, int fileType, const QDateTime& begin,
                                                                   const QDateTime& end) const
{
    std::vector<const Recording*> found;
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        return found;
    for (const Recording& recording : m_channels[static_cast<size_t>(channel)]) {
        // Both comparisons are strict: a file ending at 00:04 is not found by a search starting at
        // 00:04.
        if (recording.end > begin && recording.begin < end && (fileType == 0 || fileType == recording.type))
            found.push_back(&recording);
    }
    return found;
}

const CSimRecordings::Recording* CSimRecordings::FindByName(int channel, const QByteArray& name) const
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        return nullptr;
    for (const Recording& recording : m_channels[static_cast<size_t>(channel)]) {
        if (recording.name == name)
            return &recording;
    }
    return nullptr;
}

const CSimRecordings::Recording* CSimRecordings::FindByTimes(int channel, const QDateTime& begin,
                                                             const QDateTime& end) const
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()) || !begin.isValid() || !end.isValid())
        return nullptr;
    for (const Recording& recording : m_channels[static_cast<size_t>(channel)]) {
        if (recording.begin == begin && recording.end == end)
            return &recording;
    }
    return nullptr;
}

Bytes CSimRecordings::Content(const Recording& recording) const
{
    Bytes out;
    for (int frame = 0; frame < recording.frames; ++frame) {
        // Multiplying before the integer division keeps the milliseconds: at 25 frames a second,
        // frame 3 is stamped 120 ms after the start. The frame rate must not be zero.
        const QDateTime when = recording.begin.addMSecs(qint64(frame) * 1000 / m_media->FrameRate());
        const Bytes video = m_media->FramedVideo(0, static_cast<size_t>(frame), when);
        out.insert(out.end(), video.begin(), video.end());
    }
    return out;
}

QuorilFileRecord CSimRecordings::ToFileRecord(const Recording& recording)
{
    QuorilFileRecord record;
    // Together with the copy limit of one byte less than the field, zeroing keeps the name
    // terminated even when it is cut short.
    std::memset(&record, 0, sizeof record);
    record.channel = recording.channel;
    record.fileSize = static_cast<int32_t>(recording.size);
    std::memcpy(record.fileName, recording.name.constData(),
                std::min<size_t>(static_cast<size_t>(recording.name.size()), sizeof record.fileName - 1));
    record.begin = ToTime8(recording.begin);
    record.end = ToTime8(recording.end);
    // Channel 2, index 7 gives 200007; values stay unique while indexes are below 100000.
    record.deviceValue = int64_t(recording.channel) * 100000 + recording.index;
    return record;
}
