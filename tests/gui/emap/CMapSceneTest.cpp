// A map's scene and its marks: items built from the map element, positions as stored, placing
// and removing marks with their elements and pictures, edit-mode dragging and the close box,
// the marks' geometry and their blinking.
#include "emap/CMapImageItem.h"

#include "../ground/FacadeTestSupport.h"
#include "EMapTestSupport.h"
#include "WaitUntil.h"

#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks a CMapScene against the document it was loaded from. The fixture writes a map and its
// pictures to a throw-away folder, then loads picture and map; the tests change the scene and
// compare its items with the XML elements, the signals and the files on disk. A derived fixture
// shows the scene in a view, so that mouse events reach the marks as they would on screen. The
// last two tests build a mark alone, with neither scene nor document. The environment is
// registered during static initialisation, so gtest sets it up before the first test.
[[maybe_unused]] const auto* const g_mapSceneEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// The outer map has five Camera children and one Map child, yet gives five marks: the camera
// without an id gets none, and 900_4 belongs to the nested map. The other cameras cover a full, a
// half-readable, a single-number and a missing position.
const char* const kMap = R"(<MapInfo><Maps>
  <Map id="1" pos="0:0" name="Lobby" image="%MAPS%/Lobby.png">
    <Camera id="900_0" type="1" direction="0" pos="-20:35"/>
    <Camera id="900_1" pos="abc:5"/>
    <Camera id="900_2" pos="7"/>
    <Camera id="900_3"/>
    <Camera pos="1:1"/>
    <Map id="2" pos="640:118" name="Cellar" image="%MAPS%/Cellar.png"><Camera id="900_4" pos="5:5"/></Map>
  </Map></Maps><NextMap id="3"/></MapInfo>)";

class MapScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_folder.picture(QStringLiteral("Lobby.png"), 800, 600, true);
        m_folder.picture(QStringLiteral("Cellar.png"), 400, 300, true);
        m_doc = m_folder.document(QString::fromUtf8(kMap));
        ASSERT_TRUE(m_doc->isUsable());
        m_map = m_doc->findTopMap(QStringLiteral("1"));
        m_scene = std::make_unique<CMapScene>(nullptr, CModelManager::instance()->trees(), false, false, m_doc.get());
        ASSERT_NE(m_scene->loadPicture(m_folder.maps() + QStringLiteral("/Lobby.png")), nullptr);
        m_scene->loadMap(m_map);
    }

    MapFolder m_folder;
    std::unique_ptr<CMapDocument> m_doc;
    // Points into m_doc, which owns the element. The scene is declared last and so destroyed
    // first, while the document it was given still exists.
    tinyxml2::XMLElement* m_map = nullptr;
    std::unique_ptr<CMapScene> m_scene;
};

// A part that is no number reads as 0, so "abc:5" gives (0, 5). A single number serves both axes,
// so "7" gives (7, 7), and a missing attribute gives the origin.
TEST_F(MapScene, MarksStandWhereTheirPositionsSay)
{
    const struct {
        const char* key;
        QPointF pos;
    } cases[] = {{"900_0", {-20, 35}}, {"900_1", {0, 5}}, {"900_2", {7, 7}}, {"900_3", {0, 0}}, {"2", {640, 118}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CMapLabelItem* item = m_scene->item(QString::fromLatin1(c.key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pos(), c.pos);
    }
    EXPECT_NE(dynamic_cast<CMapImageItem*>(m_scene->item(QStringLiteral("2"))), nullptr);
    EXPECT_EQ(m_scene->item(QStringLiteral("2"))->text(), QStringLiteral("Map:Cellar"));
    // A camera of a device the library does not know shows no name.
    EXPECT_EQ(m_scene->item(QStringLiteral("900_2"))->text(), QStringLiteral("Channel3"));
    EXPECT_EQ(m_scene->subMapIds(), QStringList{QStringLiteral("2")});
    // The 800 x 600 picture with 500 free on each side: 500 + 800 + 500 = 1800 and 500 + 600 + 500
    // = 1600.
    EXPECT_EQ(m_scene->sceneRect(), QRectF(-500, -500, 1800, 1600));
}

TEST_F(MapScene, LoadingTheSameMapTwiceKeepsOneMarkPerElement)
{
    m_scene->loadMap(m_map);
    // Both the scene and its key map are counted, as an item left behind in the scene would not
    // show in the map.
    EXPECT_EQ(LabelItems(*m_scene).size(), 5);
    EXPECT_EQ(m_scene->itemMap().size(), 5);
}

TEST_F(MapScene, AChannelIsPlacedOnceAndItsElementJoinsTheMap)
{
    QSignalSpy updated(m_scene.get(), &CMapScene::updateItems);
    tinyxml2::XMLElement* camera = m_doc->xml()->NewElement("Camera");
    camera->SetAttribute("id", "901_0");
    // Placing writes the position into the element and hangs it under the map, which from then on
    // holds it.
    ASSERT_TRUE(m_scene->placeItem(camera, -20, 35));
    EXPECT_EQ(camera->Parent(), m_map);
    EXPECT_STREQ(camera->Attribute("pos"), "-20:35");
    EXPECT_EQ(updated.count(), 1);

    tinyxml2::XMLElement* again = m_doc->xml()->NewElement("Camera");
    again->SetAttribute("id", "901_0");
    EXPECT_FALSE(m_scene->placeItem(again, 1, 1));
    EXPECT_EQ(again->Parent(), nullptr);
    // A refused element stays unlinked and in the caller's hands, so the test deletes it itself.
    m_doc->xml()->DeleteNode(again);
    // Five cameras from kMap, the one without an id included, plus 901_0.
    EXPECT_EQ(ChildCount(m_map, "Camera"), 6);
}

TEST_F(MapScene, RemovingAnUnknownKeyChangesNothing)
{
    QSignalSpy removed(m_scene.get(), &CMapScene::itemRemove);
    QSignalSpy changed(m_scene.get(), &CMapScene::itemChanged);
    m_scene->removeItem(QStringLiteral("77_7"));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    // Five Camera elements and the nested Map; NextMap stands beside Maps and is not counted.
    EXPECT_EQ(ChildCount(m_map), 6);
}

TEST_F(MapScene, RemovingACameraTakesOnlyItsElementAndALinkTakesTheSubMapAndItsPicture)
{
    QSignalSpy removed(m_scene.get(), &CMapScene::itemRemove);
    m_scene->removeItem(QStringLiteral("900_0"));
    EXPECT_EQ(ChildCount(m_map, "Camera"), 4);
    EXPECT_TRUE(QFileInfo::exists(m_folder.maps() + QStringLiteral("/Lobby.png")));
    // Key 2 is the link to the nested map. Its element goes with all it contains, and so does
    // Cellar.png, which lies in the maps folder.
    m_scene->removeItem(QStringLiteral("2"));
    EXPECT_EQ(ChildCount(m_map, "Map"), 0);
    EXPECT_FALSE(QFileInfo::exists(m_folder.maps() + QStringLiteral("/Cellar.png")));
    EXPECT_TRUE(QFileInfo::exists(m_folder.maps() + QStringLiteral("/Lobby.png")));
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(1).at(0).toString(), QStringLiteral("2"));
    EXPECT_EQ(m_scene->item(QStringLiteral("2")), nullptr);
}

// The picture is saved in the separate pictures folder and set on the element after the scene was
// loaded. Removing the link must then delete the element but leave the file.
TEST_F(MapScene, ALinkToAPictureOutsideMapsKeepsThatFile)
{
    const QString outside = m_folder.picture(QStringLiteral("mine.png"));
    tinyxml2::XMLElement* sub = m_map->FirstChildElement("Map");
    sub->SetAttribute("image", outside.toUtf8().constData());
    m_scene->removeItem(QStringLiteral("2"));
    EXPECT_EQ(ChildCount(m_map, "Map"), 0);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(MapScene, APictureThatIsNoRegularFileLeavesTheSceneWithoutOne)
{
    CMapScene bare(nullptr, nullptr, false, false);
    EXPECT_EQ(bare.loadPicture(m_folder.maps()), nullptr);
    // A device that never reaches an end of file: it has to be refused before its content is read,
    // or loading would not return.
    EXPECT_EQ(bare.loadPicture(QStringLiteral("/dev/zero")), nullptr);
    EXPECT_EQ(bare.loadPicture(m_folder.root() + QStringLiteral("/none.png")), nullptr);
    EXPECT_TRUE(bare.pixmap()->isNull());
}

class MapSceneMouse : public MapScene
{
protected:
    void SetUp() override
    {
        MapScene::SetUp();
        m_view = std::make_unique<QGraphicsView>(m_scene.get());
        m_view->resize(900, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // At scale 1 a 900 x 700 view centred here shows about -250 to 650 across and -150 to 550
        // down, so the marks clicked below, at (-20, 35) and (0, 0), are inside.
        m_view->centerOn(200, 200);
    }
    void TearDown() override { m_view.reset(); }

    // The offset is added in view pixels after mapping the position, because marks ignore the
    // view's transformations and keep their size at any zoom.
    QPoint at(CMapLabelItem* item, QPointF offset) const
    {
        return m_view->mapFromScene(item->pos()) + offset.toPoint();
    }

    std::unique_ptr<QGraphicsView> m_view;
};

TEST_F(MapSceneMouse, TheCloseBoxRemovesTheMarkAndItsElementWithNoClick)
{
    // Outside edit mode closeRect() is empty, so this must come before the box is read.
    m_scene->setEditable(true);
    CMapLabelItem* item = m_scene->item(QStringLiteral("900_3"));
    ASSERT_NE(item, nullptr);
    QSignalSpy clicked(item, qOverload<QString>(&CMapLabelItem::Clicked));
    QSignalSpy closed(item, &CMapLabelItem::itemRmoved);
    QSignalSpy removed(m_scene.get(), &CMapScene::itemRemove);
    const QRectF box = item->closeRect();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at(item, box.center()));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    // The mark reports the close at once, but the scene's removal may need another turn of the
    // event loop. The item may be gone afterwards, so it is looked up by key.
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }));
    EXPECT_EQ(m_scene->item(QStringLiteral("900_3")), nullptr);
    EXPECT_EQ(ChildCount(m_map, "Camera"), 4);
}

TEST_F(MapSceneMouse, OnlyAnEditModeReleaseMovesAMarkAndRewritesItsPosition)
{
    // The one mark no other overlaps.
    CMapLabelItem* item = m_scene->item(QStringLiteral("900_0"));
    QSignalSpy moved(item, &CMapLabelItem::itemMoved);
    // This offset lies on the label's text, away from the close box at its right end.
    const QPoint start = at(item, QPointF(20, -8));

    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(m_view->viewport(), start + QPoint(30, 10));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, start + QPoint(30, 10));
    EXPECT_STREQ(m_map->FirstChildElement("Camera")->Attribute("pos"), "-20:35");
    EXPECT_EQ(moved.count(), 0);

    m_scene->setEditable(true);
    const QPoint from = at(item, QPointF(20, -8));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, from);
    // A press and release without movement still counts as a move and writes the same position
    // again.
    EXPECT_EQ(moved.count(), 1);
    const tinyxml2::XMLElement* element = item->element();
    EXPECT_STREQ(element->Attribute("pos"), "-20:35");

    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, from);
    // Built by hand so that the event reports the left button as held, which a drag depends on;
    // the button that caused it is NoButton, as for any mouse move.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 10)),
                     m_view->viewport()->mapToGlobal(QPointF(from + QPoint(30, 10))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &move);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, from + QPoint(30, 10));
    EXPECT_EQ(moved.count(), 2);
    // The view is unscaled, so 30 and 10 pixels are as many scene units: -20 + 30 = 10 and 35 + 10
    // = 45.
    EXPECT_STREQ(element->Attribute("pos"), "10:45");
}

TEST(MapLabelItem, GeometryFollowsTheLabelWidth)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement("Device");
    CMapLabelItem item(element, false, nullptr);
    // Measured with the item's own font, so the expected sizes hold whichever font the machine
    // has. The bounds reach from -10 to w + 30 and so enclose the close box, which ends at w + 26.
    const qreal w = QFontMetricsF(item.font()).horizontalAdvance(item.text());
    EXPECT_EQ(item.boundingRect(), QRectF(-10, -21, w + 40, 26));
    EXPECT_EQ(item.textRect(), QRectF(12, -20, w, 21));
    EXPECT_TRUE(item.closeRect().isEmpty());
    item.setEditable(true);
    EXPECT_EQ(item.closeRect(), QRectF(w + 10, -20, 16, 16));
    EXPECT_TRUE(item.flags() & QGraphicsItem::ItemIgnoresTransformations);
    doc.DeleteNode(element);
}

TEST(MapLabelItem, BlinkingAlternatesGreenAndRedAndStopTurnsWhite)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement("AlarmDev");
    CMapLabelItem item(element, false, nullptr);
    EXPECT_EQ(item.kind(), 0);
    item.stop();
    EXPECT_EQ(item.textColor(), int(Qt::white));
    EXPECT_FALSE(item.isBlinking());

    item.start();
    // A second start must not add up: the single stop below has to end the blinking.
    item.start();
    EXPECT_TRUE(item.isBlinking());
    ASSERT_TRUE(waitUntil([&] { return item.textColor() == Qt::green; }));
    ASSERT_TRUE(waitUntil([&] { return item.textColor() == Qt::red; }));
    // Seeing green again after red shows that the colours alternate rather than change once.
    ASSERT_TRUE(waitUntil([&] { return item.textColor() == Qt::green; }));
    item.stop();
    EXPECT_FALSE(item.isBlinking());
    EXPECT_EQ(item.textColor(), int(Qt::white));
    doc.DeleteNode(element);
}

} // namespace
