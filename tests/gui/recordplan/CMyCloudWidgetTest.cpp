// The cloud account form keeps a typed password out of sight.
#include "recordplan/CMyCloudWidget.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(MyCloudWidget, TheFourFieldsAreThereAndThePasswordIsNotEchoed)
{
    CMyCloudWidget form;
    // The fields are looked up by object name, so renaming one in the form breaks this test.
    for (const char* name : {"lineEditServerAddr", "lineEditServerPort", "lineEditUserName", "lineEditPassword"})
        EXPECT_NE(form.findChild<QLineEdit*>(QLatin1String(name)), nullptr) << name;
    auto* password = form.findChild<QLineEdit*>(QStringLiteral("lineEditPassword"));
    // Key events take the path of an operator's typing. text() keeps the real characters, while
    // displayText() holds the masked ones that are drawn.
    QTest::keyClicks(password, QStringLiteral("secret"));
    EXPECT_EQ(password->text(), QStringLiteral("secret"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_NE(password->displayText(), QStringLiteral("secret"));
    EXPECT_EQ(form.findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->text(), QStringLiteral("OK"));
}
