// The main window and its tab bar through the real library (administrator logged in): one tab
// per function, the overflow of a 1000-pixel window and its menu, tab titles on two lines,
// closing the current tab, tabs dragged out into a window of their own and back, and what a
// closing window records.
#include "../ground/FacadeTestSupport.h"
#include "MainWindowTestSupport.h"
#include "WaitUntil.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "shell/CMainTab.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QCursor>
#include <QDebug>

#include <algorithm>
#include <climits>

namespace {

[[maybe_unused]] const auto* const g_orvaneMainWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kPlayback = CFuncWidgetManager::FuncPlayback;

// Drops `mime` on `target` as a drag's drop does; the event as the target left it.
struct sDropResult {
    bool accepted;
    Qt::DropAction action;
};
sDropResult dropOn(QWidget* target, const QMimeData* mime)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, allowed, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return {false, Qt::IgnoreAction};
    QDropEvent drop(QPointF(at), allowed, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

QString tabText(CMainTabBar* bar, int id)
{
    CMainTab* tab = bar->tab(id);
    return tab ? tab->button()->text() : QString();
}

using MainWindow = MainWindowFixture;

TEST_F(MainWindow, SelectingAFunctionTwiceAddsOneTabAndOnePage)
{
    EXPECT_EQ(bar()->visibleTabs(), QList<int>{0});
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("HomeWidget"));

    clickHomeButton(*m_window, kPlayback);
    clickHomeButton(*m_window, kPlayback);

    EXPECT_EQ(bar()->visibleTabs(), (QList<int>{0, kPlayback}));
    EXPECT_EQ(tabText(bar(), kPlayback), QStringLiteral("Playback"));
    EXPECT_EQ(bar()->currentId(), kPlayback);
    EXPECT_EQ(m_window->pageStack()->count(), 2);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-7"));

    // The Home tab brings the home page back.
    QTest::mouseClick(bar()->tab(0)->button(), Qt::LeftButton);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("HomeWidget"));
    EXPECT_EQ(bar()->currentId(), 0);
}

// The device tree's Config entry opens Device Config in the window the operator works in.
TEST_F(MainWindow, TheTreesConfigRequestOpensDeviceConfig)
{
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    emit CGlobalLogic::instance()->config(1);
    EXPECT_EQ(bar()->currentId(), CFuncWidgetManager::FuncDeviceConfig);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-13"));
}

TEST_F(MainWindow, FunctionsWithoutAnEntryOrAWindowShowNoPage)
{
    // 16 (the cloud form) and 34 (the tip) are never pages of a main window.
    for (int id : {16, 34, 40, -1}) {
        m_window->onSelectedFuction(id);
        EXPECT_EQ(bar()->tab(id), nullptr) << id;
    }
    // A function whose window is not part of the program: a tab, but the page stays.
    CFuncWidgetManager::instance()->setWindowFactory(9, [](int) { return nullptr; });
    m_window->onSelectedFuction(9);
    EXPECT_EQ(bar()->currentId(), 9);
    EXPECT_EQ(m_window->pageStack()->count(), 1);
}

// What the strip shows of its tabs, measured on the widgets: the current tab is always shown,
// shown and waiting tabs keep the strip's order, and a tab waits in the menu only when it does
// not fit the room left between the last shown tab and the buttons.
static void expectPacked(CMainTabBar* bar, const QList<int>& order)
{
    const QList<int> shown = bar->visibleTabs();
    const QList<int> waiting = bar->hiddenTabs();
    EXPECT_TRUE(shown.contains(bar->currentId())) << bar->currentId();
    const auto inOrder = [&order](const QList<int>& ids) {
        for (int i = 1; i < ids.size(); ++i)
            if (order.indexOf(ids[i - 1]) >= order.indexOf(ids[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(inOrder(shown)) << QDebug::toString(shown).toStdString();
    EXPECT_TRUE(inOrder(waiting)) << QDebug::toString(waiting).toStdString();
    EXPECT_EQ(shown.size() + waiting.size(), order.size());
    int right = 0;
    for (int id : shown) {
        CMainTab* tab = bar->tab(id);
        EXPECT_TRUE(tab->isVisible()) << id;
        // Left to right in the order they are listed.
        EXPECT_GT(tab->geometry().left(), right - 1) << id;
        right = tab->geometry().right() + 1;
    }
    EXPECT_EQ(bar->hiddenTabsButton()->isVisible(), !waiting.isEmpty());
    if (waiting.isEmpty())
        return;
    int narrowest = INT_MAX;
    for (int id : waiting) {
        EXPECT_FALSE(bar->tab(id)->isVisible()) << id;
        narrowest = std::min(narrowest, bar->tab(id)->sizeHint().width());
    }
    const int free = bar->hiddenTabsButton()->geometry().left() - right;
    EXPECT_LT(free, narrowest) << "room for another tab is left empty";
}

// Tabs are laid out from their real widths and the strip's real room; the ones that do not fit
// wait in the overflow menu, and one taken back from it keeps its place in the order.
TEST_F(MainWindow, TabsBeyondTheRoomOfTheBarGoToTheOverflowMenuInTheirOrder)
{
    m_window->resize(1000, 720);
    ASSERT_TRUE(waitUntil([&] { return bar()->width() == 1000; }));
    const QList<int> added{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 35, 36, 37};
    for (int id : added)
        m_window->onSelectedFuction(id);
    // Home first, then the closable tabs, newest first.
    QList<int> order{0};
    for (auto id = added.rbegin(); id != added.rend(); ++id)
        order.append(*id);
    QCoreApplication::processEvents();
    expectPacked(bar(), order);
    ASSERT_FALSE(bar()->hiddenTabs().isEmpty()) << "fourteen tabs fit a 1000-pixel strip";
    EXPECT_EQ(bar()->currentId(), 37);

    // The oldest tab taken back from the menu is shown at its own place and is current; the
    // others stay in their order.
    QMenu* menu = bar()->buildHiddenTabMenu();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Device Manager"));
    menu->actions().last()->trigger();
    delete menu;
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->currentId(), 6);
    EXPECT_EQ(bar()->visibleTabs().last(), 6);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-6"));
    expectPacked(bar(), order);

    // Narrower and wider: the current tab stays, the room is used.
    for (int width : {900, 1280, 1900}) {
        SCOPED_TRACE(width);
        m_window->resize(width, 720);
        ASSERT_TRUE(waitUntil([&] { return bar()->width() == width; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar()->currentId(), 6);
        expectPacked(bar(), order);
    }
}

TEST_F(MainWindow, LongTabTitlesBreakBeforeTheirFirstBlankFromIndexFive)
{
    struct Case {
        const char* title;
        const char* shown;
        bool twoLines;
    };
    const Case cases[] = {
        {"Record Settings", "Record Settings", false},         // 15 characters
        {"Alarm Information", "Alarm\n Information", true},    // 17, blank at 5
        {"Log of all devices", "Log of\n all devices", true},  // blanks at 3 and 6
        {"Abcd Efghijklmnopqr", "Abcd Efghijklmnopqr", false}, // the only blank before index 5
        {"Monitor(1)", "Monitor(1)", false},
    };
    int id = 100;
    for (const Case& c : cases) {
        bar()->addTab(QString::fromUtf8(c.title), QIcon(), true, nullptr, ++id);
        CMainTab* tab = bar()->tab(id);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->button()->text(), QString::fromUtf8(c.shown)) << c.title;
        EXPECT_EQ(tab->button()->styleSheet().contains(QStringLiteral("9px")), c.twoLines) << c.title;
        EXPECT_EQ(tab->button()->iconSize(), c.twoLines ? QSize(40, 35) : QSize(40, 38)) << c.title;
    }
}

TEST_F(MainWindow, ClosingTheCurrentTabMakesHomeCurrent)
{
    clickHomeButton(*m_window, kPlayback);
    ASSERT_EQ(bar()->currentId(), kPlayback);
    QSignalSpy selected(bar(), &CMainTabBar::selectedFunction);

    // The close button shows while the mouse is over the tab.
    CMainTab* tab = bar()->tab(kPlayback);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), tab->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(tab, &enter);
    ASSERT_TRUE(tab->closeButton()->isVisible());
    QTest::mouseClick(tab->closeButton(), Qt::LeftButton);

    EXPECT_EQ(bar()->tab(kPlayback), nullptr);
    EXPECT_EQ(bar()->visibleTabs(), QList<int>{0});
    EXPECT_EQ(bar()->currentId(), 0);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("HomeWidget"));
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(MainWindow, TabDraggedOntoAPageOpensInAWindowOfItsOwnAndComesBack)
{
    clickHomeButton(*m_window, kPlayback);
    CMainTab* tab = bar()->tab(kPlayback);
    QWidget* page = m_window->pageStack()->currentWidget();
    ASSERT_EQ(page->objectName(), QStringLiteral("page-7"));

    // Dropped on a function window: accepted as a move, which the tab reads as "out".
    CTabMimeData mime(tab);
    const sDropResult result = dropOn(page, &mime);
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.action, Qt::MoveAction);
    tab->dragFinished(result.action);

    const QList<QWidget*> detached = CFuncWidgetManager::instance()->detachedWindows();
    ASSERT_EQ(detached.size(), 1);
    auto* other = qobject_cast<COrvaneMainWidget*>(detached.first());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(other->isDetached());
    EXPECT_EQ(other->tabBar()->visibleTabs(), (QList<int>{0, kPlayback}));
    EXPECT_EQ(other->tabBar()->currentId(), kPlayback);
    EXPECT_EQ(currentPage(*other), QStringLiteral("page-7"));
    EXPECT_EQ(page->window(), other);
    // The main window lost the tab, kept Home and shows it.
    EXPECT_EQ(bar()->visibleTabs(), QList<int>{0});
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("HomeWidget"));

    // Dropped on the main window's bar, the tab moves back; the other window keeps its Home.
    CTabMimeData back(other->tabBar()->tab(kPlayback));
    const sDropResult backResult = dropOn(bar(), &back);
    ASSERT_TRUE(backResult.accepted);
    EXPECT_EQ(backResult.action, Qt::TargetMoveAction);
    EXPECT_EQ(bar()->currentId(), kPlayback);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-7"));
    EXPECT_EQ(page->window(), m_window.get());
    EXPECT_EQ(other->tabBar()->visibleTabs(), QList<int>{0});
    EXPECT_TRUE(other->isVisible());
}

// A tab dropped on the desktop opens its window at the cursor, but never partly off the screen,
// and the new window belongs to the one it came from.
TEST_F(MainWindow, TabDroppedNearTheScreensEdgeOpensItsWindowOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct Case {
        const char* name;
        QPoint cursor;
    } cases[] = {
        {"inside", screen.topLeft() + QPoint(20, 30)},
        {"near the bottom-right corner", screen.bottomRight() - QPoint(10, 10)},
        {"near the right edge", QPoint(screen.right() - 5, screen.top() + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickHomeButton(*m_window, kPlayback);
        QCursor::setPos(c.cursor);
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == c.cursor; }));
        bar()->tab(kPlayback)->dragFinished(Qt::IgnoreAction); // dropped on the desktop
        const QList<QWidget*> detached = CFuncWidgetManager::instance()->detachedWindows();
        ASSERT_FALSE(detached.isEmpty());
        QWidget* other = detached.last();
        // As much of it on the screen as fits there.
        const QRect seen = other->geometry().intersected(screen);
        EXPECT_EQ(seen.width(), std::min(other->width(), screen.width())) << other->x();
        EXPECT_EQ(seen.height(), std::min(other->height(), screen.height())) << other->y();
        if (screen.contains(QRect(c.cursor, other->size()))) {
            EXPECT_EQ(other->pos(), c.cursor);
        }
        EXPECT_EQ(other->windowHandle()->transientParent(), m_window->windowHandle());
        clickHomeButton(*m_window, kPlayback); // the page comes back for the next case
    }
}

TEST_F(MainWindow, SelectingADetachedFunctionFromHomeMovesItsPageBack)
{
    clickHomeButton(*m_window, kPlayback);
    bar()->tab(kPlayback)->dragFinished(Qt::IgnoreAction); // dropped on the desktop
    const QList<QWidget*> detached = CFuncWidgetManager::instance()->detachedWindows();
    ASSERT_EQ(detached.size(), 1);
    auto* other = static_cast<COrvaneMainWidget*>(detached.first());
    ASSERT_EQ(currentPage(*other), QStringLiteral("page-7"));

    clickHomeButton(*m_window, kPlayback);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-7"));
    EXPECT_EQ(bar()->currentId(), kPlayback);
    EXPECT_EQ(other->tabBar()->visibleTabs(), QList<int>{0});
    EXPECT_EQ(currentPage(*other), QStringLiteral("HomeWidget"));
}

TEST_F(MainWindow, DropsThatAreNoTabDragAreLeftAlone)
{
    clickHomeButton(*m_window, kPlayback);
    CMainTab* tab = bar()->tab(kPlayback);
    QWidget* page = m_window->pageStack()->currentWidget();

    // A channel from the device tree (item rows) or a drag carrying an "id" is not a tab.
    QMimeData rows;
    rows.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArrayLiteral("x"));
    EXPECT_FALSE(dropOn(page, &rows).accepted);
    CTabMimeData withId(tab);
    withId.setData(QStringLiteral("id"), QByteArrayLiteral("3"));
    EXPECT_FALSE(dropOn(page, &withId).accepted);

    // A tab dropped on its own bar stays where it was.
    CTabMimeData own(tab);
    const sDropResult result = dropOn(bar(), &own);
    EXPECT_EQ(result.action, Qt::LinkAction);
    tab->dragFinished(result.action);
    EXPECT_EQ(bar()->visibleTabs(), (QList<int>{0, kPlayback}));
    EXPECT_TRUE(CFuncWidgetManager::instance()->detachedWindows().isEmpty());

    // Home is not closable: dragging it out does nothing.
    QTest::mouseClick(bar()->tab(0)->button(), Qt::LeftButton);
    QTest::mousePress(bar()->tab(0)->button(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(bar()->tab(0)->button(), QPoint(60, 60));
    QTest::mouseRelease(bar()->tab(0)->button(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(CFuncWidgetManager::instance()->detachedWindows().isEmpty());
}

TEST_F(MainWindow, OnlyTheMainWindowsCloseEndsTheRun)
{
    clickHomeButton(*m_window, kPlayback);
    bar()->tab(kPlayback)->dragFinished(Qt::IgnoreAction);
    auto* other = static_cast<COrvaneMainWidget*>(CFuncWidgetManager::instance()->detachedWindows().first());
    CFuncWidgetManager::instance()->setPreviewPageState(0, true);
    CGlobalData::instance()->setPreviewPageOpen(0, false);
    const int logouts = logRows("operateLogInfo", QStringLiteral("SubLogType = 2"));

    // A detached window closed by its close button records its logout and nothing of the run.
    QTest::mouseClick(other->tabBar()->findChild<QToolButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(logRows("operateLogInfo", QStringLiteral("SubLogType = 2")), logouts + 1);
    EXPECT_FALSE(CGlobalData::instance()->getPreviewPageOpen(0));

    // The main window's close notes the open live-view pages for the preview file.
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(logRows("operateLogInfo", QStringLiteral("SubLogType = 2")), logouts + 2);
    EXPECT_TRUE(CGlobalData::instance()->getPreviewPageOpen(0));
    CGlobalData::instance()->reset();
}

TEST_F(MainWindow, TheMaximiseButtonFillsTheScreenAndGivesTheGeometryBack)
{
    const QRect normal = m_window->geometry();
    auto* max = bar()->findChild<QToolButton*>(QStringLiteral("BtnMax"));
    ASSERT_NE(max, nullptr);
    QTest::mouseClick(max, Qt::LeftButton);
    // The offscreen screen is narrower than the window's smallest width: corner and height tell.
    const QRect screen = m_window->screen()->availableGeometry();
    EXPECT_EQ(m_window->geometry().topLeft(), screen.topLeft());
    EXPECT_EQ(m_window->geometry().height(), screen.height());
    EXPECT_TRUE(max->isChecked());
    EXPECT_EQ(max->toolTip(), QStringLiteral("Normal"));
    // Remembered for the next start, which opens the window maximised through the same button.
    EXPECT_EQ(CAppSettings::getWindowStatus(), COrvaneMainWidget::kStatusMaximized);
    {
        auto next = std::make_unique<COrvaneMainWidget>(nullptr, Qt::FramelessWindowHint, 0);
        next->resize(1080, 720);
        next->showAsStored();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(next.get()));
        EXPECT_TRUE(next->tabBar()->isMaximized());
        EXPECT_EQ(next->geometry().topLeft(), screen.topLeft());
        EXPECT_EQ(next->geometry().height(), screen.height());
    }
    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_EQ(m_window->geometry(), normal);
    EXPECT_FALSE(max->isChecked());
    EXPECT_EQ(max->toolTip(), QStringLiteral("Max"));
    EXPECT_EQ(CAppSettings::getWindowStatus(), COrvaneMainWidget::kStatusNormal);
    // A detached window's button changes nothing of what the main window stores.
    auto detached = makeWindow(1);
    QTest::mouseClick(detached->tabBar()->findChild<QToolButton*>(QStringLiteral("BtnMax")), Qt::LeftButton);
    EXPECT_EQ(CAppSettings::getWindowStatus(), COrvaneMainWidget::kStatusNormal);
}

TEST_F(MainWindow, ADetachedWindowWhoseLastTabLeavesCloses)
{
    auto window = makeWindow(1);
    window->tabBar()->removeTab(0, false);
    EXPECT_FALSE(window->isVisible());
}

// The desktop alarm tip of a maximised main window lies over none of the window's controls: a
// page with buttons along its bottom (OK and Cancel of a configuration page, Playback's Search,
// the TV wall's New, Modify and Delete) keeps them clear, and the tip follows the window's
// state until the operator drags it somewhere of their own.
TEST_F(MainWindow, TheAlarmTipOfAMaximisedWindowCoversNoneOfItsButtons)
{
    clickHomeButton(*m_window, kPlayback);
    QWidget* page = m_window->pageStack()->currentWidget();
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    for (const char* text : {"New", "Modify", "Search", "", "OK", "Cancel"}) {
        if (*text)
            row->addWidget(new QPushButton(QLatin1String(text), page));
        else
            row->addStretch();
    }
    // The offscreen screen is lower than the home page's natural height: the pages give up the
    // height here that a full-HD screen leaves them.
    for (int index = 0; index < m_window->pageStack()->count(); ++index)
        m_window->pageStack()->widget(index)->setMinimumSize(1, 1);
    CDesktopInfoTipWidget tip;
    tip.onUpdateUnprocessedInfoNum(3, 3);
    tip.followWindow(m_window.get());
    tip.show();

    // The first control of the window the tip lies over, or null.
    const auto covered = [&] {
        for (QWidget* control : m_window->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control))
                continue;
            if (!control->isVisible() || control->width() == 0)
                continue;
            const QRect area(control->mapToGlobal(QPoint(0, 0)), control->size());
            if (area.intersects(tip.frameGeometry()))
                return control;
        }
        return static_cast<QWidget*>(nullptr);
    };
    const QRect screen = m_window->screen()->availableGeometry();
    m_window->showMaximized();
    // It lies over the window (the screen has no room beside it), clear of the pages' buttons.
    ASSERT_TRUE(waitUntil([&] {
        return m_window->isMaximized() && !covered() && screen.contains(tip.frameGeometry())
            && m_window->frameGeometry().contains(tip.frameGeometry());
    })) << "covers "
        << (covered() ? covered()->objectName().toStdString() + " " + covered()->metaObject()->className() : "nothing")
        << " at " << tip.frameGeometry().x() << "," << tip.frameGeometry().y();
    for (QPushButton* button : page->findChildren<QPushButton*>())
        EXPECT_LT(button->mapToGlobal(QPoint(0, button->height())).y(), tip.frameGeometry().top() + 1);

    // Hidden from its menu, it gives the caption line's room back; shown, it takes it again.
    auto* caption = m_window->findChild<QLabel*>(QStringLiteral("Licence"));
    ASSERT_NE(caption, nullptr);
    EXPECT_GE(caption->height(), tip.height());
    tip.onSetAlarmTipWidget();
    EXPECT_TRUE(waitUntil([&] { return caption->height() < tip.height(); }));
    tip.onSetAlarmTipWidget();
    EXPECT_TRUE(waitUntil([&] { return caption->height() >= tip.height() && !covered(); }));

    // Dragged away by the operator, it stays where it was put as the window changes, and the
    // line is given back.
    QTest::mousePress(&tip, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&tip, QPoint(-200, -300));
    QTest::mouseRelease(&tip, Qt::LeftButton, {}, QPoint(-200, -300));
    const QPoint put = tip.pos();
    m_window->showNormal();
    ASSERT_TRUE(waitUntil([&] { return !m_window->isMaximized() && caption->height() < tip.height(); }));
    EXPECT_EQ(tip.pos(), put);
}

// Beside a window that leaves the screen room for it, right of it first, level with its bottom.
TEST(DesktopTipPlace, BesideTheWindowWhereTheScreenHasRoom)
{
    const QSize tip(141, 45);
    const QRect screen(0, 0, 1920, 1040);
    const struct {
        const char* what;
        QRect window;
        QRect expected; // null: no room beside it
    } cases[] = {
        {"centred", QRect(320, 100, 1280, 800), QRect(1610, 845, 141, 45)},
        {"at the right edge", QRect(600, 100, 1320, 800), QRect(449, 845, 141, 45)},
        {"filling the screen", QRect(0, 0, 1920, 1040), QRect()},
        {"reaching below the screen", QRect(320, 600, 1280, 800), QRect(1610, 985, 141, 45)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDesktopInfoTipWidget::besideWindow(tip, c.window, screen), c.expected);
    }
}

} // namespace

// The skin menu names the skins in the operator's words, the current one ticked; the folder
// names are only the stored keys.
TEST_F(MainWindow, TheSkinMenuNamesItsSkinsInWords)
{
    QStringList entries;
    QTimer::singleShot(0, bar(), [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (const QAction* action : menu->actions())
            entries << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        menu->close();
    });
    QTest::mouseClick(bar()->findChild<QToolButton*>(QStringLiteral("BtnSkin")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 10000);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"Dark*", "Light"}));
}
