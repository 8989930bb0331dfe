// The Overlay page against the simulated device: titles and masks dragged on the picture reach
// the device in 1/8192 of the picture and come back at the same pixels, an unedited Apply sends
// every byte back, and a typed name reaches the device with the bitmap of its rendering.
#include "../framework/DeviceConfigFixture.h"

#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/general/CChannelNameSet.h"
#include "deviceconfig/general/COutputModeConfig.h"
#include "deviceconfig/general/COverplayOSDWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include "deviceconfig/general/CRegionalCoverageWidget.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>

namespace {

// The variable exists only for its initializer: that registers the environment during static
// initialization, before the tests start, and googletest takes ownership of the object. Nothing
// reads the pointer, hence maybe_unused.
[[maybe_unused]] const auto* const g_overlayPageEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Identifies the overlay block everywhere in these tests: in the simulator's config commands, in
// the write counter and in the blocks fed to the page.
constexpr int kDisplay = 31040;

class OverlayPage : public DeviceConfigFixture
{
protected:
    // Selects the channel first and opens the page second, so the page loads for that channel. It
    // returns a value, so it can only use EXPECT; callers therefore check the pointer themselves
    // before going on.
    COutputModeConfig* show(int channel)
    {
        select(channel);
        open(fn::Overlay);
        auto* page = qobject_cast<COutputModeConfig*>(m_window->pageOf(fn::Overlay));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(waitLoaded(page));
        return page;
    }
    // Clicks Apply and waits until the device has counted one more write. The count is read before
    // the click, otherwise a quick write could already be included and the wait would run out. On
    // failure the page's toast is printed. The ASSERT leaves only this helper, not the calling
    // test.
    void apply(COutputModeConfig* page)
    {
        const int before = writes(kDisplay);
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        ASSERT_TRUE(waitWrites(kDisplay, before + 1)) << toast().toStdString();
    }
    // Sets one field in the simulated device by its dotted key. Numbers go in bare and texts in
    // double quotes. Every caller does this before opening the page, so that the page loads the
    // new value. The two-argument arg() fills both places in one pass, so a percent sign in the
    // key or value is not taken for a placeholder.
    static void put(const QString& key, const QString& value)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2 %3").arg(kDisplay).arg(key, value)), "ok");
    }
    // A real press, move and release, with global positions that agree with each other.
    static void drag(QWidget* widget, QPoint by)
    {
        const QPointF from(widget->width() / 2, widget->height() / 2);
        // Mapped once, before anything moves. The widget follows the drag, so mapping again after
        // the move would add its own displacement to the distance.
        const QPointF globalFrom = widget->mapToGlobal(from);
        const auto send = [widget](QEvent::Type type, QPointF local, QPointF global, Qt::MouseButton button,
                                   Qt::MouseButtons buttons) {
            // sendEvent delivers before it returns, so an event on the stack is enough and the
            // four steps run strictly in order.
            QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseMove, from, globalFrom, Qt::NoButton, Qt::NoButton); // hovering picks the move cursor
        send(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton);
        // A move carries no button of its own; the held left button is only in the set of buttons,
        // which is how a drag differs from the hover above.
        send(QEvent::MouseMove, from + QPointF(by), globalFrom + QPointF(by), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPointF(by), globalFrom + QPointF(by), Qt::LeftButton, Qt::NoButton);
    }
};

TEST(OverlayCoordinates, PixelsAndFractionsRoundTripOnEverySide)
{
    // Each side is far below 8192, so neighbouring pixels lie more than one fraction apart and
    // rounding can bring each one back. Both ends are included: pixel 0 and the far edge, where
    // pixel equals side.
    for (int side : {350, 500, 704, 1920})
        for (int pixel = 0; pixel <= side; ++pixel)
            ASSERT_EQ(COutputModeConfig::toPixels(COutputModeConfig::toFraction(pixel, side), side), pixel) << side;
    // 8191 * 500 / 8192 is 499.94, which rounds to the far edge; cutting it off would give 499.
    EXPECT_EQ(COutputModeConfig::toPixels(8191, 500), 500);
    // 50 * 8192 / 500 is 819.2 and goes down, while 150 * 8192 / 500 is 2457.6 and goes up, so the
    // pair pins rounding to nearest. The mask tests expect the same two numbers.
    EXPECT_EQ(COutputModeConfig::toFraction(50, 500), 819);
    EXPECT_EQ(COutputModeConfig::toFraction(150, 500), 2458);
}

// A pixel's bit is its row times the width plus its column, counted from the high bit of the first
// byte. A pixel is dark here when its components are all below 200. Rows run on without starting a
// new byte, so three rows of three pixels need 9 bits, not three bytes.
TEST(OverlayBitmap, DarkPixelsBecomeBitsRowAfterRowWithoutPadding)
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Bit 0, which is 0x80 in the first byte. Bit 5 below is 0x04 and bit 6 is 0x02; pixel (1, 2)
    // would be bit 7, 0x01, and has to stay clear.
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(199, 199, 199)); // bit 5
    image.setPixel(1, 2, qRgb(199, 200, 0));   // not dark: green is 200
    image.setPixel(0, 2, qRgb(10, 10, 10));    // bit 6
    const QByteArray bits = COutputModeConfig::titleBitmap(image);
    ASSERT_EQ(bits.size(), 1); // 9 bits: the ninth is dropped
    EXPECT_EQ(static_cast<unsigned char>(bits[0]), 0x80 | 0x04 | 0x02);
}

TEST_F(OverlayPage, AnUneditedApplySendsEveryFieldBackAcrossTwentyCycles)
{
    // The random fill comes first because it covers the whole block; the flags put below would be
    // lost if the order were reversed.
    ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 7").arg(kDisplay)), "ok");
    put(QStringLiteral("showAll"), QStringLiteral("1"));
    for (int k = 0; k < 4; ++k)
        put(QStringLiteral("channels.0.masks.%1.shown").arg(k), QStringLiteral("1"));
    // Read once, outside the loop. Each cycle is compared with this first state and not with the
    // previous one, so a field that drifts by one unit per Apply cannot pass.
    const QString before = get(kDisplay, -1);
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        COutputModeConfig* page = show(0);
        ASSERT_NE(page, nullptr);
        apply(page);
        const QJsonObject was = QJsonDocument::fromJson(before.toUtf8()).object();
        const QJsonObject now = object(kDisplay, -1);
        // Walks the keys of the first state, so a field that disappears fails as well: its value
        // would come back undefined.
        for (const QString& key : was.keys())
            ASSERT_EQ(now.value(key), was.value(key)) << key.toStdString();
    }
}

TEST_F(OverlayPage, AMovedMaskIsStoredAndComesBackAtTheSamePixels)
{
    // With four channels in the first count, channel 0 has an overlay and the mask check box is
    // visible.
    put(QStringLiteral("channelCount1"), QStringLiteral("4"));
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    auto* overlay = page->findChild<QCheckBox*>(QStringLiteral("checkBoxReginMaskOverLay"));
    ASSERT_TRUE(overlay->isVisible());
    overlay->click();
    ASSERT_TRUE(overlay->isChecked());
    // Ticking the box shows no mask by itself. Each click on the add button then brings up the
    // next one, so two clicks are needed to reach mask 1.
    ASSERT_TRUE(page->mask(0) && page->mask(0)->isHidden());
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("toolButtonAddReginMask")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("toolButtonAddReginMask")), Qt::LeftButton);
    CRegionalCoverageWidget* mask = page->mask(1);
    ASSERT_TRUE(mask && mask->isVisible());
    const QRect picture = page->pictureRect();
    // A new mask starts in the picture's top left corner at 100 by 100 pixels, so the drag
    // distance is also its final offset.
    EXPECT_EQ(mask->geometry(), QRect(picture.topLeft(), QSize(100, 100)));
    // A tenth of each side of the 500 by 350 picture, so left and top both become 819: 50 / 500
    // and 35 / 350 are the same fraction.
    drag(mask, QPoint(50, 35));
    const QRect placed = mask->geometry();
    ASSERT_EQ(placed.topLeft() - picture.topLeft(), QPoint(50, 35));
    apply(page);
    const QJsonObject stored = object(kDisplay, -1);
    EXPECT_EQ(stored.value(QStringLiteral("channels.0.masks.1.left")).toInt(), 819);
    EXPECT_EQ(stored.value(QStringLiteral("channels.0.masks.1.top")).toInt(), 819);
    // The right edge is stored, not the width: 50 + 100 = 150 pixels, which is 2458.
    EXPECT_EQ(stored.value(QStringLiteral("channels.0.masks.1.right")).toInt(), 2458);
    EXPECT_EQ(stored.value(QStringLiteral("channels.0.masks.1.shown")).toInt(), 1);

    // Leaving the page and opening it again makes the positions come from the stored fractions:
    // 819 * 500 / 8192 is 49.99, which rounds to pixel 50. The mask is fetched again through the
    // new page pointer.
    m_window->onReturnMainPanel();
    page = show(0);
    EXPECT_EQ(page->mask(1)->geometry(), placed);
    EXPECT_TRUE(page->mask(1)->isVisible());
}

// The masks are the page's, not the channel's: a mask added on the next channel and dragged to
// where the last channel's mask was placed is new there, and is stored.
TEST_F(OverlayPage, AMaskAddedOnTheNextChannelIsStoredWhereTheLastChannelsWasPlaced)
{
    put(QStringLiteral("channelCount1"), QStringLiteral("4"));
    const QString addMask = QStringLiteral("toolButtonAddReginMask");
    // Outlives the loop's rounds, so that channel 1 can be compared with where channel 0's mask
    // ended.
    QRect placed;
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        COutputModeConfig* page = show(channel);
        ASSERT_NE(page, nullptr);
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxReginMaskOverLay"))->click();
        QTest::mouseClick(page->findChild<QToolButton*>(addMask), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QToolButton*>(addMask), Qt::LeftButton);
        CRegionalCoverageWidget* mask = page->mask(1);
        ASSERT_TRUE(mask && mask->isVisible());
        drag(mask, QPoint(50, 35));
        // This is the condition the test depends on. Only when both geometries are equal would a
        // page that compares with the last channel's position take the new mask for unchanged and
        // leave it out of the block.
        if (channel == 1) {
            ASSERT_EQ(mask->geometry(), placed) << "the same place as the last channel's";
        }
        placed = mask->geometry();
        apply(page);
        const QJsonObject stored = object(kDisplay, -1);
        // Each channel is checked under its own key, so storing the mask in channel 0's record
        // again would not satisfy the second round.
        const QString key = QStringLiteral("channels.%1.masks.1.").arg(channel);
        EXPECT_EQ(stored.value(key + QStringLiteral("shown")).toInt(), 1);
        EXPECT_EQ(stored.value(key + QStringLiteral("left")).toInt(), 819);
        EXPECT_EQ(stored.value(key + QStringLiteral("top")).toInt(), 819);
        EXPECT_EQ(stored.value(key + QStringLiteral("right")).toInt(), 2458);
    }
}

TEST_F(OverlayPage, ATitleAtTheRightEdgeStaysInsideThePicture)
{
    // 8191 alone would put the title's left edge at pixel 500, the picture's right border, with
    // the whole title outside.
    put(QStringLiteral("channels.0.channelTitle.left"), QStringLiteral("8191"));
    put(QStringLiteral("channels.0.channelTitle.shown"), QStringLiteral("1"));
    put(QStringLiteral("channels.0.titleText"), QStringLiteral("\"ABCDEFGHIJ\""));
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    COverplayOSDWidget* title = page->titleLabel(0);
    ASSERT_TRUE(title && title->isVisible());
    // Ten characters at 8 pixels each, 24 high.
    EXPECT_EQ(title->size(), QSize(80, 24));
    // The title is pushed back by its own width, to 500 - 80 = 420, so its right edge meets the
    // picture's.
    EXPECT_EQ(title->x() - page->pictureRect().x(), 500 - 80);
    // The device's width holds the whole text, whatever family stands in for the device's.
    auto* label = title->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("ABCDEFGHIJ")), 80);
}

TEST_F(OverlayPage, ATypedNameReachesTheDeviceWithTheBitmapOfItsRendering)
{
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"));
    // Selecting everything makes the first key replace the old name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gate"));
    apply(page);
    const QJsonObject stored = object(kDisplay, -1);
    EXPECT_EQ(stored.value(QStringLiteral("names.0")).toString(), QStringLiteral("Gate"));
    // Four letters at 16 pixels each, twice the 8 pixels a character takes on the page's own title
    // labels.
    EXPECT_EQ(stored.value(QStringLiteral("titleWidth")).toInt(), 64);
    EXPECT_EQ(stored.value(QStringLiteral("titleHeight")).toInt(), 24);
    const QByteArray bitmap = QByteArray::fromBase64(stored.value(QStringLiteral("titleBitmap")).toString().toLatin1());
    // Light background must leave some empty bytes and the letters some set ones. Together the two
    // checks rule out a blank bitmap and a completely filled one without depending on the font.
    EXPECT_GT(bitmap.count('\0'), 0);
    EXPECT_NE(bitmap, QByteArray(bitmap.size(), '\0')) << "the rows hold the rendering's dark pixels";
    // One bit for each of 64 by 24 pixels is 192 bytes at most.
    EXPECT_LE(bitmap.size(), 64 * 24 / 8);
}

TEST_F(OverlayPage, TypingRefusesQuotesBackslashesAndNamesOver42Bytes)
{
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"));
    const struct {
        QString typed;
        QString shown;
        bool toast;
    } cases[] = {
        // The quiet refusal first: a toast stays on screen for a while.
        {QString(41, QLatin1Char('x')), QString(41, QLatin1Char('x')), false},
        {QStringLiteral("a\\"), QStringLiteral("a"), true},
        {QStringLiteral("b\""), QStringLiteral("b"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        name->clear();
        QTest::keyClicks(name, c.typed);
        // The e with an acute accent is one character but two bytes in UTF-8. A limit of 42
        // characters would let it in as the 42nd; a limit in bytes refuses it whole, and the text
        // keeps its 41 letters without a toast.
        if (!c.toast)
            name->insert(QString::fromUtf8("\xc3\xa9")); // two bytes as the 42nd: 43 in all
        EXPECT_EQ(name->text(), c.shown);
        EXPECT_EQ(toast() == QStringLiteral("Unsupported character"), c.toast);
    }
}

TEST_F(OverlayPage, AStoredNameTheTypingRuleRefusesIsShownAndKept)
{
    // The C++ escapes leave a quoted text with two backslashes, which the simulator reads as one:
    // Back\door.
    put(QStringLiteral("names.1"), QStringLiteral("\"Back\\\\door\""));
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    m_window->onReturnMainPanel();
    page = show(1);
    // The page has already shown channel 0, so the name must be set through the same field that
    // refuses a typed backslash, and must neither be emptied nor keep the last channel's text.
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"));
    EXPECT_EQ(name->text(), QStringLiteral("Back\\door"));
    apply(page);
    EXPECT_EQ(object(kDisplay, -1).value(QStringLiteral("names.1")).toString(), QStringLiteral("Back\\door"));
}

TEST_F(OverlayPage, VisibilityFollowsShowAllAndTheTwoCounts)
{
    // With counts of 1 and 1, channel 0 falls in the first group and gets name and title. Channel
    // 1 falls in the second, from 1 up to 2, and gets the name alone. Channel -1 shows the
    // transparency, and the other two only with showAll set.
    put(QStringLiteral("channelCount1"), QStringLiteral("1"));
    put(QStringLiteral("channelCount2"), QStringLiteral("1"));
    const struct {
        int channel;
        bool showAll;
        bool name, title, transparency;
    } cases[] = {
        {-1, false, false, false, true},
        {0, false, true, true, false},
        {1, false, true, false, false},
        {-1, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        put(QStringLiteral("showAll"), c.showAll ? QStringLiteral("1") : QStringLiteral("0"));
        select(c.channel);
        open(fn::Overlay);
        auto* page = qobject_cast<COutputModeConfig*>(m_window->pageOf(fn::Overlay));
        ASSERT_TRUE(waitLoaded(page));
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"))->isVisible(), c.name);
        EXPECT_EQ(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableChannel"))->isVisible(), c.title);
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("horizontalSliderTransparency"))->isVisible(),
                  c.transparency);
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("toolButtonChannelNameSetting"))->isVisible());
        // Closes the page, so that the next round's showAll is read when it opens again.
        m_window->onReturnMainPanel();
    }
}

TEST_F(OverlayPage, AHostileBlockShowsClampedCountsAndGoesBackAsReceived)
{
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"));
    auto* channelTitle = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableChannel"));
    // The device's own block with hostile counts and texts laid over it. Channel 0's record
    // starts at 16 and is 360 bytes; the names are 64-byte fields at 23056.
    const QByteArray device(page->block(), page->blockSize());
    // The device's state before anything is fed, kept to tell an untouched bitmap from a newly
    // drawn one.
    const QJsonObject original = object(kDisplay, -1);
    // Builds the function that feed() runs on a block. The counts are captured by value because
    // the returned function outlives this call's parameters; the device copy lives as long as the
    // test and is held by reference.
    const auto fill = [&device](int32_t n1, int32_t n2) {
        return [&device, n1, n2](char* block) {
            // Each round starts again from the device's bytes, so nothing from an earlier case
            // remains.
            std::memcpy(block, device.constData(), static_cast<size_t>(device.size()));
            std::memcpy(block + 8, &n1, 4);
            std::memcpy(block + 12, &n2, 4);
            // All 64 bytes are filled and the next name follows directly. Reading on to a
            // terminator would run from the Ns into the Ms. The 64 records before the names end
            // exactly here: 16 + 64 * 360 = 23056.
            std::memset(block + 23056, 'N', 64);      // channel 0's name, unterminated
            std::memset(block + 23056 + 64, 'M', 64); // channel 1's right after it
            // The text takes the record's last 80 bytes, 280 to 360, so one character too many
            // would be a U from channel 1's record.
            std::memset(block + 16 + 280, 'T', 80);   // the title text, unterminated
            std::memset(block + 16 + 360, 'U', 8);    // channel 1's record follows it
            block[16 + 224 + 25] = 1;                 // the channel title is shown
        };
    };
    // Counts outside 0 to 64 go back as they came, and the library refuses such a block whole.
    const struct {
        // Each count is limited to 0 to 64 before it is used. With -1 and 1 the first group is
        // empty and channel 0 falls in the second, so it has a name but no title. The largest
        // int32 twice would overflow if the counts were added first.
        const char* label;
        int32_t n1, n2;
        bool name, title; // shown for channel 0
        bool taken;       // the Apply reaches the device
    } cases[] = {
        {"-1 and 1", -1, 1, true, false, false},
        {"65 and 1000", 65, 1000, true, true, false},
        {"64 and 0", 64, 0, true, true, true},
        {"0 and 0: no overlay on channel 0", 0, 0, false, false, true},
        {"1000 and -1", 1000, -1, true, true, false},
        {"-1 and -1", -1, -1, false, false, false},
        {"the int32 minimum and maximum", INT32_MIN, INT32_MAX, true, false, false},
        {"0 and 1", 0, 1, true, false, true},
        {"the int32 maximum twice", INT32_MAX, INT32_MAX, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        feed(page, kDisplay, fill(c.n1, c.n2));
        EXPECT_EQ(name->isVisible(), c.name);
        EXPECT_EQ(channelTitle->isVisible(), c.title);
        if (c.name) {
            EXPECT_EQ(name->text(), QString(42, QLatin1Char('N'))); // the field's room, no further
        }
        if (c.title) {
            ASSERT_NE(page->titleLabel(0), nullptr);
            EXPECT_TRUE(page->titleLabel(0)->isVisible());
            EXPECT_EQ(page->titleLabel(0)->text(), QString(80, QLatin1Char('T')));
        }
        const int before = writes(kDisplay);
        // Connected before the click, so that a result sent at once is not missed.
        QSignalSpy results(m_window, &CDeviceConfigWidget::notifySaveConfigResult);
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kBudgetMs));
        EXPECT_EQ(results.front().at(1).toInt() > 0, c.taken) << results.front().at(1).toInt();
        // A refused Apply has to leave the write count alone, and that can only be judged once no
        // request is still under way.
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
        EXPECT_EQ(writes(kDisplay), before + (c.taken ? 1 : 0));
        if (!c.taken)
            continue;
        // Nothing was edited: the block goes back as it came, texts uncut and no bitmap.
        const QJsonObject stored = object(kDisplay, -1);
        EXPECT_EQ(stored.value(QStringLiteral("channelCount1")).toInt(), c.n1);
        EXPECT_EQ(stored.value(QStringLiteral("channelCount2")).toInt(), c.n2);
        // The field showed 42 letters, but all 64 come back: the shortened text on screen is not
        // written unless it was edited.
        EXPECT_EQ(stored.value(QStringLiteral("names.0")).toString(), QString(64, QLatin1Char('N')));
        EXPECT_EQ(stored.value(QStringLiteral("names.1")).toString(), QString(64, QLatin1Char('M')));
        EXPECT_EQ(stored.value(QStringLiteral("channels.0.titleText")).toString(), QString(80, QLatin1Char('T')));
        for (const char* key : {"titleWidth", "titleHeight", "titleBitmap"})
            EXPECT_EQ(stored.value(QLatin1String(key)), original.value(QLatin1String(key))) << key;
    }

    // A typed name replaces channel 0's field alone.
    feed(page, kDisplay, fill(1, 1));
    ASSERT_TRUE(name->isVisible());
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gate"));
    apply(page);
    // The new name must also end the old Ns, or the stored text would go on after Gate. Channel
    // 1's 64 Ms directly behind it stay as they were.
    const QJsonObject stored = object(kDisplay, -1);
    EXPECT_EQ(stored.value(QStringLiteral("names.0")).toString(), QStringLiteral("Gate"));
    EXPECT_EQ(stored.value(QStringLiteral("names.1")).toString(), QString(64, QLatin1Char('M')));
    EXPECT_EQ(stored.value(QStringLiteral("channels.0.titleText")).toString(), QString(80, QLatin1Char('T')));
    EXPECT_EQ(stored.value(QStringLiteral("channelCount1")).toInt(), 1);
    EXPECT_NE(stored.value(QStringLiteral("titleBitmap")), original.value(QStringLiteral("titleBitmap")));
}

TEST_F(OverlayPage, TheTimeTitleFollowsTheDeviceFormats)
{
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    const struct {
        int dateFormat, separator, timeFormat, hour;
        const char* text;
    } cases[] = {
        {1, 2, 1, 13, "3/7/2024 1:5:9 PM"},
        {1, 2, 1, 12, "3/7/2024 12:5:9 AM"},
        {1, 2, 1, 0, "3/7/2024 0:5:9 AM"},
        {0, 0, 0, 0, "2024.3.7 0:5:9"},
        {2, 1, 0, 23, "7-3-2024 23:5:9"},
        {2, 7, 5, 23, "732024 "},
        {9, 0, 0, 1, " 1:5:9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The device's clock runs on its own: the block is fed with a fixed date and time.
        feed(page, kDisplay, [&](char* block) {
            std::memcpy(block + 8, "\x04\0\0\0", 4); // four channels with overlays
            // The offsets in the table count from here, and each pair is an offset and its value:
            // year, month, day, hour, minute, second, then the three formats.
            const int general = 1367824;
            const int words[][2] = {{8620, 2024},         {8624, 3},           {8628, 7},
                                    {8636, c.hour},       {8640, 5},           {8644, 9},
                                    {8744, c.dateFormat}, {8748, c.separator}, {8752, c.timeFormat}};
            for (const auto& w : words)
                std::memcpy(block + general + w[0], &w[1], 4);
            const int shown = 1;
            // Copies only the lowest byte of the int, so the bytes after the flag stay as they
            // were. The time title's flag lies 28 bytes after the channel title's, 252 against
            // 224.
            std::memcpy(block + 16 + 252 + 25, &shown, 1); // the time title is shown
        });
        EXPECT_EQ(page->timeTitleText(), QString::fromLatin1(c.text));
        ASSERT_NE(page->titleLabel(1), nullptr);
        EXPECT_EQ(page->titleLabel(1)->text(), QString::fromLatin1(c.text));
        // Spaces count too: "3/7/2024 1:5:9 PM" has 17 characters and is 136 pixels wide, and
        // "732024 " with its trailing space is 56.
        EXPECT_EQ(page->titleLabel(1)->width(), 8 * static_cast<int>(std::strlen(c.text)));
    }
}

TEST_F(OverlayPage, ThePictureAreaShowsTheCapture)
{
    COutputModeConfig* page = show(0);
    ASSERT_NE(page, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    // The picture is checked right after the signal without any wait, so it has to be loaded while
    // the signal is delivered.
    emit m_window->updateCapturePic(path);
    ASSERT_FALSE(page->picture().isNull());
    // The capture is stretched to the whole area: 64 by 48 has another ratio than 500 by 350, and
    // no border is left.
    EXPECT_EQ(page->picture().size(), QSize(500, 350));
    EXPECT_EQ(page->picture().toImage().pixel(250, 175), qRgb(255, 0, 0));
}

TEST_F(OverlayPage, TheNameDialogListsTheClampedChannelsTwoToARow)
{
    // Room for 64 names of 64 bytes each. "Door" at byte 64 is the second name, so it belongs in
    // the second edit field.
    QByteArray names(4096, '\0');
    std::memcpy(names.data() + 64, "Door", 4);
    const struct {
        int n1, n2, total;
    } cases[] = {{0, 0, 0}, {3, 2, 5}, {60, 10, 64}, {-1, 1000, 64}};
    for (const auto& c : cases) {
        CChannelNameSet dialog;
        dialog.setChannelInfo(names.constData(), c.n1 + c.n2, c.n1, c.n2);
        EXPECT_EQ(dialog.total(), c.total) << c.n1 << " " << c.n2;
        if (c.total > 1) {
            EXPECT_EQ(dialog.edits().at(1)->text(), QStringLiteral("Door"));
        }
    }
}

} // namespace
