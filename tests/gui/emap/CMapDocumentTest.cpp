// The map file: default creation, id allocation, picture copies confined to maps/, damaged files
// left alone, and the readers' parsing of positions and camera ids.
#include "emap/CMapDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs CMapDocument against real files in a temporary folder and checks results on disk as well as
// in the XML tree. The MapDocument fixture lays out a user folder and a separate picture folder,
// and open() builds a document and loads it. Tests of refused calls take the file's bytes or a
// folder listing beforehand and compare afterwards, so a partial write shows up. The
// MapDocumentText tests call static parsing functions and need no files. ReadDocument gives empty
// bytes for a file it cannot open, so a missing file and an empty one look alike.
QByteArray ReadDocument(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. The QFile closes on return, which flushes the bytes
// before a caller loads them.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists folders and hidden entries too, at every depth, so a stray directory counts as a change.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    files.sort();
    return files;
}

class MapDocument : public ::testing::Test
{
protected:
    // Creates the maps folder but no map.xml, so open() meets a missing file unless the test
    // writes one first.
    void SetUp() override
    {
        ASSERT_TRUE(m_base.isValid());
        m_user = m_base.path() + QStringLiteral("/data/users/admin");
        m_pictures = m_base.path() + QStringLiteral("/pics");
        QDir().mkpath(m_pictures);
        QDir().mkpath(m_user + QStringLiteral("/maps"));
        // The extra dot matters: a copy named after the map must end in .png, not .floor.png.
        m_picture = picture(QStringLiteral("ground.floor.png"));
    }

    // The format is passed to save() explicitly because a name may have no suffix for Qt to derive
    // it from.
    QString picture(const QString& name, const char* format = "PNG")
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_pictures + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString mapFile() const { return m_user + QStringLiteral("/map.xml"); }
    QString mapsFolder() const { return m_user + QStringLiteral("/maps"); }
    // Each call reads the disk afresh. tinyxml2 elements belong to their document, so keep the
    // returned object alive while using pointers taken from it.
    std::unique_ptr<CMapDocument> open()
    {
        auto document = std::make_unique<CMapDocument>(mapFile(), mapsFolder());
        document->load();
        return document;
    }

    QTemporaryDir m_base;
    QString m_user;
    QString m_pictures;
    QString m_picture;
};

// Parses the written bytes with a separate XMLDocument, so the check does not rely on the class's
// own loading.
TEST_F(MapDocument, FirstLoadWritesTheDefaultFile)
{
    auto document = open();
    ASSERT_TRUE(document->isUsable());
    tinyxml2::XMLDocument written;
    ASSERT_EQ(written.Parse(ReadDocument(mapFile()).constData()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = written.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "MapInfo");
    ASSERT_NE(root->FirstChildElement("Maps"), nullptr);
    EXPECT_EQ(root->FirstChildElement("Maps")->FirstChildElement(), nullptr);
    ASSERT_NE(root->FirstChildElement("NextMap"), nullptr);
    EXPECT_STREQ(root->FirstChildElement("NextMap")->Attribute("id"), "1");
    EXPECT_EQ(root->FirstChildElement()->NextSiblingElement(), root->FirstChildElement("NextMap"));
}

TEST_F(MapDocument, IdsWalkOnAndAreNeverHandedBack)
{
    auto document = open();
    tinyxml2::XMLElement* first = nullptr;
    // An empty parent id adds a top-level map, and a default point is stored as 0:0.
    ASSERT_EQ(document->addMap({}, m_picture, QStringLiteral("Lobby"), {}, QStringLiteral("png"), &first),
              CMapDocument::AddResult::Added);
    EXPECT_STREQ(first->Attribute("id"), "1");
    EXPECT_STREQ(first->Attribute("pos"), "0:0");
    EXPECT_EQ(QString::fromUtf8(first->Attribute("image")), mapsFolder() + QStringLiteral("/Lobby.png"));

    // The file on disk holds the new counter; the removed map's id is not reused.
    auto reread = open();
    EXPECT_STREQ(reread->xml()->RootElement()->FirstChildElement("NextMap")->Attribute("id"), "2");
    // deleteElement is static and is given no document, so the explicit save() carries the removal
    // to disk. Maps is then empty, yet the next id is 2, taken from the counter and not from the
    // ids present.
    CMapDocument::deleteElement(reread->findTopMap(QStringLiteral("1")));
    ASSERT_TRUE(reread->save());
    tinyxml2::XMLElement* second = nullptr;
    ASSERT_EQ(reread->addMap({}, picture(QStringLiteral("b.png")), QStringLiteral("Hall"), {}, {}, &second),
              CMapDocument::AddResult::Added);
    EXPECT_STREQ(second->Attribute("id"), "2");

    // A sub-map goes inside its parent, at the point given.
    tinyxml2::XMLElement* sub = nullptr;
    ASSERT_EQ(reread->addMap(QStringLiteral("2"), picture(QStringLiteral("c.png")), QStringLiteral("Cellar"),
                             QPoint(640, -118), {}, &sub),
              CMapDocument::AddResult::Added);
    EXPECT_EQ(sub->Parent(), second);
    EXPECT_STREQ(sub->Attribute("pos"), "640:-118");
    // The counter read 2 before Hall and Cellar were added and reads 4 now, so sub-maps draw from
    // the same sequence as top-level maps.
    EXPECT_STREQ(reread->xml()->RootElement()->FirstChildElement("NextMap")->Attribute("id"), "4");
}

// NextMap says 7 but a map already has id 7, so the new map gets 8 and the stored counter becomes
// 9.
TEST_F(MapDocument, ACounterPointingAtAnIdInUseSkipsIt)
{
    WriteAll(mapFile(), "<MapInfo><Maps><Map id=\"7\" name=\"a\"/></Maps><NextMap id=\"7\"/></MapInfo>");
    auto document = open();
    tinyxml2::XMLElement* created = nullptr;
    ASSERT_EQ(document->addMap({}, m_picture, QStringLiteral("b"), {}, {}, &created), CMapDocument::AddResult::Added);
    EXPECT_STREQ(created->Attribute("id"), "8");
    EXPECT_STREQ(document->xml()->RootElement()->FirstChildElement("NextMap")->Attribute("id"), "9");
}

TEST_F(MapDocument, TheCopyIsNamedAfterTheMapAndNeverOverwrites)
{
    auto document = open();
    ASSERT_EQ(document->addMap({}, m_picture, QStringLiteral("Lobby"), {}, QStringLiteral("png")),
              CMapDocument::AddResult::Added);
    EXPECT_TRUE(QFileInfo::exists(mapsFolder() + QStringLiteral("/Lobby.png")));
    const QByteArray before = ReadDocument(mapFile());

    // A different source picture with the same map name leads to the same target, Lobby.png, which
    // already exists.
    EXPECT_EQ(document->addMap({}, picture(QStringLiteral("other.png")), QStringLiteral("Lobby"), {}, {}),
              CMapDocument::AddResult::CopyFailed);
    EXPECT_EQ(ReadDocument(mapFile()), before);
    // The tree in memory must be unchanged too, or a later save would write a map without its
    // picture.
    EXPECT_EQ(document->maps()->FirstChildElement("Map")->NextSiblingElement("Map"), nullptr);
}

// In x.d/plain the last dot of the whole path belongs to the folder. Searching the full path would
// give a suffix of ".d/plain"; the file name has none, so the format argument supplies png.
TEST_F(MapDocument, APathWithoutSuffixTakesTheFormatsAndAFoldersDotIsNoSuffix)
{
    QDir().mkpath(m_pictures + QStringLiteral("/x.d"));
    const QString plain = picture(QStringLiteral("x.d/plain"));
    auto document = open();
    ASSERT_EQ(document->addMap({}, plain, QStringLiteral("Yard"), {}, QStringLiteral("png")),
              CMapDocument::AddResult::Added);
    EXPECT_TRUE(QFileInfo(mapsFolder() + QStringLiteral("/Yard.png")).isFile());
}

TEST_F(MapDocument, NamesThatAreNotOneFileNameCreateNothing)
{
    auto document = open();
    // Lists the whole temporary folder, since a name like ../x would land beside the maps folder
    // and not in it.
    const QStringList before = FilesBelow(m_base.path());
    const QByteArray file = ReadDocument(mapFile());
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a\tb"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(document->addMap({}, m_picture, name, {}, {}), CMapDocument::AddResult::BadName);
    }
    EXPECT_EQ(FilesBelow(m_base.path()), before);
    EXPECT_EQ(ReadDocument(mapFile()), file);
}

TEST_F(MapDocument, ANonAsciiNameRoundTrips)
{
    const QString name = QStringLiteral("Café 東口");
    {
        // The first document is gone before the second loads, so the name must have come through
        // the file. No save() is called: addMap writes the file itself.
        auto document = open();
        ASSERT_EQ(document->addMap({}, m_picture, name, {}, {}), CMapDocument::AddResult::Added);
    }
    auto document = open();
    EXPECT_EQ(CMapDocument::text(document->findTopMap(QStringLiteral("1")), "name"), name);
    EXPECT_TRUE(QFileInfo(mapsFolder() + QLatin1Char('/') + name + QStringLiteral(".png")).isFile());
}

TEST_F(MapDocument, ASubMapOfAnUnknownParentCopiesNothing)
{
    auto document = open();
    const QByteArray file = ReadDocument(mapFile());
    EXPECT_EQ(document->addMap(QStringLiteral("9"), m_picture, QStringLiteral("Cellar"), {}, {}),
              CMapDocument::AddResult::NoParent);
    // The refusal must leave no orphaned picture copy behind.
    EXPECT_TRUE(FilesBelow(mapsFolder()).isEmpty());
    EXPECT_EQ(ReadDocument(mapFile()), file);
}

// Zero bytes count as a first load, not as damage: the document is usable and the counter starts
// at 1.
TEST_F(MapDocument, AZeroByteFileIsReplacedByTheDefault)
{
    WriteAll(mapFile(), QByteArray());
    auto document = open();
    EXPECT_TRUE(document->isUsable());
    EXPECT_TRUE(ReadDocument(mapFile()).contains("<NextMap id=\"1\"/>"));
}

TEST_F(MapDocument, ADamagedFileIsShownEmptyRefusesAddingAndIsNeverWritten)
{
    // In order: wrong root, no NextMap, NextMap without an id, no Maps, a file cut off mid-tag,
    // and text that is not XML. Well-formed XML therefore still counts as damaged when a required
    // part is absent.
    const QByteArray cases[] = {
        "<x/>",
        "<MapInfo><Maps/></MapInfo>",
        "<MapInfo><Maps/><NextMap/></MapInfo>",
        "<MapInfo><NextMap id=\"1\"/></MapInfo>",
        "<MapInfo><Maps><Map id=\"1\"",
        "not xml at all",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        WriteAll(mapFile(), bytes);
        auto document = open();
        EXPECT_EQ(document->state(), CMapDocument::State::Damaged);
        // Code that walks the maps must check for null here, as a damaged document has none to
        // give.
        EXPECT_EQ(document->maps(), nullptr);
        EXPECT_EQ(document->addMap({}, m_picture, QStringLiteral("Lobby"), {}, {}), CMapDocument::AddResult::Damaged);
        EXPECT_FALSE(document->save());
        EXPECT_EQ(ReadDocument(mapFile()), bytes);
        EXPECT_TRUE(FilesBelow(mapsFolder()).isEmpty());
    }
}

TEST_F(MapDocument, OnlyPicturesInsideTheMapsFolderAreDeleted)
{
    auto document = open();
    const QString inside = mapsFolder() + QStringLiteral("/a.png");
    QFile::copy(m_picture, inside);
    // The path begins with the maps folder but resolves two levels up, to the outside.png copied
    // below, so comparing prefixes of the raw text would not be enough.
    const QString sneaky = mapsFolder() + QStringLiteral("/../../outside.png");
    QFile::copy(m_picture, m_user + QStringLiteral("/../outside.png"));

    EXPECT_FALSE(document->removePicture(m_picture.toUtf8().constData()));
    EXPECT_FALSE(document->removePicture(sneaky.toUtf8().constData()));
    EXPECT_FALSE(document->removePicture(mapsFolder().toUtf8().constData()));
    EXPECT_FALSE(document->removePicture("relative/a.png"));
    EXPECT_TRUE(QFileInfo::exists(m_picture));
    EXPECT_TRUE(QFileInfo::exists(sneaky));
    EXPECT_TRUE(document->removePicture(inside.toUtf8().constData()));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(MapDocument, OnlyRegularFilesAreReadAsPictures)
{
    EXPECT_EQ(CMapDocument::readablePicture(m_picture.toUtf8().constData()), m_picture);
    EXPECT_TRUE(CMapDocument::readablePicture(m_pictures.toUtf8().constData()).isEmpty());
    // /dev/zero exists and opens but has no end, so reading it as a picture would not finish.
    EXPECT_TRUE(CMapDocument::readablePicture("/dev/zero").isEmpty());
    EXPECT_TRUE(CMapDocument::readablePicture(nullptr).isEmpty());
}

TEST(MapDocumentText, PositionsParseAsTheReadersExpect)
{
    // A part that is missing, not a number or too large for an int becomes 0 without affecting the
    // other. Text without a colon serves for both coordinates, so "7" gives 7,7, while ":4:5"
    // gives 0,0 and picks neither number. The smallest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    const struct {
        const char* text;
        QPoint pos;
    } cases[] = {
        {"-20:35", {-20, 35}}, {"abc:5", {0, 5}}, {"7", {7, 7}},
        {nullptr, {0, 0}},     {"", {0, 0}},      {"1:99999999999", {1, 0}},
        {"3:", {3, 0}},        {":4:5", {0, 0}},  {"2147483647:-2147483648", {2147483647, -2147483647 - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        EXPECT_EQ(CMapDocument::parsePos(c.text), c.pos);
    }
    EXPECT_EQ(CMapDocument::formatPos(QPoint(-20, 35)), QByteArray("-20:35"));
}

TEST(MapDocumentText, CameraIdsAreTwoDecimalNumbers)
{
    // Exactly two unsigned numbers around one underscore are accepted. A sign, a third part, an
    // empty half or a value beyond int is refused. The numbers in refused rows are fillers and are
    // not compared.
    const struct {
        const char* id;
        bool valid;
        int device;
        int channel;
    } cases[] = {
        {"12_0", true, 12, 0},  {"1_63", true, 1, 63}, {"12", false, 0, 0},
        {"_3", false, 0, 0},    {"3_", false, 0, 0},   {"a_1", false, 0, 0},
        {"1_2_3", false, 0, 0}, {"-1_2", false, 0, 0}, {"99999999999_1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // No valid row expects -5, so an output left unwritten is noticed; starting at 0 would
        // hide that for the channel of "12_0".
        int device = -5;
        int channel = -5;
        EXPECT_EQ(CMapDocument::parseCameraId(QString::fromLatin1(c.id), &device, &channel), c.valid);
        if (c.valid) {
            EXPECT_EQ(device, c.device);
            EXPECT_EQ(channel, c.channel);
        }
    }
}

} // namespace
