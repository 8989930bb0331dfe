// The drawer box driven by real presses on its headers, and the bound widget of its buttons.
#include "widgets/CDrawerBox.h"
#include "widgets/CDrawerBoxItem.h"
#include "widgets/CMyToolButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The four signals of one change, in the order they came, as text.
class ChangeLog : public QObject
{
public:
    // Connects both overloads of both signals, the one with the item and the one with the index.
    // Box and log live in the same thread, so the slots run during the emission and the entries
    // keep its order.
    explicit ChangeLog(CDrawerBox* box)
    {
        // The item is null when nothing was current before the change. The connections copy this
        // lambda, since they outlive the constructor.
        auto name = [](CDrawerBoxItem* item) { return item ? item->text() : QStringLiteral("null"); };
        // Passing this object as the context cuts the connection when the log, a local of the
        // test, dies before the fixture's box.
        connect(box, qOverload<CDrawerBoxItem*>(&CDrawerBox::currentItemChanging), this,
                [this, name](CDrawerBoxItem* item) { entries << QStringLiteral("changing ") + name(item); });
        connect(box, qOverload<int>(&CDrawerBox::currentItemChanging), this,
                [this](int index) { entries << QStringLiteral("changing %1").arg(index); });
        connect(box, qOverload<CDrawerBoxItem*>(&CDrawerBox::currentItemChanged), this,
                [this, name](CDrawerBoxItem* item) { entries << QStringLiteral("changed ") + name(item); });
        connect(box, qOverload<int>(&CDrawerBox::currentItemChanged), this,
                [this](int index) { entries << QStringLiteral("changed %1").arg(index); });
    }
    // Empties the log as it reads it, so each check sees only the signals since the previous one.
    QStringList take()
    {
        QStringList taken = entries;
        entries.clear();
        return taken;
    }
    QStringList entries;
};

class DrawerBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"one", "two", "three"}) {
            auto* section = new QLabel(QString::fromLatin1(name));
            // Position i in this list is header i. A test that removes a header and still looks at
            // the sections has to take the entry out here too.
            m_sections << section;
            m_box.addItem(QString::fromLatin1(name), section);
        }
        m_box.resize(200, 300);
        m_box.show();
        // A section counts as visible only when its window is shown as well, so the box has to be
        // on screen before any test asks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_box));
    }
    // The release follows the press so that no header is left held down for the next one.
    void press(int index, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(m_box.item(index), button);
        QTest::mouseRelease(m_box.item(index), button);
    }
    QList<bool> shown() const
    {
        QList<bool> visible;
        for (const QLabel* section : m_sections)
            visible << section->isVisible();
        return visible;
    }
    QList<bool> checked() const
    {
        QList<bool> states;
        for (int i = 0; i < m_box.count(); ++i)
            states << m_box.item(i)->isChecked();
        return states;
    }

    CDrawerBox m_box;
    QList<QLabel*> m_sections;
};

} // namespace

TEST_F(DrawerBox, PressesOpenOneSectionAtATimeWithSignalsBeforeAndAfter)
{
    ChangeLog log(&m_box);
    EXPECT_EQ(shown(), (QList<bool>{false, false, false}));
    EXPECT_EQ(checked(), (QList<bool>{false, false, false}));

    press(1);
    // The changing pair carries the old item and index, and the changed pair the new ones. Nothing
    // is current before the first press, hence null and -1.
    EXPECT_EQ(log.take(), (QStringList{"changing null", "changing -1", "changed two", "changed 1"}));
    EXPECT_EQ(shown(), (QList<bool>{false, true, false}));
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));

    press(2);
    EXPECT_EQ(log.take(), (QStringList{"changing two", "changing 1", "changed three", "changed 2"}));
    EXPECT_EQ(shown(), (QList<bool>{false, false, true}));
    EXPECT_EQ(checked(), (QList<bool>{false, false, true}));

    // The open header pressed again stays open and still reports.
    press(2);
    EXPECT_EQ(log.take(), (QStringList{"changing three", "changing 2", "changed three", "changed 2"}));
    EXPECT_EQ(shown(), (QList<bool>{false, false, true}));

    // Other buttons change nothing.
    press(0, Qt::RightButton);
    press(0, Qt::MiddleButton);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(checked(), (QList<bool>{false, false, true}));
}

TEST_F(DrawerBox, IndexesOutsideTheHeadersAndRemovedHeaders)
{
    ChangeLog log(&m_box);
    press(1);
    // Throws away the signals of the press that only sets up the open section.
    log.take();

    // Past the last header: nothing at all (no header to select).
    m_box.setCurrentItem(3);
    m_box.setCurrentItem(100);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(m_box.currentIndex(), 1);
    EXPECT_EQ(shown(), (QList<bool>{false, true, false}));

    // Below 0: the open section closes silently, its header stays current.
    m_box.setCurrentItem(-1);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(shown(), (QList<bool>{false, false, false}));
    EXPECT_EQ(m_box.currentIndex(), 1);
    press(1);
    // The header stayed current while its section was closed, so the press that opens it again
    // reports two as both the old and the new item.
    EXPECT_EQ(log.take(), (QStringList{"changing two", "changing 1", "changed two", "changed 1"}));
    EXPECT_EQ(shown(), (QList<bool>{false, true, false}));

    // Removing the first header moves the others up; the removed header's widget is kept.
    QLabel* first = m_sections.takeFirst();
    m_box.removeItem(m_box.item(0));
    // A null header is ignored: the count of 2 below comes from the one real removal.
    m_box.removeItem(nullptr);
    ASSERT_EQ(m_box.count(), 2);
    press(1);
    // With the first header gone, two has moved from index 1 to 0 and three from 2 to 1. The
    // current index moved along, which is why the old index reads 0.
    EXPECT_EQ(log.take(), (QStringList{"changing two", "changing 0", "changed three", "changed 1"}));
    // The label of the removed header was taken out of the list above, so position 1 is now the
    // section of three.
    EXPECT_TRUE(m_sections.at(1)->isVisible());
    // Reading the text shows that the label was not deleted along with its header.
    EXPECT_EQ(first->text(), QStringLiteral("one"));

    // Removing the current header leaves none current.
    m_box.removeItem(m_box.item(1));
    EXPECT_EQ(m_box.currentIndex(), -1);
    EXPECT_EQ(m_box.currentItem(), nullptr);
}

TEST_F(DrawerBox, AHeaderWithoutWidgetCanBeCurrent)
{
    m_box.addItem(QStringLiteral("empty"), nullptr);
    // Opens a real section first, so that the last check proves that the press on the empty header
    // closed it.
    press(0);
    press(3);
    EXPECT_EQ(m_box.currentIndex(), 3);
    EXPECT_TRUE(m_box.item(3)->isChecked());
    EXPECT_EQ(shown(), (QList<bool>{false, false, false}));
}

TEST(MyToolButton, BoundWidgetFollowsTheCheckStateAndIsReleasedWhenRebound)
{
    // The window is the parent of the button and both labels and deletes them.
    QWidget window;
    auto* button = new CMyToolButton(QStringLiteral("PTZ"), &window);
    auto* first = new QLabel(QStringLiteral("first"), &window);
    auto* second = new QLabel(QStringLiteral("second"), &window);
    button->move(0, 0);
    first->move(0, 40);
    second->move(0, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    button->setBoundWidget(first);
    // Not checkable: a click reports false and hides the widget.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());

    button->setCheckable(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(first->isVisible());
    // setChecked emits toggled but not clicked, so the widget has to follow the check state and
    // not just the clicks.
    button->setChecked(false); // by program, no click
    EXPECT_FALSE(first->isVisible());

    button->setBoundWidget(second);
    // Brings the released label back into view. The two clicks below check and uncheck the button,
    // and the label must stay visible through both.
    first->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible()); // no longer bound
}

TEST(MyToolButton, StateImagesOnlyWithALoadableNormalImage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto write = [&folder](const char* name, QColor colour) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(QLatin1String(name));
        // The lambda returns a value, and the ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString normal = write("normal.png", Qt::blue);
    const QString pressed = write("pressed.png", Qt::red);
    const QString hover = write("hover.png", Qt::green);

    CMyToolButton button(QStringLiteral("Go"));
    // Without a normal image the button stays in text mode, even though the pressed and hover
    // images can be loaded.
    button.setPixmaps(QString(), pressed, hover, QString(), QRect(0, 0, 40, 20));
    EXPECT_FALSE(button.isPixmapMode());
    // All the files load here, but the rectangle starts at 100, 100 and so lies wholly outside the
    // 40 x 20 image, which leaves nothing to cut out.
    button.setPixmaps(normal, pressed, hover, QString(), QRect(100, 100, 10, 10));
    EXPECT_FALSE(button.isPixmapMode());

    button.setPixmaps(normal, pressed, hover, QString(), QRect(0, 0, 40, 20));
    // Stops the test here if the mode is off, because the colours below are read from the brush's
    // texture.
    ASSERT_TRUE(button.isPixmapMode());
    button.setCheckable(true);
    button.resize(40, 20);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // One pixel is enough because each image has a single colour.
    auto colour = [&button] { return button.currentBrush().texture().toImage().pixelColor(5, 5); };
    QEvent leave(QEvent::Leave);
    // The real cursor may happen to rest over the new window, so a leave event first puts the
    // button into a known state.
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(colour(), QColor(Qt::blue));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(colour(), QColor(Qt::green));

    // A click checks it: released and left, it keeps the pressed image.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.isChecked());
    EXPECT_EQ(colour(), QColor(Qt::red));
    // sendEvent does not delete the event, so the one on the stack can be sent again.
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(colour(), QColor(Qt::red));
    button.setChecked(false);
    // The button was left before it was unchecked, so it falls back to the normal image and not to
    // the hover one.
    EXPECT_EQ(colour(), QColor(Qt::blue));
}
