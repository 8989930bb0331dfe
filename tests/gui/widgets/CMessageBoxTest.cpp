// The message box through its static functions, answered by real clicks and keys on the panel
// the operator sees; where it stands, what it darkens and the colours the skin gives it.
#include "widgets/CMessageBox.h"

#include "ground/CSkin.h"

#include "PaintedImage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

// The dimming layer painted inside `window`, or null.
QWidget* DimLayer(const QWidget& window)
{
    return window.findChild<QWidget*>(QStringLiteral("msgbox_dim_layer"));
}

TEST(MessageBox, ResultIsTheButtonPressedAndNoAnswerIsMinusOne)
{
    QWidget parent;
    parent.setGeometry(100, 100, 640, 480);
    parent.show();
    const Answer answers[] = {
        {"Yes", [](CMessageBox* box) { QTest::mouseClick(ButtonText(box, QStringLiteral("Yes")), Qt::LeftButton); }, 0},
        {"No", [](CMessageBox* box) { QTest::mouseClick(ButtonText(box, QStringLiteral("No")), Qt::LeftButton); }, 1},
        {"Return presses the default Yes", [](CMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 0},
        {"Return on No",
         [](CMessageBox* box) { QTest::keyClick(ButtonText(box, QStringLiteral("No")), Qt::Key_Return); }, 1},
        {"Escape on the focused button",
         [](CMessageBox* box) { QTest::keyClick(ButtonText(box, QStringLiteral("Yes")), Qt::Key_Escape); }, -1},
        {"Escape on the panel", [](CMessageBox* box) { QTest::keyClick(box->panel(), Qt::Key_Escape); }, -1},
        {"Escape on the box", [](CMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, -1},
        {"box closed", [](CMessageBox* box) { box->close(); }, -1},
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
            // A small box on the window it asks for, centred on it; the window is darkened by a
            // layer inside it, not by a window of its own.
            EXPECT_FALSE(box->panel()->isWindow());
            EXPECT_EQ(box->windowHandle()->transientParent(), parent.windowHandle());
            EXPECT_LT(box->width(), parent.width());
            EXPECT_LE((box->frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2);
            QWidget* layer = DimLayer(parent);
            EXPECT_TRUE(layer && layer->isVisible() && layer->geometry() == parent.rect());
            EXPECT_EQ(box->focusWidget(), ButtonText(box, QStringLiteral("Yes")));
            answer.act(box);
        });
        EXPECT_EQ(CMessageBox::question(&parent, QStringLiteral("Prompt"), QStringLiteral("Delete the device?"),
                                        QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, -1, false),
                  answer.expected);
        EXPECT_TRUE(shown);
        EXPECT_EQ(OpenBox(), nullptr);
        EXPECT_EQ(DimLayer(parent), nullptr);
    }
}

TEST(MessageBox, ResultsFollowTheOrderTheButtonsWereGiven)
{
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        const QString texts[] = {QStringLiteral("Save"), QStringLiteral("Discard"), QStringLiteral("Cancel")};
        WhenOpen([&](CMessageBox* box) { QTest::mouseClick(ButtonText(box, texts[pressed]), Qt::LeftButton); });
        EXPECT_EQ(
            CMessageBox::warning(nullptr, QString(), QStringLiteral("Unsaved changes"), texts[0], texts[1], texts[2]),
            pressed);
    }
}

TEST(MessageBox, EmptyFirstTextIsOkAndWithoutAWindowTheBoxStandsOnThePrimaryScreen)
{
    QStringList texts;
    QRect placed;
    WhenOpen([&](CMessageBox* box) {
        for (QPushButton* button : Buttons(box))
            texts << button->text();
        placed = box->frameGeometry();
        QTest::mouseClick(Buttons(box).first(), Qt::LeftButton);
    });
    EXPECT_EQ(CMessageBox::warning(nullptr, QString(), QStringLiteral("Disk full")), 0);
    EXPECT_EQ(texts, QStringList{QStringLiteral("OK")});
    EXPECT_LE((placed.center() - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
}

// Centred on the widget the caller names, or on its window; kept on the screen when that window
// stands partly off it.
TEST(MessageBox, StandsCentredOnTheWidgetOrItsWindowAndOnTheScreen)
{
    QWidget window;
    window.setGeometry(50, 40, 700, 500);
    auto* list = new QWidget(&window);
    list->setGeometry(400, 250, 250, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QWidget* parent;
        bool centred;
        QPoint windowAt;
        QPoint expectedCentre; // null: anywhere on the screen
    };
    const Case cases[] = {
        {"the window", &window, false, QPoint(50, 40), QPoint(50 + 350, 40 + 250)},
        {"a child: its window", list, false, QPoint(50, 40), QPoint(50 + 350, 40 + 250)},
        {"a child, centred: the child", list, true, QPoint(50, 40), QPoint(50 + 400 + 125, 40 + 250 + 100)},
        {"a window off the screen's corner", &window, false, screen.bottomRight() - QPoint(100, 100), QPoint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.move(c.windowAt);
        QRect placed;
        WhenOpen([&](CMessageBox* box) {
            placed = box->frameGeometry();
            box->reject();
        });
        CMessageBox::question(c.parent, QStringLiteral("Prompt"), QStringLiteral("Format the disk?"),
                              QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, -1, c.centred);
        if (!c.expectedCentre.isNull()) {
            EXPECT_LE((placed.center() - c.expectedCentre).manhattanLength(), 2); // halves of odd sizes
        }
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    }
}

// The skin's style sheet colours the box: dark in the dark skin, light in the light one, with
// text that stands out from it.
TEST(MessageBox, PanelTakesItsColoursFromTheSkin)
{
    const QString program = QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath();
    for (const char* theme : {"default", "light"}) {
        SCOPED_TRACE(theme);
        CSkin skin;
        skin.load(program, QLatin1String(theme));
        const QColor back = skin.namedColor(QStringLiteral("#MessageBoxBack"), QColor());
        qApp->setStyleSheet(skin.styleSheet());
        CMessageBox box(4, QStringLiteral("Prompt"), QStringLiteral("Remove the view?"), QDialogButtonBox::NoButton,
                        nullptr);
        box.addButton(QStringLiteral("Yes"), QDialogButtonBox::ActionRole);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QImage painted = box.grab().toImage();
        auto* label = box.panel()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QImage text = painted.copy(QRect(label->mapTo(&box, QPoint(0, 0)), label->size()));
        const QPoint beside(box.panel()->x() + 4, label->mapTo(&box, label->rect().center()).y());
        box.reject();
        qApp->setStyleSheet(QString());

        // Beside the icon, inside the border: the panel's own background.
        EXPECT_EQ(QColor(painted.pixel(beside)).name(), back.name());
        EXPECT_GT(valueSpread(text), 100); // the text stands out from the panel
    }
}

// A plain text one reads on a line stays on it; a longer one (a start-up's list of windows)
// wraps as rich text does, and the box stays on the screen with every word in it.
TEST(MessageBox, RichTextAndLongPlainLinesWrapAndTheBoxStaysOnTheScreen)
{
    QStringList windows;
    for (int wnd = 4; wnd <= 64; ++wnd)
        windows << QString::number(wnd);
    const QString longLine = QStringLiteral("Windows %1 have an enabled record plan but no camera: they record nothing "
                                            "until a camera is opened in them.")
                                 .arg(windows.join(QStringLiteral(", ")));
    struct Case {
        const char* name;
        QString text;
        bool wraps;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Remove the view?"), false},
        {"rich", QStringLiteral("<b>bold</b> text"), true},
        {"a long plain line", longLine, true},
        {"two short plain lines", QStringLiteral("Disk full.\nRecording stopped."), false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text given to a box that held the long one before: the width it took goes too.
        CMessageBox box(4, QStringLiteral("Prompt"), longLine, QDialogButtonBox::Ok, nullptr);
        box.setText(c.text);
        box.adjustSize();
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        auto* label = box.panel()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_EQ(label->wordWrap(), c.wraps);
        // A line of a printed page, with the icon and the margins beside it.
        EXPECT_LE(box.frameGeometry().width(), label->fontMetrics().averageCharWidth() * 100);
        // Every word is inside the label: the height its width needs is what it has.
        EXPECT_GE(label->contentsRect().height(), label->heightForWidth(label->width()) - 1);
        EXPECT_TRUE(screen.contains(box.frameGeometry()));
        box.reject();
    }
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
