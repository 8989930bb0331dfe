// Record search, playback and download of device recordings through the exports against the
// device simulator, with the library's own decode channels drawing into a widget (offscreen).
// The simulator's "stall" holds every transfer after its first piece, so the controls are
// looked at while nothing runs away, and a download can fall silent on purpose.
#include "LiveTestSupport.h"

#include "base/util/TextUtils.h"
#include "exports/ClientLifecycle.h"
#include "handles/CPlaybackHandle.h"
#include "media/CPlaybackJob.h"
#include "media/CPlaybackSessionStore.h"

#include "media/AviFileWriter.h"
#include "media/CDecodeChannel.h"

#include "CSimMedia.h"
#include "CTempBaseFolder.h"
#include "Rendax.h"
#include "WaitUntil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using namespace live_test;

namespace {

// What the application thread hands the playback handle, recorded on the way through.
class CRecordingReceiver : public IAppReceiver
{
public:
    struct Seen {
        int code, result, type, kind, value;
    };
    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override
    {
        Add({request.code, reply.result, 0, 0, 0});
        return PlaybackHandle()->OnReply(request, reply);
    }
    int OnNotify(const ModuleMessage& msg) override
    {
        Add({msg.code, msg.result, msg.GetInt(ProgressSlot::Type), msg.GetInt(ProgressSlot::Kind),
             msg.GetInt(ProgressSlot::Progress)});
        return PlaybackHandle()->OnNotify(msg);
    }
    std::vector<Seen> All()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    int Count(const std::function<bool(const Seen&)>& pred)
    {
        int n = 0;
        for (const Seen& s : All())
            n += pred(s) ? 1 : 0;
        return n;
    }
    static IAppReceiver* Instance() { return s_instance; }
    static CRecordingReceiver* s_instance;

private:
    void Add(const Seen& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(s);
    }
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};
CRecordingReceiver* CRecordingReceiver::s_instance = nullptr;

std::atomic<int64_t> g_now{0};

// Writes `seconds` of the simulator's main stream, dated from `start`, as an AVI file; with
// sound, its 40 ms tone after each picture.
bool WriteAvi(const std::string& path, const QDateTime& start, int seconds, bool withSound = false)
{
    constexpr int kRate = 25;
    CSimMedia media;
    QString error;
    if (!media.Prepare(false, kRate, error))
        return false;
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, 1024000);
    AviFileWriter* writer = AviFileOpen(path.c_str());
    bool ok = parser && writer;
    for (int index = 0; ok && index < kRate * seconds; ++index) {
        auto framed = media.FramedVideo(0, static_cast<size_t>(index), start.addMSecs(index * 1000 / kRate));
        if (withSound)
            framed.insert(framed.end(), media.FramedAudio().begin(), media.FramedAudio().end());
        ok =
            Flumet_InputData(parser, framed.data(), static_cast<int>(framed.size())) == static_cast<int>(framed.size());
        FlumetFrame frame;
        while (ok && Flumet_GetNextFrame(parser, &frame) == 1)
            ok = AviFileWriteFrame(writer, frame.data, frame.length, &frame) == 0;
    }
    ok = AviFileClose(writer) == 0 && ok;
    Flumet_Destroy(parser);
    return ok;
}

struct ProgressLog {
    std::mutex mutex;
    std::vector<std::pair<int, int64_t>> calls;
    static void OnProgress(int, int position, int64_t time, void* user)
    {
        auto* log = static_cast<ProgressLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->calls.emplace_back(position, time);
    }
    int Count(const std::function<bool(int, int64_t)>& pred)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [position, time] : calls)
            n += pred(position, time) ? 1 : 0;
        return n;
    }
};

int64_t DayStart(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(0, 0)).toSecsSinceEpoch();
}

QByteArray Sha1Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

class DevicePlayback : public LiveSimulatorTest
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_receiver = std::make_unique<CRecordingReceiver>();
        CRecordingReceiver::s_instance = m_receiver.get();
        CComponentRegistry::SetReceiver(AppReceiverKind::Playback, &CRecordingReceiver::Instance);
        StartLibrary(nullptr);
        ASSERT_TRUE(m_downloads.isValid());
        ASSERT_EQ(Pelk_Client_SetDownloadPath(m_downloads.path().toUtf8().constData()), 1);
    }
    void TearDown() override
    {
        LiveSimulatorTest::TearDown();
        CPlaybackJob::SetClock({});
        CComponentRegistry::SetReceiver(AppReceiverKind::Playback, []() -> IAppReceiver* { return PlaybackHandle(); });
        CRecordingReceiver::s_instance = nullptr;
    }

    // The records a search of the channel in [begin, end] finds (query ids differ per call).
    std::vector<Pelk_RecordInfo> Search(int channel, int64_t begin, int64_t end, int expected)
    {
        const int device = m_device;
        auto found = [device](const Event& e) { return e.type == 1 && e.kind == 12 && e.a == device && e.c == 0; };
        const int before = m_log.Count(found);
        EXPECT_EQ(Pelk_Client_QueryDeviceRecord(m_device, channel, static_cast<int>(begin), static_cast<int>(end), 0,
                                                ++m_queryId),
                  0);
        EXPECT_TRUE(m_log.WaitFor(found, before + expected));
        std::vector<Pelk_RecordInfo> records;
        std::lock_guard<std::mutex> lock(m_log.mutex);
        int index = 0;
        for (const Event& e : m_log.events) {
            if (found(e) && index++ >= before)
                records.push_back(e.record);
        }
        return records;
    }

    // The simulator's transfer states, e.g. "play:paused=0:fast=1:slow=0:frame=1/25".
    QString Transfers() { return m_sim.Control(QStringLiteral("transfers")); }
    bool WaitTransfer(const QString& pattern)
    {
        const QRegularExpression re(pattern);
        return waitUntil([&] { return re.match(Transfers()).hasMatch(); }, 30000);
    }
    QStringList DownloadedFiles() const
    {
        return QDir(m_downloads.path()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    // A download request of the first ten minutes of 14 March on `channel`, into `name`.
    // A download by file (channel 0) and one by time (channel 1, "span.h264") from a stalled
    // device, each with a part on the disk.
    void StartStalledDownloads()
    {
        const auto records = Search(0, DayStart(14), DayStart(14) + 299, 1);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(m_sim.Control(QStringLiteral("stall")), QStringLiteral("ok"));
        const int device = m_device;
        ASSERT_EQ(Pelk_Client_StartDownloadRecordFile(&records[0], nullptr, nullptr), 1);
        const Pelk_DownloadByTimeInfo span = SpanOf14th(1, "span.h264");
        ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
        ASSERT_TRUE(
            m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 10 && e.a == device && e.d < 1000; }));
        ASSERT_TRUE(
            m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 11 && e.a == device && e.d < 1000; }));
        ASSERT_TRUE(waitUntil([&] {
            const QStringList files = DownloadedFiles();
            return files.size() == 2 && std::all_of(files.begin(), files.end(), [&](const QString& name) {
                       return QFileInfo(m_downloads.filePath(name)).size() > 0;
                   });
        })) << DownloadedFiles().join(QLatin1Char(' ')).toStdString();
    }

    Pelk_DownloadByTimeInfo SpanOf14th(int channel, const char* name) const
    {
        Pelk_DownloadByTimeInfo span;
        span.deviceId = m_device;
        span.channel = channel;
        span.beginTime = DayStart(14);
        span.endTime = DayStart(14) + 599;
        std::strcpy(span.fileName, name);
        return span;
    }

    std::unique_ptr<CRecordingReceiver> m_receiver;
    QTemporaryDir m_downloads;
    int m_queryId = 0;
};

} // namespace

TEST_F(DevicePlayback, RecordSearchReportsEveryFileOfADayAndTheEndOfAnEmptySpan)
{
    const auto records = Search(1, DayStart(14), DayStart(15) - 1, 200);
    ASSERT_EQ(records.size(), 200u);
    static const int kTypes[] = {3, 2, 1, 4}; // the simulator's tags R, M, A, H in turn
    for (int i = 0; i < 200; ++i) {
        const Pelk_RecordInfo& r = records[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.deviceId, m_device);
        EXPECT_EQ(r.channel, 1);
        EXPECT_EQ(r.source, 1);
        EXPECT_EQ(r.wndNo, 0);
        EXPECT_EQ(r.recordType, kTypes[i % 4]);
        EXPECT_GT(r.fileSize, 0);
        EXPECT_EQ(r.beginTime, DayStart(14) + i * 300);
        EXPECT_EQ(r.endTime, r.beginTime + 240);
        const QString name = QDateTime::fromSecsSinceEpoch(r.beginTime).toString(QStringLiteral("yyyyMMdd_hhmmss"))
            + QStringLiteral("_ch02[%1].h264").arg(QLatin1Char("RMAH"[i % 4]));
        EXPECT_EQ(QString::fromLatin1(r.fileName), name);
    }
    // The device counts bytes, the record KB (a part of a KB counts whole): a file of a few
    // thousand bytes must not look a thousand times larger in the list.
    for (int i = 0; i < 4; ++i) {
        const Pelk_RecordInfo& r = records[static_cast<std::size_t>(i)];
        const QStringList sum =
            m_sim.Control(QStringLiteral("checksum 1 %1").arg(QString::fromLatin1(r.fileName))).split(QLatin1Char(' '));
        ASSERT_EQ(sum.size(), 3);
        const qint64 bytes = sum[1].toLongLong();
        ASSERT_GT(bytes, 0);
        EXPECT_EQ(r.fileSize, (bytes + 1023) / 1024) << bytes << " bytes";
    }
    EXPECT_GE(CPlaybackSessionStore::GetInstance()->SearchResultCount(), 1u);

    // A day without files: one end form; the new query id freed the stored answers.
    const int device = m_device;
    ASSERT_EQ(Pelk_Client_QueryDeviceRecord(m_device, 2, DayStart(16), DayStart(17) - 1, 0, ++m_queryId), 0);
    ASSERT_TRUE(m_log.WaitFor(Is(1, 12, device, 2, -1)));
    EXPECT_EQ(CPlaybackSessionStore::GetInstance()->SearchResultCount(), 0u);

    // A device that is not logged in: refused before the device is asked, nothing reported.
    const int offline =
        Pelk_Client_AddDeviceByIP("127.0.0.2", CDeviceSimulator::FreePort(), "admin", "admin", 0, "Offline", 0);
    ASSERT_GT(offline, 0);
    ASSERT_EQ(Pelk_Client_QueryDeviceRecord(offline, 0, DayStart(14), DayStart(15) - 1, 0, ++m_queryId), 0);
    ASSERT_TRUE(waitUntil([&] {
        return m_receiver->Count([](const auto& s) { return s.code == REQ_RECORD_SEARCH && s.result == -1; }) == 1;
    }));
    EXPECT_EQ(m_log.Count([offline](const Event& e) { return e.type == 1 && e.kind == 12 && e.a == offline; }), 0);
}

TEST_F(DevicePlayback, PlaybackByFileAnswersTheControlsAndGoesOnToTheNextFile)
{
    auto records = Search(0, DayStart(14), DayStart(14) + 599, 2);
    ASSERT_EQ(records.size(), 2u);
    QWidget window;
    window.resize(352, 288);
    window.show();
    Pelk_Client_CreatePlayWindow(256, static_cast<uintptr_t>(window.winId()), 1);
    QWidget other;
    other.resize(352, 288);
    other.show();
    Pelk_Client_CreatePlayWindow(257, static_cast<uintptr_t>(other.winId()), 1);

    ASSERT_EQ(m_sim.Control(QStringLiteral("stall")), QStringLiteral("ok"));
    ProgressLog played;
    ASSERT_EQ(Pelk_Client_PlaybackByFile(256, records.data(), 2, 0, &ProgressLog::OnProgress, &played), 1);
    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 15 && e.a == device; }));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 8, device, 0, 256)));
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=0:fast=1:slow=0")));
    // The caller hears where the picture shown stands: the first picture is the file's start.
    ASSERT_TRUE(waitUntil([&] {
        return played.Count([&](int position, int64_t time) { return position == 0 && time == records[0].beginTime; })
            > 0;
    }));

    // Speed steps: slower, back to normal, faster.
    ASSERT_EQ(Pelk_Client_SlowPlayback(256), 1);
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=0:fast=1:slow=1")));
    ASSERT_EQ(Pelk_Client_FastPlayback(256), 1);
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=0:fast=1:slow=0")));
    ASSERT_EQ(Pelk_Client_FastPlayback(256), 1);
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=0:fast=2:slow=0")));
    // Pause and resume.
    Pelk_Client_PasuePlayback(256);
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=1")));
    Pelk_Client_PasuePlayback(256);
    ASSERT_TRUE(WaitTransfer(QStringLiteral("play:paused=0")));
    // Seek to the middle of the file (by its bytes: the key frame at its start is the largest).
    Pelk_Client_SeekPlayback(256, 500);
    ASSERT_TRUE(waitUntil([&] {
        const auto m = QRegularExpression(QStringLiteral("frame=(\\d+)/(\\d+)")).match(Transfers());
        const int frame = m.captured(1).toInt();
        const int total = m.captured(2).toInt();
        return total > 0 && frame > 1 && frame < total - 1;
    }));

    // A second playback of the same channel is refused as busy.
    ASSERT_EQ(Pelk_Client_PlaybackByFile(257, records.data(), 1, 0, nullptr, nullptr), 1);
    ASSERT_TRUE(waitUntil([&] {
        return m_receiver->Count([](const auto& s) { return s.code == REQ_START_JOB && s.result == 2; }) == 1;
    }));

    // The first file runs out; its progress reaches 1000 and the list goes on to the second.
    ASSERT_EQ(m_sim.Control(QStringLiteral("stall 0")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return m_receiver->Count([](const auto& s) {
                return s.code == NOTE_PLAYBACK_PROGRESS && s.type == 3 && s.kind == JOB_PLAY_FILE && s.value == 1000;
            }) >= 1;
        },
        40000));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 9, device, 0, 256)));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 8, device, 0, 256), 2));
    const auto progress = m_receiver->All();
    int last = -1;
    for (const auto& s : progress) {
        if (s.code == NOTE_PLAYBACK_PROGRESS && s.type == 3 && s.value != 1000) {
            EXPECT_GE(s.value, 0);
            EXPECT_LT(s.value, 1000);
            last = s.value;
        }
    }
    EXPECT_GT(last, 0);

    // Stopping ends the device playback and lets go of the window.
    Pelk_Client_StopPlayback(256);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 9, device, 0, 256), 2));
    ASSERT_TRUE(waitUntil([&] { return Transfers() == QStringLiteral("ok 0"); }));
}

TEST_F(DevicePlayback, DownloadsLandInTheFolderWholeAndNeverLeaveIt)
{
    const auto records = Search(0, DayStart(14), DayStart(14) + 299, 1);
    ASSERT_EQ(records.size(), 1u);
    const Pelk_RecordInfo& record = records[0];
    // Every download of this test starts at the same second: their names clash.
    g_now = QDateTime(QDate(2024, 11, 1), QTime(1, 1, 1)).toSecsSinceEpoch();
    CPlaybackJob::SetClock([] { return g_now.load(); });

    const int device = m_device;
    auto doneEvents = [&](int n) {
        return m_log.WaitFor(
            [=](const Event& e) { return e.type == 3 && e.kind == 10 && e.a == device && e.d == 1000; }, n);
    };
    ASSERT_EQ(Pelk_Client_StartDownloadRecordFile(&record, nullptr, nullptr), 1);
    ASSERT_TRUE(doneEvents(1));
    const QString first = QStringLiteral("Sim_1_20241101010101.h264");
    ASSERT_TRUE(waitUntil([&] { return DownloadedFiles().contains(first); }));
    const QStringList expected =
        m_sim.Control(QStringLiteral("checksum 0 %1").arg(QString::fromLatin1(record.fileName)))
            .split(QLatin1Char(' '));
    ASSERT_EQ(expected.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return Sha1Of(m_downloads.filePath(first)) == expected[2].toLatin1(); }));
    // The request handle stops a finished download: the stop is reported with -2.
    ASSERT_TRUE(m_log.WaitFor(Is(3, 12, device, 0, -2)));

    // The same name again gets a suffix; the first file stays as it was.
    ASSERT_EQ(Pelk_Client_StartDownloadRecordFile(&record, nullptr, nullptr), 1);
    ASSERT_TRUE(doneEvents(2));
    ASSERT_TRUE(waitUntil([&] {
        return Sha1Of(m_downloads.filePath(QStringLiteral("Sim_1_20241101010101_1.h264"))) == expected[2].toLatin1();
    }));
    EXPECT_EQ(Sha1Of(m_downloads.filePath(first)), expected[2].toLatin1());

    // A device whose name climbs out of the folder still downloads into it.
    Pelk_DeviceInfo info;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(m_device, &info), 1);
    std::strcpy(info.Name, "../x");
    ASSERT_EQ(Pelk_Client_EditDevice(m_device, &info), 1);
    ASSERT_EQ(Pelk_Client_StartDownloadRecordFile(&record, nullptr, nullptr), 1);
    ASSERT_TRUE(doneEvents(3));
    ASSERT_TRUE(waitUntil([&] { return DownloadedFiles().contains(QStringLiteral("__x_1_20241101010101.h264")); }));
    EXPECT_FALSE(
        QFileInfo::exists(QFileInfo(m_downloads.path()).dir().filePath(QStringLiteral("x_1_20241101010101.h264"))));

    // A download by time writes the file the request names, in the folder. The finished file
    // download is stopped after its last progress report; until then the channel refuses a
    // download by time, so the stop is waited for.
    ASSERT_TRUE(m_log.WaitFor(Is(3, 12, device, 0, -2), 3));
    const Pelk_DownloadByTimeInfo span = SpanOf14th(0, "../span.h264");
    ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(
        m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 11 && e.a == device && e.d == 1000; }));
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo(m_downloads.filePath(QStringLiteral("__span.h264"))).size() > int64_t(record.fileSize) * 1024;
    }));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_downloads.path()).dir().filePath(QStringLiteral("span.h264"))));
}

TEST_F(DevicePlayback, ADownloadByTimeThatCannotStartIsRefusedOrReportedAsEnded)
{
    const int device = m_device;
    Pelk_DownloadByTimeInfo span;
    span.deviceId = m_device;
    span.channel = 0;
    std::strcpy(span.fileName, "span.h264");

    // A reversed or empty span is refused by the call itself: nothing is started, nothing reported.
    const std::pair<int64_t, int64_t> refused[] = {{DayStart(14) + 599, DayStart(14)}, {DayStart(14), DayStart(14)}};
    for (const auto& [begin, end] : refused) {
        span.beginTime = begin;
        span.endTime = end;
        EXPECT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), PELK_ERR_INVALID_PARAM) << begin << ' ' << end;
    }

    // A span the device refuses (a day without files) ends with its stop report, so the caller
    // is free to start another; no empty file stays behind.
    span.beginTime = DayStart(16);
    span.endTime = DayStart(16) + 599;
    ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(
        m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 13 && e.a == device && e.c == -2; }));
    EXPECT_EQ(m_log.Count([=](const Event& e) { return e.type == 3 && e.kind == 13 && e.a == device; }), 1);
    EXPECT_TRUE(DownloadedFiles().isEmpty()) << DownloadedFiles().join(QLatin1Char(' ')).toStdString();

    // The channel is free again: a span with files downloads.
    span.beginTime = DayStart(14);
    ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(
        m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 11 && e.a == device && e.d == 1000; }));
}

// The download folder of the settings is unusable (a file stands where a folder of its path
// should be, as when a removed drive's mount point is taken by something else): both kinds of
// download end at once, name the folder and say the file could not be made, not that the
// device refused; the device is not asked, and with a usable folder the channel downloads.
TEST_F(DevicePlayback, ADownloadFolderThatGivesNoFileIsNamedInTheEndReport)
{
    const auto records = Search(0, DayStart(14), DayStart(14) + 299, 1);
    ASSERT_EQ(records.size(), 1u);
    QFile blocker(m_downloads.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray folder = QFile::encodeName(m_downloads.filePath(QStringLiteral("not-a-folder/downloads")));
    ASSERT_EQ(Pelk_Client_SetDownloadPath(folder.constData()), 1);

    const int device = m_device;
    const Pelk_DownloadByTimeInfo span = SpanOf14th(0, "span.h264");
    const struct {
        const char* what;
        int kind;
        std::function<int()> start;
    } cases[] = {
        {"by file", 12, [&] { return Pelk_Client_StartDownloadRecordFile(&records[0], nullptr, nullptr); }},
        {"by time", 13, [&] { return Pelk_Client_DownloadByTime(&span, nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int kind = c.kind;
        ASSERT_EQ(c.start(), 1);
        ASSERT_TRUE(
            m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == kind && e.a == device && e.c == -2; }));
        EXPECT_EQ(m_log.Count([&](const Event& e) {
            return e.type == 3 && e.kind == kind && e.c == -2 && e.d == DOWNLOAD_NO_FILE
                && e.path == folder.toStdString();
        }),
                  1);
        EXPECT_EQ(Transfers(), QStringLiteral("ok 0"));
    }
    EXPECT_EQ(DownloadedFiles(), QStringList{QStringLiteral("not-a-folder")});

    ASSERT_EQ(Pelk_Client_SetDownloadPath(m_downloads.path().toUtf8().constData()), 1);
    ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
    ASSERT_TRUE(
        m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 11 && e.a == device && e.d == 1000; }));
    EXPECT_TRUE(DownloadedFiles().contains(QStringLiteral("span.h264")));
}

TEST_F(DevicePlayback, AStalledDownloadIsReportedOnceAndStopped)
{
    const auto records = Search(0, DayStart(14), DayStart(14) + 299, 1);
    ASSERT_EQ(records.size(), 1u);
    g_now = DayStart(20);
    CPlaybackJob::SetClock([] { return g_now.load(); });
    ASSERT_EQ(m_sim.Control(QStringLiteral("stall")), QStringLiteral("ok"));
    ASSERT_EQ(Pelk_Client_StartDownloadRecordFile(&records[0], nullptr, nullptr), 1);
    const int device = m_device;
    ASSERT_TRUE(
        m_log.WaitFor([=](const Event& e) { return e.type == 3 && e.kind == 10 && e.a == device && e.d < 1000; }));

    // Thirty silent seconds on the job's clock: one stall report, the download stopped.
    g_now += CPlaybackJob::kSilenceSeconds;
    ASSERT_TRUE(m_log.WaitFor(Is(3, 12, device, 0, -2)));
    EXPECT_EQ(m_log.Count([&](const Event& e) { return e.type == 3 && e.kind == 12 && e.text == records[0].fileName; }),
              1);
    ASSERT_TRUE(waitUntil([&] { return Transfers() == QStringLiteral("ok 0"); }));
    g_now += 5 * CPlaybackJob::kSilenceSeconds;
    // Nothing more comes for it, however long it stays silent.
    QThread::msleep(2 * CPlaybackJob::kMonitorPeriodMs);
    EXPECT_EQ(m_log.Count([=](const Event& e) { return e.type == 3 && e.kind == 12 && e.a == device; }), 1);
    // The part that came stays.
    ASSERT_EQ(DownloadedFiles().size(), 1);
    EXPECT_GT(QFileInfo(m_downloads.filePath(DownloadedFiles().front())).size(), 0);
}

// The device drops off the network while a download by file and one by time run: each ends
// once with its stop event, and what arrived of each stays, named as the part it is.
TEST_F(DevicePlayback, DownloadsCutOffByTheDeviceEndWithTheirStopEventAndKeepTheirParts)
{
    ASSERT_NO_FATAL_FAILURE(StartStalledDownloads());
    const int device = m_device;

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 12, device, 0, -2)));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 13, device, 1, -2)));
    QThread::msleep(2 * CPlaybackJob::kMonitorPeriodMs);
    for (const int kind : {12, 13}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(m_log.Count([=](const Event& e) { return e.type == 3 && e.kind == kind && e.a == device; }), 1);
        // The report says the download broke off.
        EXPECT_EQ(m_log.Count([=](const Event& e) { return e.type == 3 && e.kind == kind && e.d == DOWNLOAD_CUT; }), 1);
    }
    const QStringList files = DownloadedFiles();
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : files) {
        EXPECT_TRUE(name.contains(QStringLiteral(".partial."))) << name.toStdString();
        EXPECT_GT(QFileInfo(m_downloads.filePath(name)).size(), 0) << name.toStdString();
    }
    EXPECT_TRUE(files.contains(QStringLiteral("span.partial.h264"))) << files.join(QLatin1Char(' ')).toStdString();
}

// The program ends while a download by file and one by time run (the operator quits, or logs
// off, with the list still downloading): what arrived stays under a name that says it is a part,
// never under the name of a whole recording.
TEST_F(DevicePlayback, DownloadsCutShortByTheLibrarysEndAreKeptAsParts)
{
    ASSERT_NO_FATAL_FAILURE(StartStalledDownloads());

    Pelk_Client_UnInit();
    ReleaseLibrary();
    m_started = false;
    const QStringList files = DownloadedFiles();
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : files)
        EXPECT_TRUE(name.contains(QStringLiteral(".partial."))) << name.toStdString();
}

// The simulated recorder also answers as a dhnetsdk device, whose connection has no download
// by time: a start it cannot make.
class DhNetPlayback : public DevicePlayback
{
protected:
    void SetUp() override
    {
        m_simOptions.portOptions << QStringLiteral("--dhnet-port");
        DevicePlayback::SetUp();
    }
};

TEST_F(DhNetPlayback, ADownloadByTimeTheVendorCannotMakeEndsAtOnceAndTheChannelStaysFree)
{
    const int dh = Pelk_Client_AddDeviceByIP("127.0.1", m_sim.OptionPort(QStringLiteral("--dhnet-port")), "admin",
                                             "admin", 3, "DhNet", 0);
    ASSERT_GT(dh, 0);
    ASSERT_TRUE(m_log.WaitFor([dh](const Event& e) { return e.type == 1 && e.kind == 3 && e.a == dh && e.c > 0; }));
    Pelk_DownloadByTimeInfo span;
    span.deviceId = dh;
    span.channel = 0;
    span.beginTime = DayStart(14);
    span.endTime = DayStart(14) + 599;
    std::strcpy(span.fileName, "span.h264");
    auto ended = [dh](const Event& e) { return e.type == 3 && e.kind == 13 && e.a == dh; };
    // The second try is refused for the same reason, not as a download still running.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), 1);
        ASSERT_TRUE(m_log.WaitFor(ended, attempt));
    }
    EXPECT_EQ(m_log.Count([&](const Event& e) { return ended(e) && e.c == -2 && e.d == DOWNLOAD_REFUSED; }), 2);
    EXPECT_TRUE(DownloadedFiles().isEmpty()) << DownloadedFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DevicePlayback, LocalRecordingsPlayWithSeekAndFrameStepsAndGoOnToTheNextFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime firstStart(QDate(2024, 5, 17), QTime(13, 45, 30));
    const QDateTime secondStart = firstStart.addSecs(60);
    const std::string first = dir.filePath(QStringLiteral("a.avi")).toStdString();
    const std::string second = dir.filePath(QStringLiteral("b.avi")).toStdString();
    ASSERT_TRUE(WriteAvi(first, firstStart, 4, true));
    ASSERT_TRUE(WriteAvi(second, secondStart, 1));
    Pelk_RecordInfo files[2];
    const std::pair<const std::string*, QDateTime> made[2] = {{&first, firstStart}, {&second, secondStart}};
    for (int i = 0; i < 2; ++i) {
        files[i].deviceId = m_device;
        files[i].source = 0;
        files[i].recordType = 4;
        ASSERT_LT(made[i].first->size(), sizeof files[i].fileName);
        std::strcpy(files[i].fileName, made[i].first->c_str());
        files[i].beginTime = made[i].second.toSecsSinceEpoch();
        files[i].endTime = files[i].beginTime + (i == 0 ? 4 : 1);
    }

    QWidget window;
    window.resize(352, 288);
    window.show();
    Pelk_Client_CreatePlayWindow(256, static_cast<uintptr_t>(window.winId()), 1);
    ProgressLog progress;
    ASSERT_EQ(Pelk_Client_PlaybackByFile(256, files, 2, 0, &ProgressLog::OnProgress, &progress), 1);
    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor(Is(3, 15, device, 0, 0)));
    CDecodeChannel* channel = ProcessDecodePool()->GetChannel(256);
    ASSERT_NE(channel, nullptr);

    // Paused in the middle, then stepped frame by frame.
    Pelk_Client_PasuePlayback(256);
    EXPECT_EQ(Pelk_Client_GetPlaybackStatus(256), 2);
    Pelk_Client_SeekPlayback(256, 500);
    Pelk_Client_PlaybackNextFrame(256);
    const float middle = channel->GetPlayPos();
    EXPECT_GE(middle, 0.25f);
    EXPECT_LE(middle, 0.55f);
    const int64_t middleTime = channel->GetPlayedTime(0, 0, nullptr);
    EXPECT_GE(middleTime, firstStart.toSecsSinceEpoch() + 1);
    EXPECT_LE(middleTime, firstStart.toSecsSinceEpoch() + 3);
    Pelk_Client_PlaybackNextFrame(256);
    Pelk_Client_PlaybackNextFrame(256);
    const float stepped = channel->GetPlayPos();
    EXPECT_NEAR(stepped - middle, 2.0f / 100, 0.001f);
    Pelk_Client_PlaybackPreFrame(256);
    EXPECT_NEAR(stepped - channel->GetPlayPos(), 1.0f / 100, 0.001f);
    // The position is reported while it stands.
    ASSERT_TRUE(waitUntil([&] {
        return progress.Count([&](int position, int64_t time) { return position >= 250 && time >= middleTime; }) > 0;
    }));

    // The sound turned on while the play stands is heard once it goes on; the first file runs
    // out and the second follows (each file's close and open are told); the list ends after it.
    qputenv("RENDAX_AUDIO_OUTPUT", "none");
    const auto outputBack = qScopeGuard([] { qunsetenv("RENDAX_AUDIO_OUTPUT"); });
    Pelk_Client_OpenSound(256);
    Pelk_Client_PasuePlayback(256);
    EXPECT_TRUE(waitUntil([&] {
        RendaxPortStats stats{};
        Rendax_GetPortStats(channel->GetPort(), &stats);
        return stats.audioPlayed > 0;
    }));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 15, device, 0, 0), 2));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 15, device, 0, 1), 2));
    EXPECT_GE(progress.Count([](int position, int64_t) { return position == -1; }), 1);
    EXPECT_EQ(Pelk_Client_GetPlaybackStatus(256), 0);
}

// A listed recording removed or cut since the search does not start: the result says why and the
// window stays idle, ready for the next file.
TEST_F(DevicePlayback, ALocalRecordingRemovedOrCutAfterItsSearchDoesNotStartAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    QWidget window;
    window.resize(352, 288);
    window.show();
    Pelk_Client_CreatePlayWindow(256, static_cast<uintptr_t>(window.winId()), 1);
    const auto record = [&](const std::string& path) {
        Pelk_RecordInfo file;
        file.deviceId = m_device;
        file.source = 0;
        file.recordType = 4;
        CopyTextBounded(path, file.fileName);
        file.beginTime = start.toSecsSinceEpoch();
        file.endTime = file.beginTime + 2;
        return file;
    };
    struct Case {
        const char* name;
        std::function<bool(const QString&)> damage;
        int result;
    } cases[] = {{"removed", [](const QString& path) { return QFile::remove(path); }, PELK_ERR_FILE_MISSING},
                 {"cut", [](const QString& path) { return QFile::resize(path, 3000); }, PELK_ERR_FILE_UNREADABLE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".avi")).toStdString();
        ASSERT_TRUE(WriteAvi(path, start, 2));
        ASSERT_TRUE(c.damage(QString::fromStdString(path)));
        const Pelk_RecordInfo file = record(path);
        EXPECT_EQ(Pelk_Client_PlaybackByFile(256, &file, 1, 0, nullptr, nullptr), c.result);
        EXPECT_EQ(Pelk_Client_GetPlaybackStatus(256), 0);
    }
    const int device = m_device;
    EXPECT_EQ(m_log.Count(Is(3, 15, device, 0, 0)), 0) << "no window told it opened";
    const std::string whole = dir.filePath(QStringLiteral("whole.avi")).toStdString();
    ASSERT_TRUE(WriteAvi(whole, start, 2));
    const Pelk_RecordInfo file = record(whole);
    EXPECT_EQ(Pelk_Client_PlaybackByFile(256, &file, 1, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(m_log.WaitFor(Is(3, 15, device, 0, 0)));
    Pelk_Client_StopPlayback(256);
}
