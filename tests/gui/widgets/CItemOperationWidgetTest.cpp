/*
 * Adds two fixed-size buttons and a null to the holder, then shows it and checks the key, the
 * parent and the layout.
 */
#include "widgets/CItemOperationWidget.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ItemOperationWidget, ButtonsSitSideBySideWithoutGapAndNullIsIgnored)
{
    CItemOperationWidget holder;
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    auto* sound = new QPushButton(QStringLiteral("Sound"));
    edit->setFixedSize(30, 20);
    sound->setFixedSize(40, 20);
    holder.addOperationWidget(edit, 4);
    holder.addOperationWidget(nullptr, 9);
    // The null call passed key 9, yet the key stays 4, so an ignored widget must not leave its key
    // behind.
    EXPECT_EQ(holder.key(), 4);
    holder.addOperationWidget(sound, 5);
    EXPECT_EQ(holder.key(), 5);
    EXPECT_EQ(edit->parentWidget(), &holder);
    holder.resize(70, 20);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_EQ(edit->geometry(), QRect(0, 0, 30, 20));
    EXPECT_EQ(sound->geometry(), QRect(30, 0, 40, 20));
}
