/*
 * Drives the process-wide record of live windows through its calls and checks what it holds, what
 * it writes to preview.xml and what it reads back. Window numbers run through the pages, 64 to a
 * page, so window 73 is tile 9 of page 1 and 255 is the last live one. Asked windows move between
 * playing, waiting for reconnection and restored, and the tests follow them along that path. The
 * object is a singleton shared by the tests, so the fixture resets it around each one and gives
 * each its own temporary folder.
 */
#include "ground/CGlobalData.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/ILiveViewPages.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <utility>
#include <vector>

namespace {

// Stands in for the live view during a restore. Calls are kept in the order they come, so
// comparing the vector checks order and repeats as well as values.
struct RecordedPages : ILiveViewPages {
    void showLiveViewPage(int page, int windowCount) override { shown.emplace_back(page, windowCount); }
    std::vector<std::pair<int, int>> shown;
};

class GlobalData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singleton outlives a test, so whatever ran before in this process must be cleared
        // first. A fatal failure below skips the test body, while TearDown still runs.
        data->reset();
        ASSERT_TRUE(folder.isValid());
    }
    // Runs before the fixture's members are destroyed, so the data is reset while the temporary
    // folder still exists.
    void TearDown() override { data->reset(); }

    // Opening with WriteOnly truncates an older file, and the QFile destructor closes and flushes
    // it, so the text is on disk when this returns. A failed assertion leaves this helper only;
    // the calling test goes on.
    void writePreview(const QByteArray& text)
    {
        QFile file(folder.filePath("preview.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    CGlobalData* data = CGlobalData::instance();
    QTemporaryDir folder;
};

// The windows of a preview file as "window:device:channel:stream", page by page; empty when
// there is no file.
QStringList savedWindows(const QString& folder)
{
    QFile file(folder + "/preview.xml");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    tinyxml2::XMLDocument doc;
    // A file that does not parse gives a one-entry list of its own, so a comparison can tell it
    // from a missing file or one without windows.
    if (doc.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return {QStringLiteral("malformed")};
    QStringList windows;
    for (const tinyxml2::XMLElement* page = doc.RootElement()->FirstChildElement("page"); page;
         page = page->NextSiblingElement("page")) {
        for (const tinyxml2::XMLElement* m = page->FirstChildElement("Monitor"); m;
             m = m->NextSiblingElement("Monitor"))
            windows << QStringLiteral("%1:%2:%3:%4")
                           .arg(m->Attribute("WndNo"), m->Attribute("DeviceID"), m->Attribute("Channel"),
                                m->Attribute("Stream"));
    }
    return windows;
}

// Pairs come in document order, so comparing the whole vector fails on a missing, extra or
// reordered attribute too. The byte arrays copy the texts and do not depend on the document
// afterwards.
std::vector<std::pair<QByteArray, QByteArray>> attributes(const tinyxml2::XMLElement* element)
{
    std::vector<std::pair<QByteArray, QByteArray>> result;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        result.emplace_back(a->Name(), a->Value());
    return result;
}

} // namespace

TEST_F(GlobalData, AWindowPlaysOneChannelAndIsReleasedByWindowChannelOrDevice)
{
    // The arguments are window, device, channel and stream.
    data->askWindow(5, 1, 0, 0);
    data->askWindow(6, 2, 0, 0);
    data->askWindow(5, 3, 1, 1); // window 5 now plays another channel
    // Three asks leave two entries: the second ask for window 5 replaced its device 1 with device
    // 3 instead of adding an entry, and window 5 still comes before window 6.
    QList<sPlayingWnd> playing = data->getPlayingWnds();
    ASSERT_EQ(playing.size(), 2);
    EXPECT_EQ(playing.at(0).wnd, 5);
    EXPECT_EQ(playing.at(0).deviceId, 3);
    EXPECT_EQ(playing.at(0).stream, 1);
    data->releaseWindow(5);
    playing = data->getPlayingWnds();
    ASSERT_EQ(playing.size(), 1);
    EXPECT_EQ(playing.at(0).wnd, 6);

    // The entry is the page's tile.
    data->askWindow(64 + 9, 2, 0, 0);
    // 64 + 9 is tile 9 of page 1 and 128 + 1 is tile 1 of page 2. Both play device 2, but on
    // channels 0 and 1, which the release by channel below has to tell apart.
    data->askWindow(128 + 1, 2, 1, 0);
    EXPECT_EQ(data->liveLayout(1)->tile(9), (CLiveLayoutModel::Tile{2, 0, 0, CLiveLayoutModel::Idle, true}));
    // Windows 6 and 73 both play channel 0 of device 2, so one call frees both, on two pages.
    // Window 129 plays channel 1 and stays until the whole device is released.
    data->releaseChannel(2, 0);
    playing = data->getPlayingWnds();
    ASSERT_EQ(playing.size(), 1);
    EXPECT_EQ(playing.at(0).wnd, 129);
    data->releaseDevice(2);
    EXPECT_TRUE(data->getPlayingWnds().isEmpty());

    // Window numbers of no live tile are not recorded.
    for (const int wnd : {-1, -64, 256, 300})
        data->askWindow(wnd, 4, 0, 0);
    // Live tiles are 0 to 255 (4 pages of 64). 256 is the first number past them, and -64 would
    // land on tile 0 of page -1 if only the remainder were looked at.
    EXPECT_TRUE(data->getPlayingWnds().isEmpty());
    EXPECT_EQ(data->liveLayout(4), nullptr);
}

TEST_F(GlobalData, ReconnectEntriesStayUntilRemovedAndDeviceStatesKeepTheFirstRecord)
{
    // Reads as device 4, channel 2, window 17, stream 1: the first two are the key, the next two
    // are what the lookup hands back.
    data->addReconnectWnd(sPlayingWnd{4, 2, 17, 1, false, false});
    int wnd = -1;
    int stream = -1;
    EXPECT_TRUE(data->findReconnectWnd(4, 2, &wnd, &stream));
    // The repeated lookup is deliberate: finding a reconnect entry does not use it up, unlike
    // findRestoredWnd, which gives each entry out once.
    EXPECT_TRUE(data->findReconnectWnd(4, 2, &wnd, &stream));
    EXPECT_EQ(wnd, 17);
    EXPECT_EQ(stream, 1);
    data->removeReconnectWnd(4, 2);
    EXPECT_FALSE(data->findReconnectWnd(4, 2, &wnd, &stream));

    data->addDeviceState(sDeviceState{1, 8, 0});
    // A second record for device 8, with kind 2. It is dropped and not queued behind the first:
    // kind 1 is still found, and after one removal nothing is left.
    data->addDeviceState(sDeviceState{2, 8, 1});
    ASSERT_NE(data->findDeviceState(8), nullptr);
    EXPECT_EQ(data->findDeviceState(8)->kind, 1);
    data->removeDeviceState(8);
    EXPECT_EQ(data->findDeviceState(8), nullptr);
}

TEST_F(GlobalData, SavingWritesOpenPagesWithTheirWindowsInOrder)
{
    data->setPreviewPageOpen(0, true);
    data->setPreviewPageWndCount(0, 4);
    data->setPreviewPageOpen(1, true);
    data->setPreviewPageWndCount(1, 9);
    data->askWindow(2, 3, 1, 1);
    data->askWindow(130, 7, 0, 0); // page 2, not noted open: pages are noted at exit only
    data->askWindow(300, 7, 1, 0); // a playback window
    ASSERT_TRUE(data->savePreview(folder.path()));

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(folder.filePath("preview.xml").toLocal8Bit().constData()), tinyxml2::XML_SUCCESS);
    // ToDeclaration gives null for any other kind of node, so this also checks that the
    // declaration comes first in the file.
    const tinyxml2::XMLDeclaration* declaration = doc.FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->Value(), "xml version=\"1.0\" encoding=\"UTF-8\"");
    const tinyxml2::XMLElement* root = doc.FirstChildElement("preview");
    ASSERT_NE(root, nullptr);

    const tinyxml2::XMLElement* page0 = root->FirstChildElement("page");
    ASSERT_NE(page0, nullptr);
    using Attributes = std::vector<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(attributes(page0), (Attributes{{"PageNo", "0"}, {"WndCount", "4"}, {"Detach", "0"}, {"Actived", "0"}}));
    const tinyxml2::XMLElement* monitor = page0->FirstChildElement("Monitor");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(attributes(monitor),
              (Attributes{{"WndNo", "2"},
                          {"DeviceID", "3"},
                          {"Channel", "1"},
                          {"Stream", "1"},
                          {"Record", "0"},
                          {"Audio", "0"}}));
    // Page 0 holds window 2 alone: windows 130 and 300 must not turn up here.
    EXPECT_EQ(monitor->NextSiblingElement(), nullptr);

    const tinyxml2::XMLElement* page1 = page0->NextSiblingElement("page");
    ASSERT_NE(page1, nullptr);
    EXPECT_STREQ(page1->Attribute("PageNo"), "1");
    // An open page without windows is still written, so that its split of 9 can come back.
    EXPECT_EQ(page1->FirstChildElement(), nullptr);
    // A page holding a window is written all the same, with a split that shows the window.
    const tinyxml2::XMLElement* page2 = page1->NextSiblingElement("page");
    ASSERT_NE(page2, nullptr);
    // No split was set for page 2. Window 130 is its tile 130 - 128 = 2, the third one, so a split
    // of 4 is enough to show it.
    EXPECT_EQ(attributes(page2), (Attributes{{"PageNo", "2"}, {"WndCount", "4"}, {"Detach", "0"}, {"Actived", "0"}}));
    ASSERT_NE(page2->FirstChildElement("Monitor"), nullptr);
    // The file holds the number counted across all pages, not the tile's index within its page.
    EXPECT_STREQ(page2->FirstChildElement("Monitor")->Attribute("WndNo"), "130");
    // Page 3 is neither open nor holding a window, so it is left out, and playback window 300 has
    // left no page behind.
    EXPECT_EQ(page2->NextSiblingElement(), nullptr);
}

TEST_F(GlobalData, DeviceIdIsWrittenAsUnsignedAndComesBack)
{
    data->setPreviewPageOpen(0, true);
    data->setPreviewPageWndCount(0, 1);
    // Device id -1 has all 32 bits set, which read as unsigned is 4294967295. Restoring has to
    // turn that text back into -1, or the lookup below would miss.
    data->askWindow(0, -1, 0, 0);
    ASSERT_TRUE(data->savePreview(folder.path()));
    QFile file(folder.filePath("preview.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("DeviceID=\"4294967295\""));

    // The view may be null: the windows are restored without any page being shown.
    ASSERT_TRUE(data->restorePreview(folder.path(), nullptr));
    int wnd = -1;
    int stream = -1;
    EXPECT_TRUE(data->findRestoredWnd(-1, 0, &wnd, &stream));
}

TEST_F(GlobalData, SavedPreviewRestoresPagesAndWindowsEachOnce)
{
    data->setPreviewPageOpen(1, true);
    data->setPreviewPageWndCount(1, 9);
    data->setPreviewPageOpen(3, true);
    data->setPreviewPageWndCount(3, 64);
    data->askWindow(64 + 8, 12, 3, 1);
    data->askWindow(64 + 2, 12, 4, 0);
    // 255 is 3 * 64 + 63, the last tile of page 3, which its split of 64 just shows.
    data->askWindow(255, 40, 0, 0);
    ASSERT_TRUE(data->savePreview(folder.path()));

    RecordedPages pages;
    ASSERT_TRUE(data->restorePreview(folder.path(), &pages));
    EXPECT_EQ(pages.shown, (std::vector<std::pair<int, int>>{{1, 9}, {3, 64}}));
    ASSERT_EQ(data->getRestoredWnds().size(), 3);

    int wnd = -1;
    int stream = -1;
    ASSERT_TRUE(data->findRestoredWnd(12, 3, &wnd, &stream));
    EXPECT_EQ(wnd, 72);
    EXPECT_EQ(stream, 1);
    // The entry was handed out by the lookup before, so a device that reports twice cannot open
    // the same window twice.
    EXPECT_FALSE(data->findRestoredWnd(12, 3, &wnd, &stream));
    ASSERT_TRUE(data->findRestoredWnd(40, 0, &wnd, &stream));
    EXPECT_EQ(wnd, 255);
}

TEST_F(GlobalData, SavingIntoAMissingFolderFailsWithoutAFile)
{
    data->setPreviewPageOpen(0, true);
    // Saving does not create folders: with the parents missing it has to report failure.
    const QString missing = folder.filePath("no/such/user");
    EXPECT_FALSE(data->savePreview(missing));
    EXPECT_FALSE(QFile::exists(missing + "/preview.xml"));
}

TEST_F(GlobalData, SavingReplacesTheOlderFileWhole)
{
    // The old content is much longer than the new document. If the file were overwritten in place
    // without being cut, a run of x would remain after the new text.
    writePreview(QByteArray(4096, 'x'));
    data->setPreviewPageOpen(2, true);
    data->setPreviewPageWndCount(2, 16);
    ASSERT_TRUE(data->savePreview(folder.path()));
    QFile file(folder.filePath("preview.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("xxx"));
    EXPECT_TRUE(text.contains("PageNo=\"2\""));
}

// Files that are missing, broken or carry values no writer of ours produces.
TEST_F(GlobalData, RestoreSkipsWhatCannotBeRight)
{
    // The fields a restored window is compared on. Attributes absent from a case's XML are
    // expected as 0 or false.
    struct Entry {
        int wnd, device, channel, stream;
        bool record;
    };
    struct Case {
        const char* name;
        QByteArray xml; // empty: no file at all
        std::vector<std::pair<int, int>> pages;
        std::vector<Entry> entries;
    };
    const auto page = [](const QByteArray& attrs, const QByteArray& monitors = QByteArray()) {
        return "<?xml version=\"1.0\"?><preview><page " + attrs + ">" + monitors + "</page></preview>";
    };
    // Pages run from 0 to 3 and splits from 1 to 64; a page outside these is dropped with its
    // windows. A bad window is dropped alone and its page still shown. A window must lie in its
    // page's range, 64 to 127 for page 1, though not within the split: 127 is accepted with a
    // split of 4. Device ids end at 4294967295, one below the rejected value. For a repeated
    // window the first entry wins, and Record="7" counts as true because it is not 0.
    const std::vector<Case> cases = {
        // clang-format off
        {"no file", "", {}, {}},
        {"empty file", " ", {}, {}},
        {"not well-formed", "<preview><page PageNo=\"0\" WndCount=\"4\">", {}, {}},
        {"other root", "<view><page PageNo=\"0\" WndCount=\"4\"/></view>", {}, {}},
        {"good page", page("PageNo=\"1\" WndCount=\"9\""), {{1, 9}}, {}},
        {"page 4", page("PageNo=\"4\" WndCount=\"4\"", "<Monitor WndNo=\"256\" DeviceID=\"1\"/>"), {}, {}},
        {"page -1", page("PageNo=\"-1\" WndCount=\"4\""), {}, {}},
        {"page not a number", page("PageNo=\"one\" WndCount=\"4\""), {}, {}},
        {"page beyond 64 bits", page("PageNo=\"99999999999999999999\" WndCount=\"4\""), {}, {}},
        {"missing page number reads 0", page("WndCount=\"4\""), {{0, 4}}, {}},
        {"window count 0", page("PageNo=\"0\" WndCount=\"0\""), {}, {}},
        {"window count 65", page("PageNo=\"0\" WndCount=\"65\""), {}, {}},
        {"window count missing", page("PageNo=\"0\""), {}, {}},
        {"window of another page", page("PageNo=\"1\" WndCount=\"4\"", "<Monitor WndNo=\"2\" DeviceID=\"1\"/>"), {{1, 4}}, {}},
        {"last window of the page", page("PageNo=\"1\" WndCount=\"4\"", "<Monitor WndNo=\"127\" DeviceID=\"1\"/>"),
         {{1, 4}}, {{127, 1, 0, 0, false}}},
        {"stream 2", page("PageNo=\"0\" WndCount=\"4\"", "<Monitor WndNo=\"1\" DeviceID=\"1\" Stream=\"2\"/>"), {{0, 4}}, {}},
        {"stream -1", page("PageNo=\"0\" WndCount=\"4\"", "<Monitor WndNo=\"1\" DeviceID=\"1\" Stream=\"-1\"/>"), {{0, 4}}, {}},
        {"device id beyond 32 bits", page("PageNo=\"0\" WndCount=\"4\"", "<Monitor WndNo=\"1\" DeviceID=\"4294967296\"/>"),
         {{0, 4}}, {}},
        {"channel not a number", page("PageNo=\"0\" WndCount=\"4\"", "<Monitor WndNo=\"1\" DeviceID=\"1\" Channel=\"x\"/>"),
         {{0, 4}}, {}},
        {"repeated window", page("PageNo=\"0\" WndCount=\"4\"",
                                 "<Monitor WndNo=\"1\" DeviceID=\"5\" Channel=\"2\" Stream=\"1\" Record=\"7\"/>"
                                 "<Monitor WndNo=\"1\" DeviceID=\"6\"/>"),
         {{0, 4}}, {{1, 5, 2, 1, true}}},
        // clang-format on
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing: without the reset and the removal, "no file" would see
        // what the case before it left.
        data->reset();
        QFile::remove(folder.filePath("preview.xml"));
        if (!c.xml.isEmpty())
            writePreview(c.xml);
        RecordedPages pages;
        data->restorePreview(folder.path(), &pages);
        EXPECT_EQ(pages.shown, c.pages);
        const QList<sPlayingWnd> restored = data->getRestoredWnds();
        // Fatal on purpose: the loop indexes the expected entries by the restored count, so the
        // sizes must agree first.
        ASSERT_EQ(restored.size(), qsizetype(c.entries.size()));
        for (qsizetype i = 0; i < restored.size(); ++i) {
            const Entry& want = c.entries[size_t(i)];
            EXPECT_EQ(restored.at(i).wnd, want.wnd);
            EXPECT_EQ(restored.at(i).deviceId, want.device);
            EXPECT_EQ(restored.at(i).channel, want.channel);
            EXPECT_EQ(restored.at(i).stream, want.stream);
            EXPECT_EQ(restored.at(i).record, want.record);
        }
    }
}

// The kept file follows the tiles as they change, with no exit to write it: what a kill leaves
// behind is the last state. A lost tile stays (its device may come back); a stopped one goes.
// Restored windows not reopened yet stay until their window gets another camera; the next
// start reads the file as it was left.
TEST_F(GlobalData, KeptPreviewFollowsEveryChangeAndIsWhatTheNextStartReads)
{
    data->setPreviewPageWndCount(0, 9);
    // From here on changes reach the file without savePreview being called. The writing may come
    // later than the change, hence the waiting before each look at the file.
    data->keepPreviewCurrent(folder.path());
    data->askWindow(0, 5, 1, 0);
    data->askWindow(1, 5, 2, 1);
    data->askWindow(70, 6, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return savedWindows(folder.path()).size() == 3; }, 10000))
        << savedWindows(folder.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(savedWindows(folder.path()), (QStringList{"0:5:1:0", "1:5:2:1", "70:6:0:0"}));

    // Names device 5, channel 2, window 1, stream 1. Window 1 is now waiting instead of playing,
    // yet must stay in the file, while the released window 70 disappears.
    data->addReconnectWnd(sPlayingWnd{5, 2, 1, 1}); // window 1's device went
    data->releaseWindow(70);
    ASSERT_TRUE(waitUntil([&] { return savedWindows(folder.path()).size() == 2; }, 10000));
    EXPECT_EQ(savedWindows(folder.path()), (QStringList{"0:5:1:0", "1:5:2:1"}));

    // Killed here: a new run reads the file as it stands, keeping window 1 only.
    data->reset();
    RecordedPages pages;
    // The file still names windows 0 and 1. The choice takes window 1 only, and page 0 is shown
    // because it holds that window.
    ASSERT_TRUE(data->restorePreview(folder.path(), &pages, [](int wnd) { return wnd == 1; }));
    EXPECT_EQ(pages.shown, (std::vector<std::pair<int, int>>{{0, 9}}));
    ASSERT_EQ(data->getRestoredWnds().size(), 1);
    EXPECT_EQ(data->getRestoredWnds().first().wnd, 1);

    // Window 1 waits for its device and stays in the file while others change.
    data->keepPreviewCurrent(folder.path());
    // This change causes a new write. Window 0 was not chosen at the restore, so it drops out of
    // the file, while window 1 is written although nothing has reopened it.
    data->askWindow(2, 9, 0, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return savedWindows(folder.path()) == QStringList{"1:5:2:1", "2:9:0:0"};
        },
        10000))
        << savedWindows(folder.path()).join(' ').toStdString();
    // Given another camera by the operator, it is that camera's window.
    data->askWindow(1, 9, 3, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return savedWindows(folder.path()) == QStringList{"1:9:3:0", "2:9:0:0"};
        },
        10000))
        << savedWindows(folder.path()).join(' ').toStdString();
    int wnd = -1;
    int stream = -1;
    // The new camera has replaced the waiting entry. Were it still there, device 5 coming back
    // would claim window 1 from device 9.
    EXPECT_FALSE(data->findRestoredWnd(5, 2, &wnd, &stream));

    // Stopping writes what is pending; nothing is written after.
    data->releaseWindow(2);
    // An empty folder ends the keeping. The next line looks at the file without waiting, so the
    // release of window 2 must be written before this call returns.
    data->keepPreviewCurrent(QString());
    EXPECT_EQ(savedWindows(folder.path()), QStringList{"1:9:3:0"});
    data->askWindow(3, 9, 1, 0);
    // Gives a write that was still queued the chance to run, so that the unchanged file below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(savedWindows(folder.path()), QStringList{"1:9:3:0"});
}

// A window beyond its page's split played on only because it recorded: it comes back only when
// the caller keeps it hidden, and its page then holds it whatever its split.
TEST_F(GlobalData, AWindowTheSplitHidesComesBackOnlyWhenKeptHidden)
{
    writePreview(
        "<?xml version=\"1.0\"?><preview>"
        "<page PageNo=\"0\" WndCount=\"4\"><Monitor WndNo=\"1\" DeviceID=\"3\"/>"
        "<Monitor WndNo=\"9\" DeviceID=\"3\" Channel=\"2\"/><Monitor WndNo=\"12\" DeviceID=\"3\" Channel=\"5\"/></page>"
        "</preview>");
    const auto windows = [&] {
        QList<int> restored;
        for (const sPlayingWnd& entry : data->getRestoredWnds())
            restored << entry.wnd;
        return restored;
    };
    RecordedPages pages;
    // The empty third argument means no choice, so all windows qualify. The last one decides on
    // windows beyond the split: a split of 4 shows tiles 0 to 3, so 9 and 12 are hidden and only 9
    // is kept.
    ASSERT_TRUE(data->restorePreview(folder.path(), &pages, {}, [](int wnd) { return wnd == 9; }));
    EXPECT_EQ(pages.shown, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(windows(), (QList<int>{1, 9}));
    // The count reaches up to the highest tile held: tile 9 needs 10 windows, even though only two
    // are restored. A page holding none gives 0.
    EXPECT_EQ(data->windowsHeld(0), 10);
    EXPECT_EQ(data->windowsHeld(1), 0);

    // A choice of windows and of hidden ones together: both must keep it.
    ASSERT_TRUE(data->restorePreview(
        folder.path(), nullptr, [](int wnd) { return wnd != 1; }, [](int wnd) { return wnd == 12; }));
    // The second restore replaces the first one's list. Window 1 fails the choice, 9 passes it but
    // is not kept hidden, and 12 passes both, so the page now needs 13 windows.
    EXPECT_EQ(windows(), (QList<int>{12}));
    EXPECT_EQ(data->windowsHeld(0), 13);
}

// With a choice of windows only they come back, and only the pages that hold one of them.
TEST_F(GlobalData, RestoreWithAChoiceBringsBackOnlyItsWindowsAndTheirPages)
{
    writePreview(
        "<?xml version=\"1.0\"?><preview>"
        "<page PageNo=\"0\" WndCount=\"4\"><Monitor WndNo=\"0\" DeviceID=\"3\"/><Monitor WndNo=\"1\" DeviceID=\"3\" Channel=\"1\"/></page>"
        "<page PageNo=\"1\" WndCount=\"16\"><Monitor WndNo=\"64\" DeviceID=\"4\"/></page>"
        "<page PageNo=\"2\" WndCount=\"1\"/></preview>");
    RecordedPages pages;
    // Window 200 would be on page 3, which the file does not have; choosing it brings back nothing
    // and is no failure.
    ASSERT_TRUE(data->restorePreview(folder.path(), &pages, [](int wnd) { return wnd == 1 || wnd == 200; }));
    EXPECT_EQ(pages.shown, (std::vector<std::pair<int, int>>{{0, 4}}));
    ASSERT_EQ(data->getRestoredWnds().size(), 1);
    // Channel 1 tells window 1 from window 0, which has the same device but no Channel attribute.
    EXPECT_EQ(data->getRestoredWnds().first().channel, 1);

    RecordedPages all;
    ASSERT_TRUE(data->restorePreview(folder.path(), &all));
    // Without a choice the page without windows is shown as well, and the list holds windows 0, 1
    // and 64.
    EXPECT_EQ(all.shown, (std::vector<std::pair<int, int>>{{0, 4}, {1, 16}, {2, 1}}));
    EXPECT_EQ(data->getRestoredWnds().size(), 3);
}
