// An arm row edits the `armed` byte it is bound to: binding shows the byte (any non-zero value
// as armed, kept as 1), choices by key reach the byte at once, the wheel changes nothing and an
// emptied combo writes nothing.
#include "alarms/CAlarmDefinedUnit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(AlarmDefinedUnit, BindingShowsTheByteAndKeepsAnyArmedValueAsOne)
{
    struct Case {
        unsigned char stored;
        int shown;
        unsigned char after;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{5, 1, 1}, Case{255, 1, 1}}) {
        SCOPED_TRACE(int(c.stored));
        // A fresh row shows index 0, and so does one bound before to an armed byte.
        for (const bool reused : {false, true}) {
            CAlarmDefinedUnit row(0);
            unsigned char first = 1;
            if (reused)
                row.bindArmFlag(&first);
            unsigned char armed = c.stored;
            row.bindArmFlag(&armed);
            EXPECT_EQ(row.comboBox()->currentIndex(), c.shown);
            EXPECT_EQ(armed, c.after);
            EXPECT_EQ(first, 1); // the earlier byte is left alone
        }
    }
}

TEST(AlarmDefinedUnit, KeysWriteTheByteWheelAndEmptyingDoNot)
{
    CAlarmDefinedUnit row(1);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    unsigned char armed = 0;
    row.bindArmFlag(nullptr); // nothing bound yet: the keys move the combo only
    QTest::keyClick(row.comboBox(), Qt::Key_Down);
    EXPECT_EQ(row.comboBox()->currentIndex(), 1);
    row.bindArmFlag(&armed);
    EXPECT_EQ(row.comboBox()->currentIndex(), 0);
    QTest::keyClick(row.comboBox(), Qt::Key_Down);
    EXPECT_EQ(armed, 1);
    QTest::keyClick(row.comboBox(), Qt::Key_Up);
    EXPECT_EQ(armed, 0);

    const QPoint centre = row.comboBox()->rect().center();
    QWheelEvent wheel(centre, row.comboBox()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(row.comboBox(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(row.comboBox()->currentIndex(), 0);
    EXPECT_EQ(armed, 0);

    row.setIndex(1);
    EXPECT_EQ(armed, 1);
    row.comboBox()->clear(); // index -1
    EXPECT_EQ(armed, 1);
}

TEST(AlarmDefinedUnit, KindNames)
{
    const std::pair<int, const char*> names[] = {{0, "Motion Detect"}, {1, "Camera Masking"}, {2, "Video Loss"},
                                                 {3, "IO Alarm"},      {7, "Alarm:7"},        {-1, "Alarm:-1"}};
    for (const auto& [kind, text] : names) {
        EXPECT_EQ(CAlarmDefinedUnit::kindName(kind), QLatin1String(text)) << kind;
        EXPECT_EQ(CAlarmDefinedUnit(kind).label()->text(), QLatin1String(text)) << kind;
    }
}
