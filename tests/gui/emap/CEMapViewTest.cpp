// The map view: zoom by slider, buttons and wheel; panning; the context menu of top-level maps;
// edit mode; camera drops and their refusals; alarms as blinking marks across maps; removed
// maps leave no picture or scene behind; a view of no size divides by nothing.
#include "emap/CEMapView.h"
#include "emap/CThumbnail.h"
#include "emap/ContralPanel.h"
#include "emap/MyMimeData.h"
#include "widgets/FancyMessageBox.h"

#include "../ground/FacadeTestSupport.h"
#include "EMapTestSupport.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The initializer runs before main, which is what registers the environment before the tests
// start. The variable is never read, and GoogleTest owns the object and deletes it.
[[maybe_unused]] const auto* const g_eMapViewEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// The tests rely on these numbers: 900_0 is the one camera directly on map 1, 900_4 is on its
// sub-map 2, and 900_1 stands at 300:200 on map 3, where an alarm has to center the view.
const char* const kMaps = R"(<MapInfo><Maps>
  <Map id="1" pos="0:0" name="A" image="%MAPS%/A.png">
    <Camera id="900_0" pos="100:100"/>
    <Map id="2" pos="640:118" name="Sub" image="%MAPS%/Sub.png"><Camera id="900_4" pos="50:60"/></Map>
  </Map>
  <Map id="3" pos="0:0" name="B" image="%MAPS%/B.png"><Camera id="900_1" pos="300:200"/></Map>
</Maps><NextMap id="4"/></MapInfo>)";

// Gives each test a fresh folder, document and shown view. The helpers send their events straight
// to the viewport and synchronously, so signals and messages can be checked as soon as they
// return.
class EMapView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The sizes matter: an 800 by 600 picture puts the center that the panning test starts
        // from at 400, 300.
        m_folder.picture(QStringLiteral("A.png"), 800, 600, true);
        m_folder.picture(QStringLiteral("Sub.png"), 400, 300, true);
        m_folder.picture(QStringLiteral("B.png"), 1000, 700, true);
        m_doc = m_folder.document(QString::fromUtf8(kMaps));
        m_view = std::make_unique<CEMapView>(false, nullptr);
        m_view->resize(800, 600);
        m_view->setMapsElement(m_doc.get());
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // The message box is shared by the whole process, so text left by an earlier test would
        // otherwise be read as this one's.
        FancyMessageBox::instance()->setText(QString());
    }
    void TearDown() override { m_view.reset(); }

    QSlider* slider() const { return m_view->panel()->slider; }
    QString toast() const { return FancyMessageBox::instance()->text(); }
    void drop(const QString& id, QPoint at)
    {
        // The events hold only a bare pointer to the data, so it has to outlive both of them.
        std::unique_ptr<MyMimeData> data(new MyMimeData);
        data->setData(QStringLiteral("id"), id.toUtf8());
        // Qt hands a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    // Qt counts 120 for one notch of a common wheel. The pixel delta stays empty, so only the
    // angle delta carries the movement.
    void wheel(int delta)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, m_view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    int cameras(const char* mapId) const { return ChildCount(m_doc->findTopMap(QLatin1String(mapId)), "Camera"); }

    // Keep this order: members are destroyed in reverse, and the view was given a bare pointer to
    // the document, whose pictures lie in the folder.
    MapFolder m_folder;
    std::unique_ptr<CMapDocument> m_doc;
    std::unique_ptr<CEMapView> m_view;
};

// The scale is 1.125 to the power of the slider's value less 50. The move to 58 without a picture
// must not count as applied: otherwise going on to 60 would scale by two steps and not by ten.
TEST_F(EMapView, TheSliderScalesOnlyAShownPictureFromTheLastAppliedZoom)
{
    const QTransform initial = m_view->transform();
    slider()->setValue(58);
    EXPECT_EQ(m_view->transform(), initial);
    EXPECT_EQ(m_view->zoom(), 50);

    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    slider()->setValue(60);
    EXPECT_NEAR(m_view->transform().m11(), std::pow(1.125, 10), 1e-9);
    // Going back from 60 to 58 has to end at eight steps, about 2.57, not at eight more on top of
    // the ten.
    slider()->setValue(58);
    EXPECT_NEAR(m_view->transform().m11(), std::pow(1.125, 8), 1e-9);
    EXPECT_NEAR(m_view->transform().m22(), std::pow(1.125, 8), 1e-9);

    // Each button moves the slider by one: 58 to 59, then twice down to 57, and the zoom follows.
    QTest::mouseClick(m_view->panel()->larger, Qt::LeftButton);
    EXPECT_EQ(slider()->value(), 59);
    QTest::mouseClick(m_view->panel()->smaller, Qt::LeftButton);
    QTest::mouseClick(m_view->panel()->smaller, Qt::LeftButton);
    EXPECT_EQ(m_view->zoom(), 57);
}

// A positive delta lowers the slider. The new value is truncated, not the notches: 30 gives 50 -
// 0.25 = 49.75 and so 49, while -30 gives 50.25 and so 50. Cutting the notches first would leave
// 50 in both cases.
TEST_F(EMapView, TheWheelMovesTheSliderByNotchesTruncated)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    const struct {
        int delta;
        int slider;
    } cases[] = {{-120, 51}, {120, 49}, {30, 49}, {-30, 50}};
    for (const auto& c : cases) {
        // Back to the middle, so that no case builds on the one before.
        slider()->setValue(50);
        wheel(c.delta);
        EXPECT_EQ(slider()->value(), c.slider) << c.delta;
    }
}

// The zoom slider's groove is painted along the whole slider and the handle rides on it: at
// every zoom each row of the groove shows the groove or the handle, never the panel behind.
TEST_F(EMapView, TheZoomHandleRidesOnAGrooveAsLongAsTheSlider)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    QSlider* zoom = slider();
    QWidget* panel = m_view->panel();
    // Both ends and the middle: at the ends the handle is most likely to stick out past the
    // groove.
    for (int value : {zoom->minimum(), 50, zoom->maximum()}) {
        SCOPED_TRACE(value);
        zoom->setValue(value);
        // The option is filled by hand because QSlider's own initStyleOption is protected. It has
        // to match the slider's state, or the style computes rectangles other than the painted
        // ones.
        QStyleOptionSlider option;
        option.initFrom(zoom);
        option.orientation = zoom->orientation();
        option.minimum = zoom->minimum();
        option.maximum = zoom->maximum();
        option.sliderPosition = zoom->sliderPosition();
        option.sliderValue = zoom->value();
        option.upsideDown = !zoom->invertedAppearance(); // a vertical slider's minimum is at its bottom
        option.subControls = QStyle::SC_All;
        const QRect groove = zoom->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, zoom);
        const QRect handle = zoom->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, zoom);
        EXPECT_EQ(groove.height(), zoom->height());
        EXPECT_TRUE(groove.top() <= handle.top() && handle.bottom() <= groove.bottom())
            << handle.top() << ".." << handle.bottom() << " on " << groove.top() << ".." << groove.bottom();

        // The panel's own margin, left of the slider, is what shows where nothing is painted.
        const QImage shot = panel->grab().toImage();
        // The style's rectangles are in the slider's coordinates and the grabbed image in the
        // panel's; this offset links them.
        const QPoint origin = zoom->mapTo(panel, QPoint(0, 0));
        int bare = 0;
        int firstBare = -1;
        for (int y = groove.top(); y <= groove.bottom(); ++y) {
            // QRect's bottom is the last row inside the rectangle, so these comparisons include
            // it.
            if (y >= handle.top() && y <= handle.bottom())
                continue;
            const int row = origin.y() + y;
            // The two pixels come from the same row, so a background that changes from top to
            // bottom still compares correctly. Equal colors mean that the panel shows through.
            if (shot.pixel(origin.x() + groove.center().x(), row) == shot.pixel(0, row)) {
                ++bare;
                if (firstBare < 0)
                    firstBare = y;
            }
        }
        EXPECT_EQ(bare, 0) << "rows of the groove left unpainted, the first at " << firstBare << " of "
                           << zoom->height();
    }
}

// The arrows name the way the picture moves, so the center goes the opposite way. Three clicks up
// take y from 300 to 450; one click left takes x from 400 to 450, and one down brings y back to
// 400.
TEST_F(EMapView, ArrowsPanByFiftyUnits)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    EXPECT_EQ(m_view->center(), QPoint(400, 300));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(m_view->panel()->up, Qt::LeftButton);
    EXPECT_EQ(m_view->center(), QPoint(400, 450));
    QTest::mouseClick(m_view->panel()->left, Qt::LeftButton);
    QTest::mouseClick(m_view->panel()->down, Qt::LeftButton);
    EXPECT_EQ(m_view->center(), QPoint(450, 400));
}

TEST_F(EMapView, OnlyATopLevelMapOffersAddMap)
{
    for (const char* id : {"1", "2"}) {
        ASSERT_TRUE(m_view->selectMap(QLatin1String(id)));
        QStringList offered;
        // Queued before the click, because an open menu can hold the click up in its own event
        // loop. The timer then reads the entries from inside that loop and closes the menu with
        // Escape, which triggers none of them.
        QTimer::singleShot(0, [&offered] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                for (QAction* action : popup->actions())
                    offered.append(action->text());
                QTest::keyClick(popup, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, QPoint(600, 500));
        waitUntil([] { return !QApplication::activePopupWidget(); });
        // For the sub-map no menu opens, so the timer may still be pending. It refers to this
        // round's list and has to fire before the list goes out of scope.
        QApplication::processEvents();
        if (QLatin1String(id) == QLatin1String("1"))
            EXPECT_EQ(offered, QStringList{QStringLiteral("Add Map")});
        else
            EXPECT_TRUE(offered.isEmpty());
    }
}

// The checked state, editMode() and the caption must agree. A click without a map has to leave the
// button unchecked, although a checkable button toggles itself on a click.
TEST_F(EMapView, EditModeNeedsAShownMap)
{
    QTest::mouseClick(m_view->editButton(), Qt::LeftButton);
    EXPECT_FALSE(m_view->editButton()->isChecked());
    EXPECT_FALSE(m_view->editMode());
    EXPECT_EQ(m_view->editButton()->text(), QStringLiteral("Enter the edit mode"));

    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    QTest::mouseClick(m_view->editButton(), Qt::LeftButton);
    EXPECT_TRUE(m_view->editMode());
    EXPECT_EQ(m_view->editButton()->text(), QStringLiteral("Cancel the editor"));
    // Showing another map leaves edit mode.
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("3")));
    EXPECT_FALSE(m_view->editMode());
    EXPECT_FALSE(m_view->editButton()->isChecked());
}

// Covers the ways a drop is refused, by mode, by a camera already placed and by a malformed id,
// around the single drop that succeeds. The camera and signal counts at the end show that no
// refusal changed the document.
TEST_F(EMapView, DropsPlaceACameraOnceAndOnlyInEditMode)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    QSignalSpy added(m_view.get(), &CEMapView::addItem);
    QSignalSpy changed(m_view.get(), &CEMapView::mapChanged);
    drop(QStringLiteral("5_0"), QPoint(400, 300));
    EXPECT_EQ(toast(), QStringLiteral("Not edit mode are not allowed to drag and drop the device"));
    EXPECT_EQ(cameras("1"), 1);

    QTest::mouseClick(m_view->editButton(), Qt::LeftButton);
    // Taken just before the drop, with the same view state, so the signal can be compared with
    // where that viewport point lies on the map.
    const QPoint scenePoint = m_view->mapToScene(QPoint(400, 300)).toPoint();
    drop(QStringLiteral("5_0"), QPoint(400, 300));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("5_0"));
    EXPECT_EQ(added.at(0).at(2).toPoint(), scenePoint);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cameras("1"), 2);

    FancyMessageBox::instance()->setText(QString());
    drop(QStringLiteral("5_0"), QPoint(200, 200));
    EXPECT_EQ(toast(), QStringLiteral("Channel has been placed!"));
    // Cleared again because the next refusal has the same text; without this the check would pass
    // on the previous message.
    FancyMessageBox::instance()->setText(QString());
    drop(QStringLiteral("900_4"), QPoint(200, 200)); // on the sub-map already
    EXPECT_EQ(toast(), QStringLiteral("Channel has been placed!"));
    // An id is two numbers joined by one underscore, such as 5_0. Each of these breaks that form
    // in its own way, and none may add a camera.
    for (const char* bad : {"abc", "", "5", "5_x", "1_2_3"})
        drop(QLatin1String(bad), QPoint(200, 200));
    EXPECT_EQ(cameras("1"), 2);
    EXPECT_EQ(added.count(), 1);
}

// The last argument is 1 when an alarm starts and 0 when it ends. A scene counts its active
// alarms, and while the shown map has one, an alarm on another map is turned down with -1 and does
// not switch the view.
TEST_F(EMapView, AnAlarmOnAnotherMapWaitsUntilTheShownMapIsQuiet)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    CMapScene* a = m_view->scene(QStringLiteral("1"));
    CMapScene* b = m_view->scene(QStringLiteral("3"));
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_0"), 2, 1), 0);
    // A repeated start is accepted but not counted twice; otherwise a single end would leave the
    // map busy for good.
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_0"), 2, 1), 0);
    EXPECT_EQ(a->alarmCount(), 1);
    EXPECT_TRUE(a->item(QStringLiteral("900_0"))->isBlinking());

    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_1"), 2, 1), -1);
    EXPECT_EQ(m_view->shownScene(), a);
    EXPECT_FALSE(b->item(QStringLiteral("900_1"))->isBlinking());

    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_0"), 2, 0), 0);
    // A second end is harmless too: the count stays at 0 and does not go negative.
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_0"), 2, 0), 0);
    EXPECT_EQ(a->alarmCount(), 0);
    // The same start that returned -1 is now taken, as map 1 has no active alarm. It shows map 3
    // and centers on the camera's position, 300:200.
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_1"), 2, 1), 0);
    EXPECT_EQ(m_view->shownScene(), b);
    EXPECT_EQ(m_view->center(), QPoint(300, 200));
    EXPECT_TRUE(b->item(QStringLiteral("900_1"))->isBlinking());

    // The end stops the mark also after the operator went elsewhere, and in edit mode.
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    QTest::mouseClick(m_view->editButton(), Qt::LeftButton);
    ASSERT_TRUE(m_view->editMode());
    // In edit mode a start returns 0 like an accepted one, but the mark does not blink. The return
    // value alone therefore does not tell whether an alarm is shown.
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_0"), 2, 1), 0);
    EXPECT_FALSE(a->item(QStringLiteral("900_0"))->isBlinking());
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("900_1"), 2, 0), 0);
    EXPECT_FALSE(b->item(QStringLiteral("900_1"))->isBlinking());
    EXPECT_EQ(b->alarmCount(), 0);
    EXPECT_EQ(m_view->on_emapAlarm(QStringLiteral("77_0"), 2, 1), 0); // edit mode: not shown
}

// Removes the shown map by both routes, removeItemFromMaps for a sub-map and removeMap for a
// top-level one. Each has to clear the view, drop the scene and delete the picture file. Map 1
// survives the loss of its sub-map.
TEST_F(EMapView, RemovedMapsTakeTheirScenesAndTheShownPicture)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("2")));
    ASSERT_NE(m_view->currentPicture(), nullptr);
    QSignalSpy removed(m_view.get(), &CEMapView::itemRemove);
    m_view->removeItemFromMaps(QStringLiteral("2"));
    EXPECT_EQ(m_view->scene(QStringLiteral("2")), nullptr);
    EXPECT_EQ(m_view->shownScene(), nullptr);
    EXPECT_EQ(m_view->currentPicture(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(m_folder.maps() + QStringLiteral("/Sub.png")));
    EXPECT_EQ(removed.count(), 1);
    // With nothing shown the slider has no picture to scale, so the zoom stays at 50 as before the
    // first selection.
    slider()->setValue(70);
    EXPECT_EQ(m_view->zoom(), 50);

    ASSERT_TRUE(m_view->selectMap(QStringLiteral("3")));
    m_view->removeMap(QStringLiteral("3"));
    EXPECT_EQ(m_view->shownScene(), nullptr);
    EXPECT_EQ(m_view->currentPicture(), nullptr);
    EXPECT_EQ(m_doc->findTopMap(QStringLiteral("3")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(m_folder.maps() + QStringLiteral("/B.png")));
    EXPECT_EQ(m_view->sceneIds(), QStringList{QStringLiteral("1")});
}

TEST_F(EMapView, AViewOfNoSizeKeepsTheThumbnailsLastValues)
{
    ASSERT_TRUE(m_view->selectMap(QStringLiteral("1")));
    QSignalSpy picked(m_view->thumbnail(), &CThumbnail::translateto);
    // Lets pending layout work finish, so the values read next are settled ones.
    QApplication::processEvents();
    const int height = m_view->thumbnail()->pictureHeight();
    const double zoom = m_view->thumbnail()->zoom();
    // Width and height are each zero alone as well as together, since either could end up as a
    // divisor.
    for (QSize size : {QSize(0, 0), QSize(0, 400), QSize(700, 0)}) {
        // Sent directly, so the handler sees the size while the view's real geometry stays as it
        // is.
        QResizeEvent event(size, m_view->size());
        QApplication::sendEvent(m_view.get(), &event);
    }
    EXPECT_EQ(m_view->thumbnail()->pictureHeight(), height);
    // Needed beside the equality check, which would also pass if the zoom had been infinite from
    // the start.
    EXPECT_TRUE(std::isfinite(m_view->thumbnail()->zoom()));
    EXPECT_DOUBLE_EQ(m_view->thumbnail()->zoom(), zoom);
    EXPECT_EQ(picked.count(), 0);
}

// A hand-edited file: duplicate ids, a map nested under its own id and below a sub-map, pictures
// that are folders or devices or missing, positions out of range. It shows what makes sense and
// every operation on it stays within the document.
TEST(EMapViewHostile, AHandEditedFileIsShownAsFarAsItGoes)
{
    MapFolder folder;
    ASSERT_TRUE(folder.isValid());
    folder.picture(QStringLiteral("A.png"), 300, 200, true);
    auto doc = folder.document(QStringLiteral(R"(<MapInfo><Maps>
      <Map id="1" name="A" image="%MAPS%/A.png">
        <Map id="1" name="self" image="%MAPS%/A.png"><Camera id="9_0"/></Map>
        <Map id="5" name="sub" image="/dev/zero"><Map id="6" name="deep" image="%MAPS%"/><Camera id="9_1" pos="x"/></Map>
        <Camera id="9_2" pos="99999999999:-99999999999"/><Camera id="9_2" pos="1:1"/><Camera/>
        <Map name="no id"/>
      </Map>
      <Map id="1" name="again" image="%MAPS%/A.png"><Camera id="9_3"/></Map>
      <Map id="7" name="missing"/>
    </Maps><NextMap id="8"/></MapInfo>)"));
    ASSERT_TRUE(doc->isUsable());
    CEMapView view(false, nullptr);
    view.resize(600, 400);
    view.setMapsElement(doc.get());
    // The second and the nested map with id 1 add no entry, nor do map 6 below the sub-map and the
    // map without an id.
    EXPECT_EQ(view.sceneIds(), (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("7")}));
    for (const QString& id : view.sceneIds())
        view.selectMap(id);
    EXPECT_EQ(view.currentPicture(), nullptr); // map 7 has no picture
    ASSERT_TRUE(view.selectMap(QStringLiteral("1")));
    // The first 9_2 has coordinates beyond the range of a 32-bit int; the mark stands where the
    // second one says.
    EXPECT_EQ(view.scene(QStringLiteral("1"))->item(QStringLiteral("9_2"))->pos(), QPointF(1, 1));
    // The camera of the map nested under its own id is on no map; the sub-map's is found.
    EXPECT_EQ(view.on_emapAlarm(QStringLiteral("9_0"), 2, 1), -1);
    // The unreadable position "x" does not keep the camera from being found.
    EXPECT_EQ(view.on_emapAlarm(QStringLiteral("9_1"), 2, 1), 0);
    EXPECT_EQ(view.shownScene(), view.scene(QStringLiteral("5")));
    view.removeItemFromMaps(QStringLiteral("9_2"));
    view.removeItemFromMaps(QStringLiteral("5"));
    EXPECT_EQ(view.scene(QStringLiteral("5")), nullptr);
    view.removeMap(QStringLiteral("1"));
    EXPECT_EQ(view.sceneIds(), QStringList{QStringLiteral("7")});
    // Map 6 names the maps folder itself as its picture, so removing its parents must not take the
    // folder away.
    EXPECT_TRUE(QFileInfo(folder.maps()).isDir());
    ASSERT_TRUE(doc->save());
    // Detaches the view while the document is still alive, which also runs the null case.
    view.setMapsElement(nullptr);
}

} // namespace
