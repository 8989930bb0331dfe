/*
 * Shows one main-window tab as a checkable button with a small close button over its corner, and
 * lets the tab be dragged away. The event filter turns the button's mouse events into tab
 * coordinates; mouseMoveEvent() starts the drag once the pointer has gone far enough from
 * m_pressPos, and dragFinished() turns the result into closed() followed by dropWidget().
 * setTabInfo() supplies the data these steps rely on.
 */
#include "shell/CMainTab.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

CMainTab::CMainTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainTab"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("MainTapButton"));
    m_button->setCheckable(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tab's own handlers see presses and moves over the button, so the tab can be dragged
    // by it.
    m_button->installEventFilter(this);
    layout->addWidget(m_button);
    // Kept out of the layout so it can overlap the tab button; resizeEvent() places it and
    // enterEvent() shows it.
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("TabCloseButton"));
    m_closeButton->setFixedSize(20, 20);
    m_closeButton->hide();
    connect(m_button, &QToolButton::clicked, this, &CMainTab::clicked);
    connect(m_button, &QToolButton::toggled, this, &CMainTab::onToggled);
    connect(m_closeButton, &QToolButton::clicked, this, &CMainTab::onClosed);
}

void CMainTab::setTabInfo(const sTabInfo& info, bool twoLines)
{
    m_info = info;
    m_button->setText(info.text);
    m_button->setIcon(info.icon);
    if (twoLines) {
        m_button->setIconSize(QSize(40, 35));
        m_button->setStyleSheet(QStringLiteral("font-size :9px"));
    } else {
        m_button->setIconSize(QSize(40, 38));
    }
}

void CMainTab::onClosed()
{
    emit closed(m_button);
}

// Nothing to do on a change: mouseMoveEvent() reads the checked state from the button itself.
void CMainTab::onToggled(bool) {}

void CMainTab::dragFinished(Qt::DropAction action)
{
    // IgnoreAction means no target took the drop, and it is handled like a move: the tab leaves
    // its place. After a copy or link the tab stays.
    if (action != Qt::MoveAction && action != Qt::IgnoreAction)
        return;
    // Copied before closed() goes out, so dropWidget() carries the same values whatever the slots
    // of closed() do to m_info.
    const sTabInfo info = m_info;
    emit closed(m_button);
    emit dropWidget(info, 0);
}

// Only listens: the events still reach the button, so it clicks and toggles as usual.
bool CMainTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_pressPos = mapFromGlobal(mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Rebuilt because the original position is relative to the button, while m_pressPos is
            // in tab coordinates.
            QMouseEvent moved(QEvent::MouseMove, mapFromGlobal(mouse->globalPosition().toPoint()),
                              mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
            mouseMoveEvent(&moved);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMainTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void CMainTab::mouseMoveEvent(QMouseEvent* event)
{
    // Only a closable tab that is the checked one can be dragged, and only with the left button
    // held.
    if (!(event->buttons() & Qt::LeftButton) || !m_info.closable || !m_button->isChecked())
        return;
    // With a start distance of 10, a move of 4 across and 5 down adds up to 9 and is still a
    // click; 5 and 5 starts the drag.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    QDrag drag(this);
    // The drag object takes ownership of the mime data.
    drag.setMimeData(new CTabMimeData(this));
    if (m_info.widget)
        drag.setPixmap(m_info.widget->window()->grab().scaled(400, 250, Qt::IgnoreAspectRatio));
    else
        drag.setPixmap(m_info.icon.pixmap(50, 50));
    // exec() returns only when the drag is over, so its result can be handled at once.
    dragFinished(drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction));
}

void CMainTab::enterEvent(QEnterEvent* event)
{
    if (m_info.closable) {
        m_closeButton->show();
        m_closeButton->raise();
    }
    QWidget::enterEvent(event);
}

// Moving onto the close button sends the tab no leave event, as it is a child, so it stays up to
// be clicked.
void CMainTab::leaveEvent(QEvent* event)
{
    m_closeButton->hide();
    QWidget::leaveEvent(event);
}

void CMainTab::resizeEvent(QResizeEvent* event)
{
    // Puts the 20-pixel button flush with the right edge: in a tab 90 wide it starts at 70.
    m_closeButton->move(width() - 20, -1);
    QWidget::resizeEvent(event);
}
