// The progress cell: how far the bar reaches for a value, the failure bar, the text drawn and
// the selection under it, on painted cells.
#include "widgets/CItemProcessbarDelegate.h"

#include "widgets/ItemRoles.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

constexpr int kHeight = 20;
const QColor kHighlight(10, 20, 200);

// Paints one cell at the image's origin and returns the picture, so cell coordinates are also
// pixel coordinates in the tests.
QImage paintCell(int progress, int width, bool selected = false)
{
    QStandardItemModel model(1, 1);
    // The value travels through the model under this role, which is where the delegate has to read
    // it from.
    model.setData(model.index(0, 0), progress, ItemRole::UpgradeProgress);
    QImage image(width + 40, kHeight, QImage::Format_ARGB32); // room for a bar that overflows
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, kHeight);
    option.palette.setColor(QPalette::Text, Qt::white); // the text must not disturb the bar test
    option.palette.setColor(QPalette::Highlight, kHighlight);
    if (selected)
        option.state |= QStyle::State_Selected;
    CItemProcessbarDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    // Ends painting before the image is handed back, because a QImage should not be moved or
    // copied while a painter is still active on it.
    painter.end();
    return image;
}

// Painted columns on the row below any text, and the first painted column.
int paintedWidth(const QImage& image, QColor background = Qt::white)
{
    int painted = 0;
    // Scans the whole image, including the 40 columns beyond the cell, so a bar that runs too far
    // raises the count instead of going unseen.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, kHeight - 4) != background)
            ++painted;
    return painted;
}

} // namespace

TEST(ItemProcessbarDelegate, TheBarCoversItsShareOfTheCellAndNeverMore)
{
    struct Case {
        int progress;
        int width; // of the cell
        int bar;   // painted pixels
    };
    // The full bar is the cell width less 5, and shorter ones are cut down to whole pixels: 555 in
    // a 105 wide cell gives 100 * 555 / 1000 = 55. Values above 1000 stop at the full bar, -5
    // paints nothing, and -1000 fills the bar.
    const Case cases[] = {
        {0, 205, 0},      {10, 205, 2},     {11, 205, 2},      {555, 105, 55},
        {1000, 205, 200}, {1500, 205, 200}, {-1000, 205, 200}, {-5, 205, 0},
    };
    for (const Case& c : cases) {
        const QImage image = paintCell(c.progress, c.width);
        EXPECT_EQ(paintedWidth(image), c.bar) << "progress " << c.progress;
        // Without a bar the pixel at column 2 is plain background, so the position checks apply
        // only when something was painted.
        if (c.bar > 0) {
            EXPECT_NE(image.pixelColor(2, kHeight - 4), QColor(Qt::white)) << "the bar starts after two pixels";
            EXPECT_EQ(image.pixelColor(1, kHeight - 4), QColor(Qt::white)) << "the inset stays free";
            EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::white)) << "the top inset stays free";
            EXPECT_EQ(image.pixelColor(2, kHeight - 3), QColor(Qt::white)) << "the bar is H - 5 high";
        }
    }
}

TEST(ItemProcessbarDelegate, AFailureIsAFullBarOfAnotherColour)
{
    const QImage failed = paintCell(CItemProcessbarDelegate::kFailed, 205);
    const QImage done = paintCell(CItemProcessbarDelegate::kFull, 205);
    // Column 100 lies well inside a full bar, which covers columns 2 to 201 of a 205 wide cell.
    const QColor red = failed.pixelColor(100, kHeight - 4);
    const QColor green = done.pixelColor(100, kHeight - 4);
    EXPECT_GT(red.red(), red.green());
    EXPECT_GT(green.green(), green.red());
}

TEST(ItemProcessbarDelegate, ASelectedCellIsHighlightedUnderTheBar)
{
    // At 500 the bar takes 100 of the 200 pixels, columns 2 to 101. Column 150 therefore shows the
    // bare highlight, column 50 the bar over it, and the corner shows that the highlight also
    // fills the inset.
    const QImage image = paintCell(500, 205, true);
    EXPECT_EQ(image.pixelColor(150, kHeight - 4), kHighlight);
    EXPECT_NE(image.pixelColor(50, kHeight - 4), kHighlight);
    EXPECT_EQ(image.pixelColor(0, 0), kHighlight);
}

TEST(ItemProcessbarDelegate, PercentageFollowsTheTextOnceWorkIsUnderWay)
{
    struct Case {
        int progress;
        const char* text;
    };
    // The percentage is the value divided by 10 and cut down, so 555 reads 55%. It appears only
    // above 10: 10 itself still gives the plain text, as do negative values, and 1500 is held at
    // 100%.
    const Case cases[] = {{0, "Upgrading"},        {10, "Upgrading"},         {11, "Upgrading(1%)"},
                          {555, "Upgrading(55%)"}, {1000, "Upgrading(100%)"}, {1500, "Upgrading(100%)"},
                          {-1000, "Upgrading"},    {-5, "Upgrading"}};
    for (const Case& c : cases)
        EXPECT_EQ(CItemProcessbarDelegate::cellText(QStringLiteral("Upgrading"), c.progress),
                  QString::fromLatin1(c.text))
            << "progress " << c.progress;
}
