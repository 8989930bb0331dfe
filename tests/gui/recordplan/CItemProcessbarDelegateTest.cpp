// The progress cell: how far the bar reaches for a value, the failure bar and the text drawn.
#include "recordplan/CItemProcessbarDelegate.h"

#include "widgets/ItemRoles.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 204; // 200 pixels of bar between the 2-pixel insets
constexpr int kHeight = 20;

// The value goes through a real one-cell model because the delegate takes the progress from
// ItemRole::UpgradeProgress. The image starts out white, so whatever differs from white afterwards
// was painted by the delegate.
QImage paintCell(int progress)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), progress, ItemRole::UpgradeProgress);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kWidth, kHeight);
    option.palette.setColor(QPalette::Text, Qt::white); // the text must not disturb the bar test
    CItemProcessbarDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    // Ends the painting before the image is returned, so no painter is still active on the image
    // the caller gets.
    painter.end();
    return image;
}

// Columns (inside the insets, on the bottom row where no text is) that are not white.
int paintedWidth(const QImage& image)
{
    int painted = 0;
    // Row kHeight - 3 is 17, the last row above the 2-pixel bottom inset of a 20-pixel cell.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, kHeight - 3) != QColor(Qt::white))
            ++painted;
    return painted;
}

} // namespace

TEST(ItemProcessbarDelegate, BarCoversTheThousandthsOfTheCellInsideItsInsets)
{
    struct Case
    {
        int progress;
        int width;
    };
    // The width is 200 * progress / 1000 rounded down: 1 gives 0.2 and so no pixel, 5 gives 1, 250
    // gives 50. 1500 is held at 200 and -5 at 0.
    const Case cases[] = {{0, 0}, {1, 0}, {5, 1}, {250, 50}, {500, 100}, {1000, 200}, {1500, 200}, {-5, 0}};
    for (const Case& c : cases) {
        const QImage image = paintCell(c.progress);
        EXPECT_EQ(paintedWidth(image), c.width) << "progress " << c.progress;
        if (c.width > 0) {
            EXPECT_NE(image.pixelColor(2, kHeight - 3), QColor(Qt::white)) << "the bar starts after the inset";
            EXPECT_EQ(image.pixelColor(1, kHeight - 3), QColor(Qt::white)) << "the inset stays free";
        }
    }
}

TEST(ItemProcessbarDelegate, AFailureIsAFullBarOfAnotherColour)
{
    const QImage failed = paintCell(CItemProcessbarDelegate::kFailed);
    const QImage done = paintCell(CItemProcessbarDelegate::kFull);
    EXPECT_EQ(paintedWidth(failed), 200);
    EXPECT_NE(failed.pixelColor(100, kHeight - 3), done.pixelColor(100, kHeight - 3));
    // Red is compared with green instead of with exact shades, so the colours can be tuned as long
    // as failure stays reddish and completion greenish.
    EXPECT_GT(failed.pixelColor(100, kHeight - 3).red(), failed.pixelColor(100, kHeight - 3).green());
    EXPECT_GT(done.pixelColor(100, kHeight - 3).green(), done.pixelColor(100, kHeight - 3).red());
}

TEST(ItemProcessbarDelegate, PercentageFollowsTheTextOnceWorkIsUnderWay)
{
    struct Case
    {
        int progress;
        const char* text;
    };
    // The percentage is progress / 10 rounded down, so 555 reads 55%. It appears from 11 on and is
    // capped, so 1200 reads 100%. A negative value shows the bare text.
    const Case cases[] = {{0, "Upgrading"},          {10, "Upgrading"},           {11, "Upgrading(1%)"},
                          {555, "Upgrading(55%)"},   {1000, "Upgrading(100%)"},   {1200, "Upgrading(100%)"},
                          {-1000, "Upgrading"}};
    for (const Case& c : cases)
        EXPECT_EQ(CItemProcessbarDelegate::cellText(QStringLiteral("Upgrading"), c.progress), QString::fromLatin1(c.text))
            << "progress " << c.progress;
}
