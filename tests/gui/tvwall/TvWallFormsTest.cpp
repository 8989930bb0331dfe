// The TV wall's forms: the digital-channel panel, the remote channel dialog, the two tree
// delegates and the scheme function bar.
#include "ground/CSkin.h"
#include "tvwall/CDecoderFuncBar.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CRemoteChannelCfgPanel.h"
#include "tvwall/CTreeGridDelegate.h"
#include "tvwall/SheetDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Returns null when no child carries that object name, so the names the tests pass must match the
// ones set in the form exactly.
QToolButton* toolButton(QWidget* parent, const char* name)
{
    return parent->findChild<QToolButton*>(QLatin1String(name));
}

TEST(DigiChannelPanel, IsAFormThatOnlyCloses)
{
    QWidget owner;
    // The owner deletes the panel at the end of the test. The panel is still read after its close
    // button has hidden it, so nothing here may delete it earlier.
    auto* panel = new CDigiChannelCfgPanel(&owner);
    panel->setDecoderId(7);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_FALSE(panel->timeSyncBox()->isVisible());
    EXPECT_EQ(panel->linkModeBox()->count(), 2);
    EXPECT_EQ(panel->linkModeBox()->itemText(1), QStringLiteral("Multiple"));
    EXPECT_EQ(panel->channelList()->headerItem()->text(2), QStringLiteral("RemoteChannel"));

    // The stay time holds 10 to 600 only: a value below is not taken, a digit beyond is refused.
    QSpinBox* stay = panel->tourTime();
    // The lone 5 can still grow into a valid number, so it may be typed, but it ends as the lower
    // limit 10. Of 601 the digits 6 and 0 go in, and the 1 is refused because the number would
    // pass 600, which leaves 60. 42 lies in the range and is taken as typed.
    for (const auto& [typed, value] : {std::pair{"5", 10}, std::pair{"601", 60}, std::pair{"42", 42}}) {
        // Selecting the old text makes the first key replace it; otherwise the digits would be
        // added to the value left by the previous case.
        stay->selectAll();
        QTest::keyClicks(stay, QLatin1String(typed));
        // Turns the text into a value at once, as Enter or a loss of focus would. Without it the
        // unfinished 5 would still be sitting in the editor.
        stay->interpretText();
        EXPECT_EQ(stay->value(), value) << typed;
    }

    // Insert, Delete, Update and save change nothing.
    for (const char* name : {"m_btnInsert", "m_btnDelete", "m_btnUpdate", "m_btnSave"}) {
        QTest::mouseClick(toolButton(panel, name), Qt::LeftButton);
        EXPECT_TRUE(panel->isVisible()) << name;
        EXPECT_EQ(panel->channelList()->topLevelItemCount(), 0) << name;
    }

    // A device dropped on the list leaves the list empty.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Camera")));
    // The model hands a new object to its caller and a drop event does not take it over, so the
    // test has to own it.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0)}));
    QWidget* viewport = panel->channelList()->viewport();
    // An item view receives drops on its viewport, so the event goes there and not to the tree
    // widget itself. sendEvent delivers it before returning, which is why an event on the stack is
    // enough.
    QDropEvent drop(viewport->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(panel->channelList()->topLevelItemCount(), 0);

    QTest::mouseClick(toolButton(panel, "m_btnClose"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->result(), QDialog::Rejected);
}

TEST(RemoteChannelPanel, ValidatorsAndPasswordEcho)
{
    CRemoteChannelCfgPanel dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // What typing leaves in the field, and whether that is a value the field takes.
    struct Case {
        QLineEdit* edit;
        const char* typed;
        QString kept;
        bool acceptable;
    } cases[] = {
        {dialog.channelEdit(), "abc", "", false},    {dialog.channelEdit(), "33", "33", false},
        {dialog.channelEdit(), "32", "32", true},    {dialog.channelEdit(), "1", "1", true},
        {dialog.channelEdit(), "0", "0", false},     {dialog.channelEdit(), "-4", "4", true},
        {dialog.portEdit(), "80a8-0", "8080", true}, {dialog.portEdit(), "34567", "34567", true},
        {dialog.portEdit(), " 1", "1", true},
    };
    for (const Case& c : cases) {
        // The channel field serves six cases and the port field three, so text left by one case
        // would run into the next.
        c.edit->clear();
        // The keys go in one at a time because a validator refuses single keystrokes: "80a8-0"
        // loses the letter and the dash and leaves 8080, and "-4" leaves 4. 33 and 0 stay in the
        // channel field as text but do not count as acceptable input.
        QTest::keyClicks(c.edit, QLatin1String(c.typed));
        EXPECT_EQ(c.edit->text(), c.kept) << c.typed;
        EXPECT_EQ(c.edit->hasAcceptableInput(), c.acceptable) << c.typed;
    }
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("m_cmbProtocol"))->isVisible());

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "OK changes nothing";
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TreeGridDelegate, GreyLinesOnTheRightAndBottomAndALargerCell)
{
    QStandardItemModel model(1, 1);
    // The empty text gives the delegate nothing to draw inside the cell, so the inner pixel
    // checked below can only change through the grid itself.
    model.setItem(0, 0, new QStandardItem(QString()));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 20);
    CTreeGridDelegate delegate;
    QStyledItemDelegate plain;
    // The plain hint depends on the font and style of the machine, so only the difference to it is
    // fixed: 2 pixels in width and 6 in height.
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), plain.sizeHint(option, model.index(0, 0)) + QSize(2, 6));

    QImage cell(40, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&cell);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    const QRgb grey = QColor(Qt::gray).rgb();
    // In a 40 x 20 cell the last column is 39 and the last row 19, so both lines lie inside the
    // cell's own rectangle.
    EXPECT_EQ(cell.pixel(39, 5), grey);
    EXPECT_EQ(cell.pixel(10, 19), grey);
    EXPECT_EQ(cell.pixel(10, 5), qRgb(255, 255, 255));
}

TEST(SheetDelegate, BarsWithTopLinesBelowExpandedRowsAndElidedTitles)
{
    QStandardItemModel model;
    // Every row gets a child so that it can be expanded. Only the first one will be, which puts
    // the second below an expanded row and the third below a collapsed one.
    for (const char* title : {"First", "Second", "A title far too long to fit into the narrow bar at all"}) {
        auto* row = new QStandardItem(QLatin1String(title));
        row->appendRow(new QStandardItem(QStringLiteral("child")));
        model.appendRow(row);
    }
    QTreeView view;
    view.setModel(&model);
    // Whether a row is expanded is known to the view and not to the model. setItemDelegate takes
    // no ownership, so the delegate lives on the stack beside the view.
    SheetDelegate delegate(&view);
    view.setItemDelegate(&delegate);
    view.resize(200, 200);
    view.show();
    view.expand(model.index(0, 0));

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 20);
    // This option is built by hand, so the font metrics and the palette that a view would fill in
    // have to be copied from it.
    option.fontMetrics = view.fontMetrics();
    option.palette = view.palette();
    option.palette.setBrush(QPalette::Button, QColor(200, 200, 200));
    QItemDelegate plain;
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), plain.sizeHint(option, model.index(0, 0)) + QSize(2, 4));

    // Each call paints the row into the same 120 x 20 rectangle of a new image, so only the index
    // decides the result. The magenta ground cannot be mistaken for one of the bar's greys.
    auto paint = [&](const QModelIndex& index) {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    const QColor bar(200, 200, 200);
    // With the button colour fixed at 200, darker(150) gives 200 * 100 / 150 = 133. lighter(130)
    // would give 260, which is capped at 255, so the highlight is pure white.
    const QRgb outline = bar.darker(150).rgb();
    const QRgb highlight = bar.lighter(130).rgb();
    const QImage first = paint(model.index(0, 0));
    EXPECT_EQ(first.pixel(5, 0), highlight) << "the first row draws no top outline";
    EXPECT_EQ(first.pixel(5, 19), outline);
    const QImage second = paint(model.index(1, 0));
    EXPECT_EQ(second.pixel(5, 0), outline) << "below an expanded row";
    EXPECT_EQ(second.pixel(5, 1), highlight) << "its highlight one pixel lower";
    const QImage third = paint(model.index(2, 0));
    EXPECT_EQ(third.pixel(5, 0), highlight) << "the row above is collapsed";
    // A child row is painted as usual.
    const QImage child = paint(model.index(0, 0, model.index(0, 0)));
    EXPECT_NE(child.pixel(5, 19), outline);
}

TEST(DecoderFuncBar, ButtonsSignalInOrderAndSitInTheirPlaces)
{
    // The shipped skin, from the source tree: every button shows an image it has.
    loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
    CDecoderFuncBar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.size(), QSize(300, 52));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(300, 52));
    QSignalSpy save(&bar, &CDecoderFuncBar::savePreProgram);
    QSignalSpy saveAs(&bar, &CDecoderFuncBar::saveAsPreProgram);
    QSignalSpy tour(&bar, &CDecoderFuncBar::addTourPlan);
    const struct {
        QToolButton* button;
        int x;
        QSignalSpy* spy;
    } cases[] = {{bar.saveButton(), 50, &save}, {bar.saveAsButton(), 129, &saveAs}, {bar.tourPlanButton(), 208, &tour}};
    for (const auto& c : cases) {
        // The buttons are 42 wide and stand 79 apart, which leaves gaps of 37. The last one ends
        // at 208 + 42 = 250, so the 50 pixels free on its right match the 50 on the left of the
        // first.
        EXPECT_EQ(c.button->geometry(), QRect(c.x, 0, 42, 42));
        EXPECT_FALSE(c.button->icon().pixmap(42, 42).isNull()) << "an empty button at x " << c.x;
        QTest::mouseClick(c.button, Qt::LeftButton);
    }
    // Counted only after all three clicks: a button that also sent a neighbour's signal would
    // bring that count to 2.
    EXPECT_EQ(save.size(), 1);
    EXPECT_EQ(saveAs.size(), 1);
    EXPECT_EQ(tour.size(), 1);
    // The bubble's red outline shows at the bar's edge.
    const QImage shot = bar.grab().toImage();
    // x 110 lies in the gap between the first button, which ends at 91, and the second, which
    // starts at 129, so no icon covers the outline. The green limit is needed because a white
    // pixel would pass the red one too.
    const QColor edge = shot.pixelColor(110, 1);
    EXPECT_GT(edge.red(), 150);
    EXPECT_LT(edge.green(), 100);
}

} // namespace
