/*
 * Keeps an inner window centred over a dark layer and clips it to rounded corners. The layer's own
 * resize recentres the window, while the window's resize arrives through the event filter and
 * renews its mask.
 */
#include "widgets/CFancyDialog.h"

#include "widgets/CStyleHelper.h"
#include "widgets/CWindow.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kCornerRadius = 15;

} // namespace

CFancyDialog::CFancyDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowOpacity(0.5);
    m_window = new CWindow(this);
    m_window->installEventFilter(this);
    m_window->setMinimumSize(400, 300);
    // The minimum set before wins over the height of 30: the window starts at 400 by 300.
    m_window->resize(400, 30);
    resize(400, 300);
}

bool CFancyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        m_window->setMask(CStyleHelper::roundedMask(m_window->size(), kCornerRadius));
    }
    return QDialog::eventFilter(watched, event);
}

void CFancyDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
}

void CFancyDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The window is placed in screen coordinates, hence x() and y(): a layer 800 wide at x 100
    // puts a 400 wide window at x 300.
    m_window->move(x() + (width() - m_window->width()) / 2, y() + (height() - m_window->height()) / 2);
}

void CFancyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt does not show a separate window along with its parent.
    m_window->show();
}
