// The scheme store over real files in a temporary folder: what a file yields, what a save
// writes back, and that a file read only in part is kept as a backup before it is replaced.
#include "tvwall/CXmlDecoderPreProgramManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HostileFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// What a loaded scheme is compared by. Of its windows only the number is kept; their contents are
// checked in the save test.
struct Expected {
    int id;
    QString name;
    bool used;
    int windows;
};

// One file and what loading it must give: the result code, the schemes in ascending id order, and
// the id the next new scheme would get.
struct FileCase {
    const char* what;
    QByteArray xml;
    int result;
    std::vector<Expected> programs;
    int nextId;
};

// Each test has its own temporary folder, removed with the fixture, so no scheme file exists until
// a test writes one.
class PreProgramStore : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(QStringLiteral("DecoderXml.xml")); }
    void write(const QByteArray& bytes)
    {
        // WriteOnly truncates, so a shorter file leaves no tail of the one before. The file is
        // closed when the function returns, which puts all bytes on disk before a store loads
        // them.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir m_dir;
};

// Goes in front of the input files, and is also the exact first line the store writes, as the byte
// comparison in the save test requires. Being a QByteArray, it makes the + with string literals
// work.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(PreProgramStore, FilesLoadAsFarAsTheyAreWhole)
{
    // The next id is the GLOBAL index unless a scheme already has that id or a higher one: index 2
    // with scheme 7 gives 8, index -9 with scheme 5 gives 6, and no GLOBAL with schemes 1, 3 and 2
    // gives 4. A scheme with an incomplete window is dropped whole, while schemes before it stay.
    // An empty name ends the reading of schemes without an error, yet GLOBAL still counts. Any
    // nonzero `used`, even -3, means true.
    const FileCase cases[] = {
        // clang-format off
        {"empty store", kHead + "<PPRPROGRAM><GLOBAL index=\"1\"/></PPRPROGRAM>", 0, {}, 1},
        {"two schemes", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/>"
                                "<PROGRAM id=\"2\" name=\"B\" used=\"1\"><WND devID=\"5\" name=\"D\" left=\"0\" top=\"0\" right=\"99\" bottom=\"79\"/></PROGRAM>"
                                "<GLOBAL index=\"3\"/></PPRPROGRAM>",
         0, {{1, "A", false, 0}, {2, "B", true, 1}}, 3},
        {"empty name stops reading", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"\" used=\"0\"/>"
                                             "<PROGRAM id=\"3\" name=\"C\" used=\"0\"/><GLOBAL index=\"9\"/></PPRPROGRAM>",
         0, {{1, "A", false, 0}}, 9},
        {"no used: earlier kept", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\"/><PROGRAM id=\"2\" name=\"B\"/><GLOBAL index=\"3\"/></PPRPROGRAM>",
         -401, {{1, "A", true, 0}}, 3},
        {"no id", kHead + "<PPRPROGRAM><PROGRAM name=\"B\" used=\"0\"/></PPRPROGRAM>", -401, {}, 1},
        {"no name", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" used=\"0\"/></PPRPROGRAM>", -402, {}, 1},
        {"window without devID", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"><WND name=\"D\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></PROGRAM></PPRPROGRAM>",
         -402, {}, 1},
        {"window without bottom", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"><WND devID=\"1\" name=\"D\" left=\"0\" top=\"0\" right=\"1\"/></PROGRAM></PPRPROGRAM>",
         -401, {}, 1},
        {"GLOBAL without index", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><GLOBAL/></PPRPROGRAM>", -401, {{1, "A", false, 0}}, 1},
        {"no GLOBAL: next id above the largest", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"3\" name=\"C\" used=\"0\"/>"
                                                         "<PROGRAM id=\"2\" name=\"B\" used=\"0\"/></PPRPROGRAM>",
         0, {{1, "A", false, 0}, {2, "B", false, 0}, {3, "C", false, 0}}, 4},
        {"stale GLOBAL", kHead + "<PPRPROGRAM><PROGRAM id=\"7\" name=\"A\" used=\"0\"/><GLOBAL index=\"2\"/></PPRPROGRAM>", 0, {{7, "A", false, 0}}, 8},
        {"same id twice: the later wins", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"1\" name=\"B\" used=\"0\"/><GLOBAL index=\"2\"/></PPRPROGRAM>",
         0, {{1, "B", false, 0}}, 2},
        {"huge and negative numbers", kHead + "<PPRPROGRAM><PROGRAM id=\"5\" name=\"A\" used=\"-3\"><WND devID=\"99999999999\" name=\"D\" left=\"-2147483649\" top=\"-4\" right=\"7\" bottom=\"9\"/></PROGRAM><GLOBAL index=\"-9\"/></PPRPROGRAM>",
         0, {{5, "A", true, 1}}, 6},
        {"non-ASCII name", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"Wand Süd 北\" used=\"0\"/><GLOBAL index=\"2\"/></PPRPROGRAM>", 0, {{1, QStringLiteral("Wand Süd 北"), false, 0}}, 2},
        {"no root", kHead + "<OTHER/>", -201, {}, 1},
        {"malformed", kHead + "<PPRPROGRAM><PROGRAM id=\"1\"", -102, {}, 1},
        {"empty file", "", -102, {}, 1},
        // clang-format on
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.xml);
        // A fresh store for each case, so that schemes and the next id of the case before cannot
        // leak in.
        CXmlDecoderPreProgramManager store;
        EXPECT_EQ(store.loadFile(path()), c.result);
        std::vector<Expected> seen;
        // The store hands out its schemes by ascending id whatever their order in the file, so ids
        // 1, 3, 2 are compared as 1, 2, 3.
        for (const auto& [id, program] : store.preProgrammes())
            seen.push_back({id, program->name, program->used, static_cast<int>(program->windows.size())});
        // Has to stop the test, because the loop below indexes both lists by the same position.
        ASSERT_EQ(seen.size(), c.programs.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].id, c.programs[i].id);
            EXPECT_EQ(seen[i].name, c.programs[i].name);
            EXPECT_EQ(seen[i].used, c.programs[i].used);
            EXPECT_EQ(seen[i].windows, c.programs[i].windows);
        }
        EXPECT_EQ(store.nextId(), c.nextId);
    }
}

// Tells having no path (-101) from having a path that cannot be read (-102). Only the second
// leaves the store able to save.
TEST_F(PreProgramStore, MissingFileAndNoPath)
{
    CXmlDecoderPreProgramManager store;
    EXPECT_EQ(store.loadFile(QString()), -101);
    EXPECT_EQ(store.saveFile(), -101);
    // The path is remembered although the load fails, which is why the saveFile() below now
    // succeeds. The other tests rely on this to point a new store at its file.
    EXPECT_EQ(store.loadFile(path()), -102);
    EXPECT_TRUE(store.isEmpty());
    // A missing file is no damage: the first save makes no backup.
    EXPECT_EQ(store.saveFile(), 0);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));
    EXPECT_TRUE(store.takeBackupMade().isEmpty());
}

// Follows a scheme from memory to the file and back: an empty store first, compared byte for byte,
// then one scheme with four windows of which only two may reach the file.
TEST_F(PreProgramStore, SaveWritesOnlyPlacedDecodersAndReadsBack)
{
    CXmlDecoderPreProgramManager store;
    ASSERT_EQ(store.loadFile(path()), -102);
    EXPECT_EQ(store.saveFile(), 0);
    EXPECT_EQ(read(path()), kHead + "<PPRPROGRAM>\n    <GLOBAL index=\"1\"/>\n</PPRPROGRAM>\n");

    // The ampersand, the quotes and the umlaut have to be escaped or encoded in the file and come
    // back unchanged. The store owns the scheme; the pointer is only borrowed.
    PreProgram* program = store.addPreProgram(QStringLiteral("Wall & \"Ü\""));
    program->used = true;
    // Each window is handed over to the scheme, which owns it from then on.
    auto add = [&](int devID, int l, int t, int r, int b) {
        auto wnd = std::make_unique<PreProgramWnd>();
        wnd->devID = devID;
        wnd->name = QStringLiteral("dec%1").arg(devID);
        wnd->left = l, wnd->top = t, wnd->right = r, wnd->bottom = b;
        program->windows.push_back(std::move(wnd));
    };
    // Edges are inclusive, so the width is right - left + 1. A window from 5 to 5 is one pixel
    // wide and is kept, while 0, 0, -1, -1 is the empty rectangle of a window without a place.
    add(4, 0, 0, -1, -1);     // never placed
    add(-1, 0, 0, 99, 79);    // not a device
    add(7, 5, 6, 5, 6);       // one pixel
    add(8, -10, -20, 89, 59); // partly off the wall, as a hand-edited file may hold
    ASSERT_EQ(store.saveFile(), 0);

    CXmlDecoderPreProgramManager again;
    ASSERT_EQ(again.loadFile(path()), 0);
    ASSERT_EQ(again.preProgrammes().size(), 1u);
    const PreProgram& back = *again.preProgrammes().begin()->second;
    EXPECT_EQ(back.name, QStringLiteral("Wall & \"Ü\""));
    EXPECT_TRUE(back.used);
    // Devices 7 and 8 remain, in the order they were added. The size is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(back.windows.size(), 2u);
    EXPECT_EQ(back.windows[0]->devID, 7);
    EXPECT_EQ(back.windows[0]->width(), 1);
    EXPECT_EQ(back.windows[1]->left, -10);
    EXPECT_EQ(back.windows[1]->bottom, 59);
    // The scheme took id 1, so the saved GLOBAL index is 2.
    EXPECT_EQ(again.nextId(), 2);
}

TEST_F(PreProgramStore, NamesAreMadeUniqueAndIdsNeverReused)
{
    CXmlDecoderPreProgramManager store;
    ASSERT_EQ(store.loadFile(path()), -102);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << store.addPreProgram(QStringLiteral("Scheme"))->name;
    // The first scheme keeps the name as given; later ones get a space and the first free number,
    // starting from 1.
    EXPECT_EQ(names, QStringList({"Scheme", "Scheme 1", "Scheme 2"}));
    EXPECT_TRUE(store.containsPreProgram(QStringLiteral("Scheme 1")));
    // Names are compared with case, so "scheme 1" is a different name.
    EXPECT_FALSE(store.containsPreProgram(QStringLiteral("scheme 1")));
    EXPECT_EQ(store.findPreProgramByName(QStringLiteral("Scheme 2"))->id, 3);

    // A file without GLOBAL holding ids 1 to 3: a new scheme must not take one of them.
    write(kHead
          + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\" used=\"0\"/>"
            "<PROGRAM id=\"3\" name=\"C\" used=\"0\"/></PPRPROGRAM>");
    CXmlDecoderPreProgramManager loaded;
    ASSERT_EQ(loaded.loadFile(path()), 0);
    PreProgram* fresh = loaded.addPreProgram(QStringLiteral("D"));
    EXPECT_EQ(fresh->id, 4);
    // Scheme 1 is still the one from the file, so the new scheme has not replaced a loaded one.
    EXPECT_EQ(loaded.findPreProgramById(1)->name, QStringLiteral("A"));

    // An id at the very top of the range leaves no next one: the lowest free id is taken.
    write(
        kHead
        + "<PPRPROGRAM><PROGRAM id=\"2147483647\" name=\"Top\" used=\"0\"/><GLOBAL index=\"2147483647\"/></PPRPROGRAM>");
    CXmlDecoderPreProgramManager top;
    ASSERT_EQ(top.loadFile(path()), 0);
    // The id after 2147483647 would overflow an int. With only the top id in use, the search from
    // below finds 1.
    EXPECT_EQ(top.addPreProgram(QStringLiteral("E"))->id, 1);
    EXPECT_EQ(top.preProgrammes().size(), 2u);
}

// A removal saves by itself: the file appears although the test never calls saveFile(). An unknown
// id returns false and writes nothing.
TEST_F(PreProgramStore, RemovalWritesOnlyWhenSomethingWasRemoved)
{
    CXmlDecoderPreProgramManager store;
    ASSERT_EQ(store.loadFile(path()), -102);
    const int id = store.addPreProgram(QStringLiteral("A"))->id;
    EXPECT_FALSE(store.removePreProgram(id + 10));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(store.removePreProgram(id));
    EXPECT_TRUE(QFile::exists(path()));
    // The root tag PPRPROGRAM is not followed by " id", so this text could only come from a scheme
    // element.
    EXPECT_FALSE(read(path()).contains("PROGRAM id"));
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(PreProgramStore, PartlyReadFileIsBackedUpOnceBeforeTheFirstSave)
{
    // Three ways in which a file holds more than the store took from it. The last one loads
    // without an error code, as the table of files above shows for an empty name, and still needs
    // the backup, because saving would lose scheme B.
    struct Case {
        const char* what;
        QByteArray xml;
    } cases[] = {
        // clang-format off
        {"malformed", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id="},
        {"attribute missing", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\"/></PPRPROGRAM>"},
        {"stopped at an empty name", kHead + "<PPRPROGRAM><PROGRAM id=\"1\" name=\"\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\" used=\"0\"/></PPRPROGRAM>"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the backup of the case before could satisfy the checks of this one.
        QFile::remove(path() + QStringLiteral(".bak"));
        write(c.xml);
        CXmlDecoderPreProgramManager store;
        EXPECT_NE(store.loadFile(path()), 99);
        store.addPreProgram(QStringLiteral("New"));
        ASSERT_EQ(store.saveFile(), 0);
        // The backup must be the original byte for byte, damage included, because it is the only
        // copy of what the store could not read.
        EXPECT_EQ(read(path() + QStringLiteral(".bak")), c.xml);
        // Asking for the path also clears it, so the second call returns an empty string and a
        // caller reports each backup once.
        EXPECT_EQ(store.takeBackupMade(), path() + QStringLiteral(".bak"));
        EXPECT_TRUE(store.takeBackupMade().isEmpty()) << "told once";
        // The second save replaces only the file, not the backup.
        ASSERT_EQ(store.saveFile(), 0);
        // A second backup would hold the store's own output and destroy the user's original.
        EXPECT_EQ(read(path() + QStringLiteral(".bak")), c.xml);
        EXPECT_TRUE(read(path()).contains("name=\"New\""));
    }
    // A whole file is not backed up.
    QFile::remove(path() + QStringLiteral(".bak"));
    // The file at path() is now the one the last case saved, so it is complete and loads with 0.
    CXmlDecoderPreProgramManager store;
    ASSERT_EQ(store.loadFile(path()), 0);
    ASSERT_EQ(store.saveFile(), 0);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));
}

// The save does not create missing folders. The scheme stays in memory after the failure, so the
// caller can still save it elsewhere or try again.
TEST_F(PreProgramStore, UnwritableFolderFailsAndKeepsTheRecords)
{
    CXmlDecoderPreProgramManager store;
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("no/such/folder/DecoderXml.xml"));
    ASSERT_EQ(store.loadFile(inMissingFolder), -102);
    store.addPreProgram(QStringLiteral("A"));
    EXPECT_EQ(store.saveFile(), -102);
    EXPECT_EQ(store.preProgrammes().size(), 1u);
}

TEST_F(PreProgramStore, LongPathIsNoLimit)
{
    QString folder = m_dir.path();
    // Each round adds 37 bytes until the folder alone is over 300. The single folder names stay
    // short, so only the total length is put to the test.
    while (folder.toUtf8().size() <= 300)
        folder += QStringLiteral("/abcdefghijklmnopqrstuvwxyz0123456789");
    // The folder has to exist first, since saving does not create it.
    ASSERT_TRUE(QDir().mkpath(folder));
    CXmlDecoderPreProgramManager store;
    const QString file = folder + QStringLiteral("/DecoderXml.xml");
    ASSERT_EQ(store.loadFile(file), -102);
    store.addPreProgram(QStringLiteral("Deep"));
    ASSERT_EQ(store.saveFile(), 0);
    CXmlDecoderPreProgramManager again;
    EXPECT_EQ(again.loadFile(file), 0);
    // The store must keep the long path whole; a shortened one would send the next save to another
    // place.
    EXPECT_EQ(again.path(), file);
    EXPECT_TRUE(again.containsPreProgram(QStringLiteral("Deep")));
}

// The caller passes a buffer and its size and learns the text length through the third argument,
// even when the buffer is too small. The length leaves out the terminator, so a text of n bytes
// needs a buffer of n + 1.
TEST_F(PreProgramStore, TextExportNeedsRoomForTheTerminator)
{
    CXmlDecoderPreProgramManager store;
    store.addPreProgram(QStringLiteral("A"));
    int length = 0;
    EXPECT_EQ(store.saveToString(nullptr, 10, &length), -101);
    EXPECT_EQ(store.lastError(), QStringLiteral("Invalid Param"));
    std::vector<char> probe(1, 'x');
    // A buffer of one byte serves to ask for the length; the call fails and must leave that byte
    // alone.
    ASSERT_EQ(store.saveToString(probe.data(), 1, &length), -102);
    ASSERT_GT(length, 0);
    EXPECT_EQ(probe[0], 'x') << "nothing written";

    // Room for the text but not for the terminator: the call must fail as a whole instead of
    // handing back an unterminated string.
    std::vector<char> exact(static_cast<std::size_t>(length), 'x');
    int counter = 0;
    EXPECT_EQ(store.saveToString(exact.data(), length, &counter), -102);
    EXPECT_EQ(counter, length);
    EXPECT_EQ(store.lastError(), QStringLiteral("Document to String Failed"));
    EXPECT_EQ(exact[0], 'x');

    std::vector<char> room(static_cast<std::size_t>(length) + 1, 'x');
    counter = 0;
    ASSERT_EQ(store.saveToString(room.data(), length + 1, &counter), 0);
    // The terminator sits right behind the text, at index `length`, the last byte of this buffer.
    EXPECT_EQ(room[static_cast<std::size_t>(length)], '\0');

    // The text reads back into a store that is not cleared first.
    CXmlDecoderPreProgramManager other;
    // Null and broken text fail with different codes, and neither keeps the same store from
    // accepting good text afterwards.
    EXPECT_EQ(other.loadFromString(nullptr), -101);
    EXPECT_EQ(other.loadFromString("<PPRPROGRAM"), -102);
    EXPECT_EQ(other.lastError(), QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format"));
    EXPECT_EQ(other.loadFromString(room.data()), 0);
    EXPECT_TRUE(other.containsPreProgram(QStringLiteral("A")));
}

TEST_F(PreProgramStore, OnlyTheNullRectangleMarksAnUnplacedWindow)
{
    // A hand-edited file may span the whole range; such a window is placed and stays.
    CXmlDecoderPreProgramManager store;
    // The first window spans the full int range, so its width is 2147483647 + 2147483648 + 1, or
    // 4294967296, which does not fit an int and wraps to 0 in 32 bits. A test for placement by
    // width would therefore drop it; the edges themselves have to be compared with 0, 0, -1, -1.
    ASSERT_EQ(
        store.loadFromString(
            "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\">"
            "<WND devID=\"3\" name=\"wide\" left=\"-2147483648\" top=\"-2147483648\" right=\"2147483647\" bottom=\"2147483647\"/>"
            "<WND devID=\"4\" name=\"unplaced\" left=\"0\" top=\"0\" right=\"-1\" bottom=\"-1\"/>"
            "</PROGRAM><GLOBAL index=\"2\"/></PPRPROGRAM>"),
        0);
    int length = 0;
    std::vector<char> text(4096);
    ASSERT_EQ(store.saveToString(text.data(), static_cast<int>(text.size()), &length), 0);
    // Built from the plain pointer, the array ends at the terminator and leaves out the unused
    // rest of the 4096 bytes.
    const QByteArray saved(text.data());
    EXPECT_TRUE(saved.contains("name=\"wide\"")) << saved.constData();
    EXPECT_FALSE(saved.contains("name=\"unplaced\"")) << saved.constData();
}

} // namespace

// The store may read or replace only a regular file or a link. Opening a pipe without a writer
// blocks, and /dev/zero never ends, so a load that does not refuse them first would hang here
// instead of failing.
TEST_F(PreProgramStore, ALinkToADeviceOrAPipeIsRefusedUnreadAndTheSaveReplacesTheLinkOnly)
{
    const QString other = m_dir.filePath(QStringLiteral("other"));
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(MakeFifo(pipe));
    // Read only: a broken save would replace the device itself for a program run as root.
    ASSERT_TRUE(LinkTo(path(), QStringLiteral("/dev/zero")));
    // A temporary store is enough, because nothing is saved through this link.
    EXPECT_EQ(CXmlDecoderPreProgramManager().loadFile(path()), -102);
    // A pipe of the folder stands for the device where the store saves.
    const std::function<bool()> makers[] = {
        [&] { return LinkTo(path(), pipe); },
        [&] { return MakeFifo(path()); },
    };
    for (const auto& make : makers) {
        // Each maker has to replace what is already at path(): first the link to /dev/zero, then
        // the file that the first round saved.
        ASSERT_TRUE(make());
        CXmlDecoderPreProgramManager store;
        EXPECT_EQ(store.loadFile(path()), -102);
        EXPECT_TRUE(store.isEmpty());
        // Nothing of ours was there: no backup is made of it.
        store.addPreProgram(QStringLiteral("Hall"));
        if (IsFifo(path())) {
            EXPECT_EQ(store.saveFile(), -102); // a pipe is never replaced
            EXPECT_TRUE(IsFifo(path()));
        } else {
            EXPECT_EQ(store.saveFile(), 0);
            // The path now holds a file of its own, and the pipe it used to point to is still a
            // pipe, so the save did not write through the link.
            EXPECT_TRUE(IsRegularFile(path()));
            EXPECT_TRUE(IsFifo(pipe));
        }
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));
    }
    // A link to somebody else's file: the save replaces the link, the file stays as it was.
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not ours");
    }
    ASSERT_TRUE(LinkTo(path(), other));
    CXmlDecoderPreProgramManager store;
    // The results are not checked, since this part is about the two files only. Writing through
    // the link would have replaced "not ours" with the scheme file.
    store.loadFile(path());
    store.addPreProgram(QStringLiteral("Hall"));
    store.saveFile();
    EXPECT_EQ(ContentsOf(other), "not ours");
    EXPECT_TRUE(IsRegularFile(path()));
}
