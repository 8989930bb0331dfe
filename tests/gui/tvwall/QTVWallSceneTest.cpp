// The TV wall and its decoder items under the mouse: drops from the tree models' own drag
// data, moving and resizing within the wall, what reaches the scheme's window records, and the
// signals the decoder window listens to.
#include "tvwall/CDecoderItem.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/DecoderDragStream.h"
#include "tvwall/EResizeFocus.h"
#include "tvwall/QTVWallScene.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"
#include "DoubleClick.h"

#include <QApplication>
#include <QDataStream>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rows as CModelManager fills trees 2 and 3.
QStandardItem* decoderRow(int id, const QString& name)
{
    // The caller gets an unowned item; appendRow hands it to a model. A decoder row differs from
    // cameraRow only in device type (3 against 2) and model number.
    auto* item = new QStandardItem(name);
    item->setData(name, ItemRole::Name);
    item->setData(id, ItemRole::Id);
    item->setData(NodeKind::Device, ItemRole::Kind);
    item->setData(3, ItemRole::TreeDeviceType);
    item->setData(ModelNo::DecoderTree, ItemRole::ModelNumber);
    return item;
}

QStandardItem* cameraRow(int id, const QString& name)
{
    auto* item = new QStandardItem(name);
    item->setData(name, ItemRole::Name);
    item->setData(id, ItemRole::Id);
    item->setData(NodeKind::Device, ItemRole::Kind);
    // Type 2 is what the DragStream test reads back from a camera record, and a drag holding such
    // a row is refused at the move.
    item->setData(2, ItemRole::TreeDeviceType);
    item->setData(ModelNo::SourceTree, ItemRole::ModelNumber);
    return item;
}

// Puts a scene with an editable, empty scheme behind a real view and feeds it synthetic drag and
// mouse events. Tests then compare three things that have to agree: the item on the wall, its
// record in m_program, and the signals or toast that came out.
class Wall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scene = std::make_unique<QTVWallScene>();
        m_scene->setSceneRect(0, 0, 2000, 1000);
        m_view = std::make_unique<QGraphicsView>(m_scene.get());
        // Scroll bars, frame and centring would all shift the viewport against the scene. With
        // them off and the view fixed at the scene's 2000 x 1000, a view point such as (300, 200)
        // is also scene point (300, 200), which the expected record values rely on.
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_view->setFixedSize(2000, 1000);
        m_view->show();
        // A failed ASSERT here ends SetUp and gtest skips the test body, so events are not sent to
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // A drop needs both a scheme to write into and edit status, so both are set before a test
        // starts.
        m_scene->setPreProgram(&m_program);
        m_scene->setEditStatus(true);
        // The row numbers are what drag() takes: 0 is decoder 11, 1 is decoder 12 and 2 is camera
        // 21.
        m_models.appendRow(decoderRow(11, QStringLiteral("Dec A")));
        m_models.appendRow(decoderRow(12, QStringLiteral("Dec B")));
        m_models.appendRow(cameraRow(21, QStringLiteral("Cam")));
    }
    void TearDown() override
    {
        // The view refers to the scene, so it goes first.
        m_view.reset();
        m_scene.reset();
    }
    // Lets the model encode its own rows, so the tests use the bytes a tree would really produce.
    // The caller owns the result; dropAt and dropInScene take it over.
    QMimeData* drag(const QList<int>& rows) const
    {
        QModelIndexList indexes;
        for (int row : rows)
            indexes << m_models.index(row, 0);
        return m_models.mimeData(indexes);
    }
    // A whole drag through the view at a view point: enter, move, drop. The drop's accept state.
    bool dropAt(QMimeData* mime, QPoint at, bool* moveAccepted = nullptr)
    {
        // The events only borrow the mime data, so it is held here until the last one has been
        // handled, then freed. Callers can therefore pass drag() or a bare new QMimeData directly.
        std::unique_ptr<QMimeData> owned(mime);
        QWidget* target = m_view->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (moveAccepted)
            *moveAccepted = move.isAccepted();
        // Sent whatever the move answered, whereas in a real drag a refused move normally means no
        // drop. That is how rows {0, 2} can be refused at the move and still place decoder 11
        // here.
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // A drop straight into the scene at a scene point with fractions.
    void dropInScene(QMimeData* mime, QPointF at)
    {
        // Goes past the view because dropAt takes a QPoint, which cannot carry 10.7. No enter or
        // move comes first, so the drop has to work from its own mime data and scene position.
        std::unique_ptr<QMimeData> owned(mime);
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(at);
        drop.setMimeData(mime);
        drop.setPossibleActions(Qt::CopyAction);
        drop.setProposedAction(Qt::CopyAction);
        QApplication::sendEvent(m_scene.get(), &drop);
    }
    // Rounds to whole view pixels, so mouse steps with fractions reach the scene as integers.
    QPoint viewPoint(QPointF scenePoint) const { return m_view->mapFromScene(scenePoint); }
    // `button` is the one that caused the event and `buttons` the ones still down after it: both
    // are set for a press, a move has no causing button, and a release no longer lists its own.
    void mouse(QEvent::Type type, QPointF scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint at = viewPoint(scenePoint);
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    // Press at `from`, move in steps to `to`, release there.
    void dragMouse(QPointF from, QPointF to, int steps = 4)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The last step, i == steps, lands exactly on `to`. The step size matters because the wall
        // accepts or refuses each step by itself: a drag of 1840 in 20 steps moves 92 at a time.
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // at() throws on a bad index, so a missing record fails the test instead of reading past the
    // end. The reference lasts only as long as the record stays in the scheme.
    const PreProgramWnd& record(int index) const { return *m_program.windows.at(static_cast<std::size_t>(index)); }
    // With no message box created yet the text reads as empty, the same as no message.
    QString toast() const { return FancyMessageBox::instance() ? FancyMessageBox::instance()->text() : QString(); }

    // Declared before the scene, so it is destroyed after it; the scene keeps a plain pointer to
    // this scheme.
    PreProgram m_program;
    QStandardItemModel m_models;
    std::unique_ptr<QTVWallScene> m_scene;
    std::unique_ptr<QGraphicsView> m_view;
};

TEST_F(Wall, DropsAddDecodersOnlyAndOnlyOnce)
{
    struct Case {
        const char* what;
        QList<int> rows;
        bool editing;
        int items; // on the wall afterwards
        bool moveAccepted;
    } cases[] = {
        {"one decoder", {0}, true, 1, true},     {"not editing", {0}, false, 0, true},
        {"a camera", {2}, true, 0, false},       {"decoder then camera", {0, 2}, true, 1, false},
        {"two decoders", {0, 1}, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, since a decoder already on the wall would not be
        // added again. On the first pass there is nothing to remove.
        m_scene->removeWnd(11);
        m_scene->removeWnd(12);
        ASSERT_TRUE(m_program.windows.empty());
        m_scene->setEditStatus(c.editing);
        // The message box outlives a case, so an old "Not Edit Status!" would otherwise count
        // against the next one.
        if (FancyMessageBox::instance())
            FancyMessageBox::instance()->setText(QString());
        bool moveAccepted = false;
        dropAt(drag(c.rows), QPoint(300, 200), &moveAccepted);
        EXPECT_EQ(m_scene->itemCount(), c.items);
        EXPECT_EQ(static_cast<int>(m_program.windows.size()), c.items);
        // The move is judged by the dragged rows alone: one decoder is accepted even outside edit
        // status, and one camera among the rows refuses it. Edit status only counts at the drop.
        EXPECT_EQ(moveAccepted, c.moveAccepted);
        // Compares both ways: the message has to appear outside edit status and must not appear
        // while editing, not even for a refused camera.
        EXPECT_EQ(toast() == QStringLiteral("Not Edit Status!"), !c.editing);
        for (const auto& wnd : m_program.windows) {
            // Two decoders from one drag both land on the drop point, one over the other.
            EXPECT_EQ(wnd->left, 300);
            EXPECT_EQ(wnd->top, 200);
        }
    }
    m_scene->setEditStatus(true);
    m_scene->removeWnd(11);
    m_scene->removeWnd(12);
    dropAt(drag({0}), QPoint(10, 10));
    // Decoder 11 is already on the wall, so this drop neither adds a second item nor moves the
    // first: left stays 10, not 500.
    dropAt(drag({0}), QPoint(500, 500));
    EXPECT_EQ(m_scene->itemCount(), 1) << "the same decoder twice";
    EXPECT_EQ(record(0).left, 10);
}

TEST_F(Wall, DropPointIsTruncatedAndTheItemKeptInsideTheWall)
{
    // Right and bottom are inclusive, so a 100 x 80 item dropped at (10.7, 20.2) covers 10 to 109
    // and 20 to 99; rounding would have given 11. At (1990, 990) it is pushed back to 2000 - 100 =
    // 1900 and 1000 - 80 = 920.
    struct Case {
        QPointF at;
        int left, top, right, bottom;
    } cases[] = {
        {{10.7, 20.2}, 10, 20, 109, 99},
        {{-5, -5}, 0, 0, 99, 79},
        {{1990, 990}, 1900, 920, 1999, 999},
    };
    for (const Case& c : cases) {
        m_scene->removeWnd(11);
        dropInScene(drag({0}), c.at);
        ASSERT_EQ(m_program.windows.size(), 1u);
        const PreProgramWnd& wnd = record(0);
        EXPECT_EQ(QList<int>({wnd.left, wnd.top, wnd.right, wnd.bottom}),
                  QList<int>({c.left, c.top, c.right, c.bottom}))
            << c.at.x() << "," << c.at.y();
        EXPECT_EQ(wnd.name, QStringLiteral("Dec A"));
        EXPECT_EQ(m_scene->item(11)->pos(), QPointF(c.left, c.top));
    }
    // The one dropped at the corner moves away from it.
    dragMouse({1950, 960}, {1850, 900});
    EXPECT_EQ(record(0).left, 1800);
    EXPECT_EQ(record(0).top, 860);
}

TEST_F(Wall, DamagedOrForeignDragsPlaceNothing)
{
    QByteArray truncated;
    {
        QDataStream out(&truncated, QIODevice::WriteOnly);
        // These roles would describe decoder 11 if whole, so only the damage can be the reason for
        // placing nothing.
        QMap<int, QVariant> roles{{ItemRole::TreeDeviceType, 3}, {ItemRole::Id, 11}, {ItemRole::ModelNumber, 2}};
        out << 0 << 0 << roles;
    }
    // The stream ends with a four-byte int; cutting three bytes leaves that last value unfinished,
    // and the record with it.
    truncated.chop(3);
    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        // Claims over two billion roles and supplies none, so a reader that believed the count
        // would go far past the data.
        out << 0 << 0 << quint32(0x7fffffff);
    }
    for (const QByteArray& bytes : {truncated, hugeCount}) {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(DecoderDrag::kMimeType), bytes);
        dropAt(mime, QPoint(100, 100));
        EXPECT_EQ(m_scene->itemCount(), 0);
    }
    // Has no item-model format at all, only text that happens to spell a decoder's id.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("11"));
    dropAt(text, QPoint(100, 100));
    // A decoder row of another model is no decoder of this window.
    QStandardItemModel other;
    other.appendRow(decoderRow(13, QStringLiteral("Elsewhere")));
    // Everything else still matches an acceptable decoder row, so the model number alone causes
    // the refusal.
    other.item(0)->setData(0, ItemRole::ModelNumber);
    dropAt(other.mimeData({other.index(0, 0)}), QPoint(100, 100));
    EXPECT_EQ(m_scene->itemCount(), 0);
    EXPECT_TRUE(m_program.windows.empty());
}

TEST_F(Wall, MovingAndResizingStayOnTheWallAndWriteTheRecord)
{
    dropAt(drag({0}), QPoint(400, 300));
    CDecoderItem* item = m_scene->item(11);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemWidth(), 100);
    EXPECT_EQ(item->itemHeight(), 80);

    // The preview follows the mouse in steps; a step that would leave the wall is refused, so
    // the item stops at its last place inside.
    struct Case {
        const char* what;
        QPointF from, to;
        int steps;
        int left, top, right, bottom;
    } cases[] = {
        {"move", {450, 340}, {550, 390}, 20, 500, 350, 599, 429},
        // The bottom-right handle sits at (W - 2s - 1, H - 2s - 1) inside the item.
        {"grow from the bottom-right handle", {588, 418}, {638, 438}, 20, 500, 350, 649, 449},
        {"a box below 20 is refused", {638, 438}, {510, 360}, 1, 500, 350, 649, 449},
        {"against the right border", {560, 400}, {2400, 400}, 20, 1788, 350, 1937, 449},
        {"against the top border", {1850, 400}, {1850, -300}, 20, 1788, 0, 1937, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dragMouse(c.from, c.to, c.steps);
        const PreProgramWnd& wnd = record(0);
        EXPECT_EQ(QList<int>({wnd.left, wnd.top, wnd.right, wnd.bottom}),
                  QList<int>({c.left, c.top, c.right, c.bottom}));
        EXPECT_EQ(item->pos(), QPointF(wnd.left, wnd.top));
        // The preview exists only during a drag; after the release the item itself holds the new
        // box.
        EXPECT_EQ(item->preview(), nullptr);
    }
    // A gradual shrink ends at the smallest box the wall allows.
    dragMouse({1788 + 138, 88}, {1788 + 10, 10}, 40);
    EXPECT_GE(record(0).right - record(0).left + 1, 32);
    EXPECT_GE(record(0).bottom - record(0).top + 1, 32);
    EXPECT_LT(record(0).right - record(0).left + 1, 150);
    // Resizing from the top-left handle across the border is refused the same way: the drawn
    // box stays on the wall (the item's margin may reach past it).
    item->setPos(800, 300);
    const QPointF topLeftHandle = item->pos() + QPointF(CDecoderItem::kHandleSize + 2, CDecoderItem::kHandleSize + 2);
    dragMouse(topLeftHandle, topLeftHandle + QPointF(0, -400), 8);
    // The drawn box starts one handle size inside the item, so the record's top may go down to -6
    // while the box itself is still at 0.
    EXPECT_GE(record(0).top + CDecoderItem::kHandleSize, 0);
    EXPECT_LT(record(0).top, 300);
}

TEST_F(Wall, OutsideEditStatusOnlyTheClicksGetThrough)
{
    dropAt(drag({0}), QPoint(400, 300));
    CDecoderItem* item = m_scene->item(11);
    // Switched off only after the drop, which needs edit status to place the item.
    m_scene->setEditStatus(false);
    QSignalSpy right(m_scene.get(), &QTVWallScene::rightClicked);
    QSignalSpy twice(m_scene.get(), &QTVWallScene::doubleClicked);
    // The same gesture moves the item in edit status; here it must leave position, record and
    // selection untouched.
    dragMouse({450, 340}, {700, 600});
    EXPECT_EQ(item->pos(), QPointF(400, 300));
    EXPECT_EQ(record(0).left, 400);
    EXPECT_FALSE(item->isSelected());
    mouse(QEvent::MouseButtonPress, {450, 340}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {450, 340}, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(right.size(), 1);
    // The signal carries the decoder's id from its record, not an index.
    EXPECT_EQ(right.at(0).at(0).value<long>(), 11);
    doubleClickAt(m_view->viewport(), viewPoint({450, 340}));
    ASSERT_GE(twice.size(), 1);
    EXPECT_EQ(twice.at(0).at(0).value<long>(), 11);

    // In edit status a left release never reaches the menu; a right one still does.
    m_scene->setEditStatus(true);
    // Drops the right click recorded above, so the check below speaks only of the left drag.
    right.clear();
    dragMouse({450, 340}, {460, 350});
    EXPECT_TRUE(right.isEmpty());
}

TEST_F(Wall, HandlesShowOnlyOnASelectedItemInEditStatus)
{
    dropAt(drag({0}), QPoint(400, 300));
    CDecoderItem* item = m_scene->item(11);
    auto shown = [item] {
        int visible = 0;
        for (EResizeFocus* handle : item->handles())
            visible += handle->isVisible();
        return visible;
    };
    EXPECT_EQ(shown(), 0);
    item->setSelected(true);
    EXPECT_EQ(shown(), 8);
    // With a handle size of 6, the corner handle sits at 100 - 2 * 6 - 1 = 87 and 80 - 13 = 67.
    // The top one is centred at 50 - 3 - 1 = 46, and 6 + 1 = 7 down.
    EXPECT_EQ(item->handles().at(EResizeFocus::BottomRight)->pos(), QPointF(100 - 13, 80 - 13));
    EXPECT_EQ(item->handles().at(EResizeFocus::Top)->pos(), QPointF(50 - 3 - 1, 7));
    m_scene->setEditStatus(false);
    EXPECT_EQ(shown(), 0);
    m_scene->setEditStatus(true);
    // Edit status is back on, so this shows that it is not enough without a selection.
    item->setSelected(false);
    EXPECT_EQ(shown(), 0);
}

TEST_F(Wall, ItemWithoutRecordStaysSilent)
{
    // Added directly, not by a drop, so no window record stands behind it and there is no decoder
    // id to report. The scene takes ownership through addItem.
    auto* lone = new CDecoderItem(QStringLiteral("Lone"));
    m_scene->addItem(lone);
    lone->setPos(800, 500);
    // Listens on the item itself, so silence here means the signal was never sent, not just that
    // the scene did not pass it on.
    QSignalSpy right(lone, &CDecoderItem::rightClicked);
    QSignalSpy twice(lone, &CDecoderItem::doubleClicked);
    mouse(QEvent::MouseButtonPress, {820, 520}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {820, 520}, Qt::RightButton, Qt::NoButton);
    doubleClickAt(m_view->viewport(), viewPoint({820, 520}));
    EXPECT_TRUE(right.isEmpty());
    EXPECT_TRUE(twice.isEmpty());
}

TEST_F(Wall, ConnectionStateColoursAndRemoval)
{
    dropAt(drag({0}), QPoint(400, 300));
    CDecoderItem* item = m_scene->item(11);
    EXPECT_EQ(item->color(), CDecoderItem::kConnectedColor);
    // A report for a decoder that is not on the wall changes no other item.
    m_scene->onDeviceDisconnect(99);
    EXPECT_EQ(item->color(), CDecoderItem::kConnectedColor);
    m_scene->onDeviceDisconnect(11);
    // Written as numbers, so changing the colour constants by accident fails here too.
    EXPECT_EQ(item->color(), 0xff7f7f7fu);
    m_scene->onDeviceConnect(11);
    EXPECT_EQ(item->color(), 0xff3187c2u);

    EXPECT_FALSE(m_scene->removeWnd(99));
    EXPECT_EQ(m_program.windows.size(), 1u);
    EXPECT_TRUE(m_scene->removeWnd(11));
    EXPECT_TRUE(m_program.windows.empty());
    // items() also lists child handles, so an empty list shows that they went with their item.
    EXPECT_TRUE(m_scene->items().isEmpty());
}

TEST_F(Wall, SchemeShownLaterTakesTheDecodersPresentState)
{
    // The connection reports came before the scheme was shown: only the query knows them.
    PreProgram stored;
    for (int id : {5, 6}) {
        auto wnd = std::make_unique<PreProgramWnd>();
        wnd->devID = id;
        wnd->name = QStringLiteral("D%1").arg(id);
        wnd->left = 100 * id, wnd->top = 0, wnd->right = 100 * id + 49, wnd->bottom = 39;
        stored.windows.push_back(std::move(wnd));
    }
    // Set before the scheme is shown, because the items take their first colour from it then.
    m_scene->setConnectionQuery([](int decId) { return decId == 5; });
    m_scene->setPreProgram(&stored);
    EXPECT_EQ(m_scene->item(5)->color(), CDecoderItem::kConnectedColor);
    EXPECT_EQ(m_scene->item(6)->color(), CDecoderItem::kDisconnectedColor);
    // A later report overrides what the query said: it still answers false for 6.
    m_scene->onDeviceConnect(6);
    EXPECT_EQ(m_scene->item(6)->color(), CDecoderItem::kConnectedColor);
}

TEST_F(Wall, ShowingAnotherSchemeReplacesTheItems)
{
    PreProgram other;
    // Decoder 5 is stored twice on purpose. Each box is 50 x 40 with inclusive edges; decoder 6
    // covers 60 to 109.
    for (int id : {5, 5, 6}) {
        auto wnd = std::make_unique<PreProgramWnd>();
        wnd->devID = id;
        wnd->name = QStringLiteral("D%1").arg(id);
        wnd->left = 10 * id, wnd->top = 0, wnd->right = 10 * id + 49, wnd->bottom = 39;
        other.windows.push_back(std::move(wnd));
    }
    dropAt(drag({0}), QPoint(400, 300));
    m_scene->setPreProgram(&other);
    EXPECT_EQ(m_scene->itemCount(), 2) << "one item per decoder, a repeated record shows once";
    // Two items with eight handles each make 18; a leftover decoder 11 from the first scheme would
    // raise the count.
    EXPECT_EQ(m_scene->items().size(), 2 + 2 * 8) << "items and their handles only";
    EXPECT_EQ(m_scene->item(6)->itemWidth(), 50);
    // A null scheme is ignored and the current one stays; detachPreProgram is the way to let go of
    // it.
    m_scene->setPreProgram(nullptr);
    EXPECT_EQ(m_scene->preProgram(), &other);
    m_scene->detachPreProgram();
    EXPECT_EQ(m_scene->itemCount(), 0);
    dropAt(drag({1}), QPoint(100, 100));
    EXPECT_EQ(m_scene->itemCount(), 0) << "no scheme: the drop goes nowhere";
    // Neither showing nor detaching edits the scheme: the repeated record is still there though it
    // had no item of its own.
    EXPECT_EQ(other.windows.size(), 3u);
}

// The decoder window shows the wall in a plain graphics view: a drop on it reaches the scene.
TEST(WallView, PassesDropsToItsScene)
{
    QTVWallScene scene;
    scene.setSceneRect(0, 0, 2000, 1000);
    PreProgram program;
    scene.setPreProgram(&program);
    scene.setEditStatus(true);
    QGraphicsView view;
    view.setScene(&scene);
    view.resize(400, 300);
    view.show();
    QStandardItemModel model;
    model.appendRow(decoderRow(3, QStringLiteral("D")));
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0)}));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // The view is smaller than the scene, so its point (50, 50) need not be the scene's; only the
    // arrival of the record is checked.
    EXPECT_EQ(program.windows.size(), 1u);
    // `program` is declared after the scene and so destroyed before it; detaching keeps the scene
    // from holding a pointer to it.
    scene.detachPreProgram();
}

TEST(DragStream, ReadsRecordsOfTheModelsFormat)
{
    QStandardItemModel model;
    model.appendRow(decoderRow(7, QStringLiteral("D")));
    model.appendRow(cameraRow(8, QStringLiteral("C")));
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0), model.index(1, 0)}));
    bool complete = false;
    const auto records = DecoderDrag::read(mime->data(QString::fromLatin1(DecoderDrag::kMimeType)), &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].idRole(ItemRole::Id), 7);
    EXPECT_EQ(records[0].textRole(ItemRole::Name), QStringLiteral("D"));
    EXPECT_EQ(records[1].intRole(ItemRole::TreeDeviceType), 2);
    EXPECT_EQ(records[1].intRole(ItemRole::Playing), 0) << "a missing role reads as 0";
    // A 64-bit id keeps its low 32 bits.
    QByteArray wide;
    {
        QDataStream out(&wide, QIODevice::WriteOnly);
        // 0x100000005 is 2^32 + 5, so the low 32 bits give 5.
        out << 0 << 0 << QMap<int, QVariant>{{ItemRole::Id, qlonglong(0x100000005LL)}};
    }
    // value(0) gives a default record if nothing was read, so a failure shows up as a wrong id
    // instead of an index out of range.
    EXPECT_EQ(DecoderDrag::read(wide).value(0).idRole(ItemRole::Id), 5);

    // A value of a kind no tree row carries is not read: a list claiming 185 million entries
    // would otherwise be reserved before its first entry is found missing.
    QByteArray hostile;
    {
        QDataStream out(&hostile, QIODevice::WriteOnly);
        // Written by hand in the stream's layout: row, column, one role, its key, then the value
        // as type, null flag and list length. The length is the last thing in the stream; no entry
        // follows.
        out << 0 << 0 << quint32(1) << qint32(ItemRole::Id) << quint32(QMetaType::QStringList) << qint8(0)
            << quint32(0x0b0b0b0b);
    }
    // Starts as true so that the check below proves the reader set it to false.
    complete = true;
    EXPECT_TRUE(DecoderDrag::read(hostile, &complete).isEmpty());
    EXPECT_FALSE(complete);
}

} // namespace
