// The general pages' parts that need no device: the daylight-saving dialog on its two points,
// and the version page's QR image, read back by zbar.
#include "deviceconfig/general/CDSTSettingDlg.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"

#include "PelkClient.h"
#include "QrDecode.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks a child up by object name and type together. If either does not match, the failure names
// the widget and the result is null.
template <typename T>
T* standaloneChild(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// What one half of the dialog displays. Month, index and weekday belong to the by-week form and
// the date to the by-date form, while the time serves both.
struct Row {
    QString month, index, weekday;
    QDate date;
    QTime time;
};

// Reads one half of the dialog, chosen by the suffix "Begin" or "End" that ends its widgets'
// names. Hidden widgets are read as well, so the fields of the form not in use can also be
// checked.
Row row(QWidget* dialog, const char* suffix)
{
    const QByteArray s(suffix);
    return {standaloneChild<QComboBox>(dialog, "comboBoxMonth" + s)->currentText(),
            standaloneChild<QComboBox>(dialog, "comboBoxIndex" + s)->currentText(),
            standaloneChild<QComboBox>(dialog, "comboBoxWeek" + s)->currentText(),
            standaloneChild<QDateEdit>(dialog, "dateEdit" + s)->date(),
            standaloneChild<QTimeEdit>(dialog, "timeEdit" + s)->time()};
}

} // namespace

TEST(DstDialog, OpensInTheFormOfTheStartPoint)
{
    // A stored year of 0 is shown as the current year, so the expected dates of that case have to
    // follow the calendar.
    const int year = QDate::currentDate().year();
    struct Case {
        const char* name;
        // The values stand for year, month, week, day, hour and minute. A week of 0 means the
        // point is given by date and the fourth value is a day of the month; otherwise the fourth
        // value is a weekday, with 0 for Sunday. The start point alone decides which form opens.
        DstPoint start, end;
        bool byWeek;
        Row begin, finish;
    } const cases[] = {
        {"by week",
         {2026, 3, 2, 0, 2, 0},
         {2026, 10, 5, 0, 3, 0},
         true,
         {"March", "Second", "Sunday", QDate(2026, 3, 1), QTime(2, 0)},
         {"October", "Last", "Sunday", QDate(2026, 10, 1), QTime(3, 0)}},
        {"by date",
         {2026, 3, 0, 30, 2, 0},
         {2026, 10, 0, 25, 3, 0},
         false,
         {"March", "First", "Sunday", QDate(2026, 3, 30), QTime(2, 0)},
         {"October", "First", "Sunday", QDate(2026, 10, 25), QTime(3, 0)}},
        {"invalid dates fall back to May and October",
         {0, 0, 0, 0, 0, 0},
         {0, 13, 0, 40, 0, 0},
         false,
         {"January", "First", "Sunday", QDate(year, 5, 1), QTime(0, 0)},
         {"January", "First", "Sunday", QDate(year, 10, 1), QTime(0, 0)}},
        // Off the lists: the first item, so OK never writes month 0 or, by week, week 0.
        {"a weekday of 9, a month of 0 and an ordinal of 7",
         {2026, 0, 7, 9, 1, 30},
         {2026, 99, 5, -3, 4, 5},
         true,
         {"January", "First", "Saturday", QDate(2026, 5, 1), QTime(1, 30)},
         {"January", "Last", "Sunday", QDate(2026, 10, 1), QTime(4, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDSTSettingDlg dialog;
        dialog.setDSTPoints(&c.start, &c.end);
        EXPECT_EQ(standaloneChild<QRadioButton>(&dialog, "radioButtonWeek")->isChecked(), c.byWeek);
        // The dialog is never shown in this test, so isVisible() would be false for every child.
        // isVisibleTo() tells whether the child would appear together with the dialog.
        EXPECT_EQ(standaloneChild<QComboBox>(&dialog, "comboBoxMonthBegin")->isVisibleTo(&dialog), c.byWeek);
        EXPECT_EQ(standaloneChild<QDateEdit>(&dialog, "dateEditBegin")->isVisibleTo(&dialog), !c.byWeek);
        // make_pair turns both suffixes into plain character pointers. Without that, "Begin" and
        // "End" would be arrays of different lengths and could not share one list.
        for (const auto& [suffix, expected] : {std::make_pair("Begin", c.begin), std::make_pair("End", c.finish)}) {
            SCOPED_TRACE(suffix);
            const Row shown = row(&dialog, suffix);
            EXPECT_EQ(shown.month, expected.month);
            // In the by-date cases the expected index and weekday are only there to fill the row.
            // The date is compared in both forms: by week it is the first of the month, or May 1
            // and October 1 when the month is out of range.
            if (c.byWeek) {
                EXPECT_EQ(shown.index, expected.index);
                EXPECT_EQ(shown.weekday, expected.weekday);
            }
            EXPECT_EQ(shown.date, expected.date);
            EXPECT_EQ(shown.time, expected.time);
        }
        // OK writes what the form shows; by week never a week or month of 0.
        dialog.onSaveConfig();
        DstPoint start, end;
        dialog.getDSTPoints(&start, &end);
        if (c.byWeek) {
            // The last case stores month 0 and week 7 for the start. Both fall back to the first
            // item, January and First, and are written as 1. A written week of 0 would turn the
            // point into one given by date.
            EXPECT_GE(start.week, 1);
            EXPECT_GE(end.week, 1);
            EXPECT_GE(start.month, 1);
            EXPECT_GE(end.month, 1);
        } else {
            // By date the week has to be 0, since that is how the next opening recognises the
            // form. For the all-zero point the saved date is the fallback that was shown, May 1 of
            // the current year.
            EXPECT_EQ(start.week, 0);
            EXPECT_EQ(start.day, c.begin.date.day());
            EXPECT_EQ(start.year, c.begin.date.year());
        }
    }
}

TEST(DstDialog, SwitchingFormsKeepsTheStoredPoints)
{
    const DstPoint start{2026, 4, 0, 15, 2, 0};
    const DstPoint end{2026, 9, 0, 15, 3, 0};
    CDSTSettingDlg dialog;
    dialog.setDSTPoints(&start, &end);
    // The clicks below go to real radio buttons, so the dialog has to be on screen, unlike in the
    // test above.
    dialog.show();
    auto* dateBegin = standaloneChild<QDateEdit>(&dialog, "dateEditBegin");
    // An edit that is never saved, five days after the stored 15th, so that the two can be told
    // apart after switching back.
    dateBegin->setDate(QDate(2026, 4, 20));
    QTest::mouseClick(standaloneChild<QRadioButton>(&dialog, "radioButtonWeek"), Qt::LeftButton);
    // The stored points are by date, so their day 15 is read as a weekday here and limited to the
    // last one, Saturday. Their week of 0 becomes First.
    EXPECT_EQ(row(&dialog, "Begin").weekday, QStringLiteral("Saturday"));
    EXPECT_EQ(row(&dialog, "End").weekday, QStringLiteral("Saturday"));
    EXPECT_EQ(row(&dialog, "Begin").index, QStringLiteral("First"));
    QTest::mouseClick(standaloneChild<QRadioButton>(&dialog, "radioButtonDate"), Qt::LeftButton);
    // The typed date gives way to the stored one.
    EXPECT_EQ(dateBegin->date(), QDate(2026, 4, 15));
    dialog.onSaveConfig();
    DstPoint out;
    // Either output may be null; the end point is simply not returned.
    dialog.getDSTPoints(&out, nullptr);
    EXPECT_EQ(out.week, 0);
    EXPECT_EQ(out.month, 4);
    EXPECT_EQ(out.day, 15);
    // Null points change nothing.
    dialog.setDSTPoints(nullptr, &end);
    dialog.getDSTPoints(&out, nullptr);
    EXPECT_EQ(out.day, 15);
}

TEST(VersionQr, TheUnscaledImageDecodesToTheUuid)
{
    CSystemVersion page;
    // Longer texts need larger symbols, so the four lengths check the drawing at several module
    // counts.
    for (int length : {16, 64, 200, 320}) {
        SCOPED_TRACE(length);
        QByteArray uuid;
        // Steps by 7 through 34 characters. The two have no common factor, so all 34 appear before
        // the sequence repeats, and adding the length gives each text its own start: length 16
        // begins at index 16, the letter G.
        for (int i = 0; i < length; ++i)
            uuid.append("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"[(i * 7 + length) % 34]);
        ASSERT_TRUE(page.drawQrImage(uuid));
        // The page's own image, drawn anew by each call. The smallest QR symbol has 21 modules a
        // side and comes to 21 * 5 + 11 = 116 pixels.
        const QImage& image = page.qrImage();
        // Five pixels a module and a quiet zone of five and six.
        EXPECT_EQ((image.width() - 11) % 5, 0);
        EXPECT_EQ(qrtest::decode(image), uuid);
        // The label holds a copy scaled to a fixed size whatever the symbol's size, which is why
        // decoding uses the unscaled image.
        const auto* label = standaloneChild<QLabel>(&page, "labelSnQRCode");
        EXPECT_EQ(label->pixmap().size(), QSize(115, 115));
    }
    // A text too long for any symbol draws nothing.
    EXPECT_FALSE(page.drawQrImage(QByteArray(4000, 'x')));
}

namespace {

// Returns the label's text, or an empty one if the label is missing. Some checks expect an empty
// text, but a missing label still fails there through the lookup's own expectation.
QString shownText(QWidget* page, const char* name)
{
    auto* label = standaloneChild<QLabel>(page, name);
    return label ? label->text() : QString();
}

} // namespace

TEST(VersionPage, StandardAndUuidLayoutsShowTheirRows)
{
    using namespace gen::version;
    CSystemVersion page;
    page.resize(700, 500);
    page.show();
    // Writes straight into the page's own block, in place of a device's answer. Nothing changes on
    // screen until showVersion() is called again.
    CBlockFields fields(page.block(), page.blockSize());
    fields.setText(kVersionText, kVersionTextWidth, QStringLiteral("V4.02.R11"));
    fields.setInt32(kChannels1, 4);
    fields.setInt32(kChannels2, 4);
    fields.setInt32(kRunStatus, 119);
    // State 5 has no wording of its own, so the NAT line ends after the slash as "abc/".
    fields.setInt32(kNatState, 5);
    fields.setText(kNatText, kNatTextWidth, QStringLiteral("abc"));
    fields.setByte(kCloudIdFlag, 1); // but no text at 508: the device list's cloud ID is shown

    Pelk_DeviceInfo standard;
    // The login type picks the layout: 0 gives the standard rows with the cloud ID, 4 the rows for
    // a device added by UUID. The block is the same for both.
    standard.LoginType = 0;
    page.showVersion(standard);
    EXPECT_EQ(shownText(&page, "labelVersionInfo"), QStringLiteral("V4.02.R11"));
    EXPECT_EQ(shownText(&page, "labelRecordChansInfo"), QStringLiteral("8"));
    EXPECT_EQ(shownText(&page, "labelRunStatusInfo"), QStringLiteral("1"));
    EXPECT_EQ(shownText(&page, "labelBuilTimeInfo"), QString()); // an all-zero build date
    EXPECT_EQ(shownText(&page, "labelNatStatus"), QStringLiteral("abc/"));
    EXPECT_TRUE(standaloneChild<QLabel>(&page, "labelCloudID")->isVisible());
    EXPECT_FALSE(standaloneChild<QLabel>(&page, "labelUUID_2")->isVisible());
    EXPECT_FALSE(standaloneChild<QLabel>(&page, "labelSnQRCode")->isVisible());

    // A device added by UUID whose extension is empty: no facts, no image.
    Pelk_DeviceInfo uuid;
    uuid.LoginType = 4;
    uuid.AnalogChan = 4;
    uuid.DigitalChan = 4;
    page.showVersion(uuid);
    EXPECT_FALSE(standaloneChild<QLabel>(&page, "labelCloudID")->isVisible());
    EXPECT_EQ(shownText(&page, "labelFirmwareVersion_2"), QString());
    EXPECT_EQ(shownText(&page, "labelUUID_2"), QString());
    // Without build facts the version row falls back to a fixed text, while firmware and UUID stay
    // empty.
    EXPECT_EQ(shownText(&page, "labelTUTKVersion_2"), QStringLiteral("V1.0.0.0"));
    EXPECT_FALSE(standaloneChild<QLabel>(&page, "labelSnQRCode")->isVisible());

    // Marks the model, build date and version number as present. The UUID has a flag of its own
    // below.
    fields.setInt32(kBuildFacts, 1);
    fields.setText(kModel, kModelWidth, QStringLiteral("IPC9"));
    // The date is joined to the model with month and day in two digits: IPC9_20260314.
    fields.setInt32(kBuildYear, 2026);
    fields.setInt32(kBuildMonth, 3);
    fields.setInt32(kBuildDay, 14);
    // Each byte is shown as two hexadecimal digits, the highest first, so 0x12345678 reads
    // V12.34.56.78.
    fields.setInt32(kVersionNumber, 0x12345678);
    fields.setInt32(kUuidPresent, 1);
    fields.setText(kUuid, kUuidWidth, QStringLiteral("ABCDEF0123456789"));
    page.showVersion(uuid);
    EXPECT_EQ(shownText(&page, "labelFirmwareVersion_2"), QStringLiteral("IPC9_20260314"));
    // The number at the end is the total of 4 and 4 channels.
    EXPECT_EQ(shownText(&page, "labelDeviceName_2"), QStringLiteral("IPC9B-8"));
    EXPECT_EQ(shownText(&page, "labelTUTKVersion_2"), QStringLiteral("V12.34.56.78"));
    EXPECT_EQ(shownText(&page, "labelUUID_2"), QStringLiteral("ABCDEF0123456789"));
    EXPECT_TRUE(standaloneChild<QLabel>(&page, "labelSnQRCode")->isVisible());
    // Decoding the image proves that it carries the block's UUID and not merely that some image is
    // visible.
    EXPECT_EQ(qrtest::decode(page.qrImage()), QByteArray("ABCDEF0123456789"));
    // Present but empty: no image.
    fields.setText(kUuid, kUuidWidth, QString());
    page.showVersion(uuid);
    // The flag is still set and the image from the call before existed, so the label has to be
    // hidden because the text is empty.
    EXPECT_FALSE(standaloneChild<QLabel>(&page, "labelSnQRCode")->isVisible());
}
