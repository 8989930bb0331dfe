// A question box on a plain X11 desktop (no compositor): raised over a main window it must be seen
// in a grab of the screen, leave the window visible around it, and take a real click on its Yes.
#include "X11Desktop.h"

#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The visible box the running call opened, or null.
CMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

QPushButton* buttonText(const CMessageBox* box, const QString& text)
{
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Waits for the box the next call opens and hands it to `act`; a box left open after `act` is
// rejected, so a failing test ends instead of waiting for an answer forever.
void whenOpen(std::function<void(CMessageBox*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        CMessageBox* box = nullptr;
        if (!x11::waitFor([&] { return (box = openBox()) != nullptr; })) {
            ADD_FAILURE() << "no box opened";
            return;
        }
        act(box);
        if (openBox() == box)
            box->reject();
    });
}

// A frameless main window with a light, busy face, so both darkening and covering show.
class MainWindowStandIn : public QWidget
{
public:
    MainWindowStandIn() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setStyleSheet(QStringLiteral("background: #4080C0; color: white;"));
        auto* label = new QLabel(QStringLiteral("Live view"), this);
        label->move(20, 20);
        setGeometry(200, 120, 1200, 800);
    }
};

TEST(MessageBoxOnX11, QuestionOverTheMainWindowIsSeenAndAnsweredByARealClick)
{
    ASSERT_TRUE(x11::onX11());
    MainWindowStandIn window;
    ASSERT_TRUE(x11::showAndWait(&window));
    window.activateWindow();

    bool seen = false;
    whenOpen([&](CMessageBox* box) {
        QPushButton* yes = buttonText(box, QStringLiteral("Yes"));
        ASSERT_NE(yes, nullptr);
        const QRect yesOnScreen(yes->mapToGlobal(QPoint(0, 0)), yes->size());
        // The box shows its Yes button (a face of more than one colour) and the main window
        // stays visible beside the box (a desktop blacked out by a layer is one colour).
        const QPoint corner = window.mapToGlobal(QPoint(window.width() - 10, window.height() - 10));
        QImage screen;
        seen = x11::waitForScreen(
            [&](const QImage& shot) {
                return x11::coloursIn(shot, yesOnScreen) > 2 && QColor(shot.pixel(corner)).value() > 40;
            },
            &screen);
        EXPECT_TRUE(seen) << "Yes shows " << x11::coloursIn(screen, yesOnScreen) << " colours; the window's corner "
                          << qPrintable(QColor(screen.pixel(corner)).name());
        EXPECT_TRUE(x11::clickOn(yes));
        EXPECT_TRUE(x11::waitFor([box] { return openBox() != box; })) << "the click did not answer the box";
    });
    const int answer = CMessageBox::question(&window, QStringLiteral("Prompt"), QStringLiteral("Remove the view?"),
                                             QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, -1, false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer, 0);
}

} // namespace
