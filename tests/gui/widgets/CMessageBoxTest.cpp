// The message box through its static functions, answered by real clicks and keys on the panel
// the operator sees.
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

CMessageBox* OpenBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMessageBox*>(widget);
        if (box && box->isVisible() && box->panel()->isVisible())
            return box;
    }
    return nullptr;
}

// Waits (polling, generously) for the box the next call opens and hands it to `act`.
void WhenOpen(std::function<void(CMessageBox*)> act, int triesLeft = 2000)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (CMessageBox* box = OpenBox())
            act(box);
        else if (triesLeft > 0)
            WhenOpen(std::move(act), triesLeft - 1);
    });
}

QList<QPushButton*> Buttons(const CMessageBox* box)
{
    return box->panel()->findChild<QDialogButtonBox*>(QStringLiteral("msgbox_buttonbox"))->findChildren<QPushButton*>();
}

QPushButton* ButtonText(const CMessageBox* box, const QString& text)
{
    for (QPushButton* button : Buttons(box)) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct Answer {
    const char* name;
    std::function<void(CMessageBox*)> act;
    int expected;
};

TEST(MessageBox, ResultIsTheButtonPressedAndNoAnswerIsMinusOne)
{
    QWidget parent;
    parent.setGeometry(100, 100, 640, 480);
    parent.show();
    const Answer answers[] = {
        {"Yes", [](CMessageBox* box) { QTest::mouseClick(ButtonText(box, QStringLiteral("Yes")), Qt::LeftButton); }, 0},
        {"No", [](CMessageBox* box) { QTest::mouseClick(ButtonText(box, QStringLiteral("No")), Qt::LeftButton); }, 1},
        {"Escape on the focused button",
         [](CMessageBox* box) { QTest::keyClick(ButtonText(box, QStringLiteral("Yes")), Qt::Key_Escape); }, -1},
        {"Escape on the panel", [](CMessageBox* box) { QTest::keyClick(box->panel(), Qt::Key_Escape); }, -1},
        {"Escape on the darkened layer", [](CMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, -1},
        {"layer closed", [](CMessageBox* box) { box->close(); }, -1},
        {"panel closed", [](CMessageBox* box) { box->panel()->close(); }, -1},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        bool shown = false;
        WhenOpen([&](CMessageBox* box) {
            shown = true;
            const QList<QPushButton*> buttons = Buttons(box);
            EXPECT_EQ(buttons.size(), 2);
            EXPECT_EQ(box->panel()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text(),
                      QStringLiteral("Delete the device?"));
            EXPECT_EQ(box->geometry(), parent.geometry()); // the layer covers the parent
            answer.act(box);
        });
        EXPECT_EQ(CMessageBox::question(&parent, QStringLiteral("Prompt"), QStringLiteral("Delete the device?"),
                                        QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, -1, false),
                  answer.expected);
        EXPECT_TRUE(shown);
        EXPECT_EQ(OpenBox(), nullptr);
    }
}

TEST(MessageBox, ResultsFollowTheOrderTheButtonsWereGiven)
{
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        const QString texts[] = {QStringLiteral("Save"), QStringLiteral("Discard"), QStringLiteral("Cancel")};
        WhenOpen([&](CMessageBox* box) { QTest::mouseClick(ButtonText(box, texts[pressed]), Qt::LeftButton); });
        EXPECT_EQ(CMessageBox::warning(nullptr, QString(), QStringLiteral("Unsaved changes"), texts[0], texts[1],
                                       texts[2]),
                  pressed);
    }
}

TEST(MessageBox, EmptyFirstTextIsOkAndANullParentTakesThePrimaryScreen)
{
    QStringList texts;
    QRect layer;
    WhenOpen([&](CMessageBox* box) {
        for (QPushButton* button : Buttons(box))
            texts << button->text();
        layer = box->geometry();
        QTest::mouseClick(Buttons(box).first(), Qt::LeftButton);
    });
    EXPECT_EQ(CMessageBox::warning(nullptr, QString(), QStringLiteral("Disk full")), 0);
    EXPECT_EQ(texts, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(layer, QGuiApplication::primaryScreen()->geometry());
}

TEST(MessageBox, CentredLayerIsThePanelCentredOverTheParent)
{
    QWidget parent;
    parent.setGeometry(200, 150, 800, 600);
    parent.show();
    CMessageBox box(2, QStringLiteral("Prompt"), QStringLiteral("Format the disk?"), QDialogButtonBox::NoButton,
                    &parent, true);
    const QSize panel = box.panel()->size();
    EXPECT_EQ(box.size(), panel);
    EXPECT_EQ(box.pos(), QPoint(200 + (800 - panel.width()) / 2, 150 + (600 - panel.height()) / 2));
}

TEST(MessageBox, RichTextWrapsAndPlainTextDoesNot)
{
    CMessageBox box(4, QStringLiteral("Prompt"), QStringLiteral("short"), QDialogButtonBox::NoButton, nullptr);
    auto* label = box.panel()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    EXPECT_FALSE(label->wordWrap());
    box.setText(QStringLiteral("<b>bold</b> text"));
    EXPECT_TRUE(label->wordWrap());
}

// The button box lays buttons out by role (accept before reject on most platforms); the answer
// is still the order in which they were added, and a button added twice counts once, last.
TEST(MessageBox, AnswerIsTheOrderAddedWhateverTheLayout)
{
    CMessageBox box(4, QStringLiteral("Prompt"), QStringLiteral("Reboot now?"), QDialogButtonBox::NoButton, nullptr);
    QPushButton* later = box.addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
    QPushButton* now = box.addButton(QStringLiteral("Now"), QDialogButtonBox::AcceptRole);
    QPushButton* ask = box.addButton(QStringLiteral("Ask"), QDialogButtonBox::HelpRole);
    box.addButton(later, QDialogButtonBox::RejectRole); // moved to the end
    QPushButton* const expectedOrder[] = {now, ask, later};
    for (int answer = 0; answer < 3; ++answer) {
        SCOPED_TRACE(answer);
        QPushButton* target = expectedOrder[answer];
        WhenOpen([target](CMessageBox*) { QTest::mouseClick(target, Qt::LeftButton); });
        EXPECT_EQ(box.exec(), answer);
        EXPECT_EQ(box.clickedButton(), target);
    }
}

} // namespace
