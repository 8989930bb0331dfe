// The storage, record, snapshot, restore-default and maintenance pages and the export reader on
// arbitrary bytes as their reply, then saved (with at most one edit) the way their Apply does:
// no access outside the block (the sanitizers watch), at most 16 disks of 4 partitions listed,
// every byte the page has no reason to write goes back as it came, and an export writes exactly
// the data its length names into one file of the chosen folder, or nothing.
//
// Input: byte 0 picks the page (and whether the rest is laid over the block once, zero-padded,
// or repeated to fill it: short inputs then reach counts and fields deep in large blocks), byte
// 1 picks the edit, the rest is the reply. The window hands a page only replies of its id's
// size, so the bytes are fitted to that size here.
#include "deviceconfig/framework/CBlockFields.h"
#include "PageFuzzHost.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/COtherToolFunctionConfig.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CResumeDefaultConfig.h"
#include "deviceconfig/maintenance/CSnapConfig.h"
#include "deviceconfig/maintenance/CWeekSchedule.h"
#include "widgets/DesktopSeams.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTimer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

enum PageKind { Disks, Record, Snapshot, ResumeDefault, Maintenance, Export, KindCount };

struct Pages {
    CDiskConfig disks;
    CRecordConfig record;
    CSnapConfig snapshot;
    CResumeDefaultConfig resumeDefault;
    COtherToolFunctionConfig maintenance;
    QTemporaryDir exportDir;
};

Pages* g_pages = nullptr;
constexpr int kChannel = 0;

using Range = std::pair<int, int>; // first byte, width

// Aborts when `sent` differs from `reply` outside `own`, or in size.
void expectKept(const QByteArray& reply, const QByteArray& sent, const std::vector<Range>& own)
{
    if (sent.size() != reply.size())
        std::abort();
    std::vector<bool> mine(static_cast<size_t>(reply.size()), false);
    for (const Range& r : own)
        for (int i = r.first; i < r.first + r.second; ++i)
            mine[static_cast<size_t>(i)] = true;
    for (int i = 0; i < reply.size(); ++i)
        if (!mine[static_cast<size_t>(i)] && sent[i] != reply[i])
            std::abort();
}

// The page's Apply after its reply; what it sent (empty when a check refused).
template <typename Apply>
QByteArray applied(CConfigPageBase& page, Apply apply)
{
    QByteArray sent;
    const QMetaObject::Connection spy =
        QObject::connect(&page, &CConfigPageBase::saveConfig,
                         [&sent](int, char* block, int length) { sent = QByteArray(block, length); });
    apply();
    QObject::disconnect(spy);
    return sent;
}

void fuzzDisks(const QByteArray& reply, int edit)
{
    CDiskConfig& page = g_pages->disks;
    QByteArray copy = reply;
    page.onUpdateConfig(cfg::IdStorage, kFuzzDevice, kChannel, copy.data());
    QStandardItemModel* model = page.model();
    // The summary row and at most 16 disks of 4 partitions, whatever the counts say.
    if (model->rowCount() < 1 || model->rowCount() > 1 + CDiskConfig::kMaxDisks * CDiskConfig::kMaxPartitions)
        std::abort();
    page.onClickedTableViewDisk(model->index(edit % model->rowCount(), edit % 7));
    expectKept(reply, applied(page, [&page] { page.onSaveConfig(); }), {});
}

template <typename Page>
void fuzzSchedule(Page& page, int id, int triggersAt, const QByteArray& reply, int edit)
{
    QByteArray copy = reply;
    page.onUpdateConfig(id, kFuzzDevice, kChannel, copy.data());
    CWeekSchedule* week = page.schedule();
    std::vector<Range> own;
    if (edit & 0x80) {
        // One trigger box ticked or cleared, then maybe another day shown: the row is stored into
        // its day (or every day) and checked at the save.
        const int row = edit % CWeekSchedule::kRows;
        const CWeekSchedule::Trigger triggers[] = {CWeekSchedule::General, CWeekSchedule::Detect, CWeekSchedule::Alarm};
        QCheckBox* box = week->triggerBox(row, triggers[(edit >> 3) % 3]);
        box->setChecked(!box->isChecked());
        if (edit & 0x40)
            week->week()->setCurrentIndex((edit >> 2) % (CWeekSchedule::kAllDays + 1));
        own.emplace_back(triggersAt, CWeekSchedule::kDays * CWeekSchedule::kRows * 4);
    }
    const QByteArray sent = applied(page, [&page] { page.onApply(); });
    if (!sent.isEmpty())
        expectKept(reply, sent, own);
}

void fuzzResumeDefault(const QByteArray& reply, int edit)
{
    CResumeDefaultConfig& page = g_pages->resumeDefault;
    QByteArray copy = reply;
    page.onUpdateConfig(cfg::IdResumeDefault, kFuzzDevice, kChannel, copy.data());
    if (edit & 0x80)
        page.categoryBox(static_cast<CResumeDefaultConfig::Category>(edit % CResumeDefaultConfig::CategoryCount))
            ->setChecked(true);
    // A ticked category is restored only after a Yes: the question is answered from the event
    // loop it runs, so the save goes on to what it sends.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    answer.start(0);
    const QByteArray sent = applied(page, [&page] { page.onSaveConfig(); });
    answer.stop();
    // Nothing ticked sends nothing: an empty restore would change nothing and claim a success.
    bool ticked = false;
    for (int c = 0; c < CResumeDefaultConfig::CategoryCount; ++c)
        ticked = ticked || page.categoryBox(static_cast<CResumeDefaultConfig::Category>(c))->isChecked();
    if (!ticked) {
        if (!sent.isEmpty())
            std::abort();
        return;
    }
    expectKept(reply, sent, {{CFG_OFFSET(ResumeDefault, restore), CResumeDefaultConfig::CategoryCount}});
    // Only a ticked category is asked for.
    for (int c = 0; c < CResumeDefaultConfig::CategoryCount; ++c)
        if (sent[CFG_OFFSET(ResumeDefault, restore) + c]
            != static_cast<char>(page.categoryBox(static_cast<CResumeDefaultConfig::Category>(c))->isChecked()))
            std::abort();
}

void fuzzMaintenance(const QByteArray& reply, int edit)
{
    COtherToolFunctionConfig& page = g_pages->maintenance;
    QByteArray copy = reply;
    page.onUpdateConfig(cfg::IdMaintenance, kFuzzDevice, kChannel, copy.data());
    std::vector<Range> own;
    if (edit & 0x80) {
        auto* day = page.findChild<QComboBox*>(QStringLiteral("comboBoxAutoReboot"));
        auto* hour = page.findChild<QComboBox*>(QStringLiteral("comboBoxAtTime"));
        day->setCurrentIndex(edit % day->count());
        hour->setCurrentIndex(edit % hour->count());
        own = {{CFG_OFFSET(Maintenance, maintain.rebootDay), 4}, {CFG_OFFSET(Maintenance, maintain.rebootHour), 4}};
    }
    expectKept(reply, applied(page, [&page] { page.onSaveConfig(); }), own);

    // The online upgrade hands on the record the reply carried, byte for byte.
    QByteArray record;
    const QMetaObject::Connection spy =
        QObject::connect(&page, &COtherToolFunctionConfig::startUpgrade,
                         [&record](char* data, int length, int) { record = QByteArray(data, length); });
    page.onBtnOnlineUpgradeUpgrade();
    QObject::disconnect(spy);
    if (record
        != reply.mid(CFG_OFFSET(Maintenance, upgrade.onlineVersion), static_cast<int>(sizeof(cfg::OnlineVersion))))
        std::abort();
}

void fuzzExport(const QByteArray& reply, int edit)
{
    COtherToolFunctionConfig& page = g_pages->maintenance;
    const QDir dir(g_pages->exportDir.path());
    page.onBtnExportConfig(); // the folder comes from the seam set below
    if (!page.transferInFlight())
        std::abort();
    QByteArray copy = reply;
    // Results of 0 and below are the library's failures.
    const int result = (edit & 0x80) ? 1 : -(edit & 0x7f);
    page.onUpdateExportDeviceConfig(kFuzzDevice, kChannel, cfg::IdImportExport, copy.data(), result);
    if (page.transferInFlight())
        std::abort();
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    const int length = CBlockFields(copy).int32(CFG_OFFSET(ImportExport, length));
    const bool written = result > 0 && length >= 1 && length <= 65536;
    if (!folders.isEmpty() || files.size() != (written ? 1 : 0))
        std::abort();
    if (written) {
        QFile file(dir.filePath(files.first()));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != reply.mid(CFG_OFFSET(ImportExport, data), length))
            std::abort();
        file.close();
        file.remove();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startPageFuzzHost("deviceconfig_maintenance_readers_fuzz");
    g_pages = new Pages;
    for (CConfigPageBase* page : std::initializer_list<CConfigPageBase*>{
             &g_pages->disks, &g_pages->record, &g_pages->snapshot, &g_pages->resumeDefault, &g_pages->maintenance})
        bindFuzzPage(*page, kChannel);
    if (!g_pages->exportDir.isValid())
        std::abort();
    const QString folder = g_pages->exportDir.path();
    DesktopSeams::setDirectoryHandler([folder](const QString&) { return folder; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % KindCount;
    const bool repeat = (data[0] / KindCount) % 2 != 0;
    const int edit = data[1];
    const int ids[KindCount] = {cfg::IdStorage,       cfg::IdRecord,      cfg::IdSnapshot,
                                cfg::IdResumeDefault, cfg::IdMaintenance, cfg::IdImportExport};
    QByteArray reply(cfg::blockSize(ids[kind]), '\0');
    const size_t given = size - 2;
    for (int i = 0; i < reply.size() && given > 0; ++i) {
        if (!repeat && static_cast<size_t>(i) >= given)
            break;
        reply[i] = static_cast<char>(data[2 + static_cast<size_t>(i) % given]);
    }
    switch (kind) {
    case Disks:
        fuzzDisks(reply, edit);
        break;
    case Record:
        fuzzSchedule(g_pages->record, cfg::IdRecord, CFG_OFFSET(Record, triggers), reply, edit);
        break;
    case Snapshot:
        fuzzSchedule(g_pages->snapshot, cfg::IdSnapshot, CFG_OFFSET(Snapshot, triggers), reply, edit);
        break;
    case ResumeDefault:
        fuzzResumeDefault(reply, edit);
        break;
    case Maintenance:
        fuzzMaintenance(reply, edit);
        break;
    default:
        fuzzExport(reply, edit);
        break;
    }
    return 0;
}
