/*
 * Draws a window's title and lays out its three system buttons by hand, without a layout. Clicks
 * and double clicks end in the pure virtual slots, so a subclass does the actual minimising,
 * maximising and closing. It must also keep m_isMaxed up to date, because the code here only reads
 * that flag to choose what a double click asks for and whether a drag first restores the window.
 */
#include "widgets/CTitleBar.h"

#include "widgets/CWindowDragger.h"

#include "ground/CAppSettings.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton* makeButton(const QString& objectName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

CTitleBar::CTitleBar(QWidget* parent) : QFrame(parent), m_window(parent)
{
    m_minButton = makeButton(QStringLiteral("SysMin"), tr("Min"), this);
    m_maxButton = makeButton(QStringLiteral("SysMax"), tr("Max"), this);
    m_closeButton = makeButton(QStringLiteral("SysClose"), tr("Close"), this);
    // Pure virtual in this class: the calls reach the subclass once it exists.
    connect(m_minButton, &QToolButton::clicked, this, [this] { onMinimal(); });
    connect(m_maxButton, &QToolButton::clicked, this, [this](bool checked) { onMaxNormal(checked); });
    connect(m_closeButton, &QToolButton::clicked, this, [this] { onClose(); });
    // The bar's empty areas (and its painted title) move the window; a maximised window is
    // restored as the drag begins.
    if (m_window) {
        // The dragger becomes a child of the bar, so it goes with the bar and needs no clean-up
        // here.
        CWindowDragger* dragger = CWindowDragger::installGrip(this, m_window, CWindowDragger::GripAnywhere);
        connect(dragger, &CWindowDragger::aboutToMove, this, [this] {
            if (m_isMaxed)
                onMaxNormal(true);
        });
    }
    // With a native frame the window system supplies these buttons, so the bar's own would be
    // duplicates.
    if (CAppSettings::getHasFrame()) {
        m_minButton->hide();
        m_maxButton->hide();
        m_closeButton->hide();
    }
}

void CTitleBar::setTitle(const QString& title)
{
    m_title = title;
    // The bar paints its own copy; the window title is set too because the desktop takes the name
    // it shows for the window from there.
    if (m_window)
        m_window->setWindowTitle(title);
    update();
}

void CTitleBar::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CTitleBar::setMinimizeHidden(bool hidden)
{
    m_minimizeHidden = hidden;
    m_minButton->setHidden(hidden);
}

void CTitleBar::loadButtonIcons(const QString& skinPath)
{
    setObjectName(QStringLiteral("DlgTitleBar"));
    const struct {
        QToolButton* button;
        const char* image;
    } buttons[] = {{m_minButton, "/buttons/sys_min.png"},
                   {m_maxButton, "/buttons/sys_max.png"},
                   {m_closeButton, "/buttons/sys_cls.png"}};
    for (const auto& entry : buttons) {
        entry.button->setFixedSize(m_buttonSize);
        entry.button->setIcon(QIcon(skinPath + QLatin1String(entry.image)));
    }
    // Only a checkable button toggles on a click, so until this runs clicked hands onMaxNormal
    // false each time.
    m_maxButton->setCheckable(true);
}

void CTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_minimizeHidden)
        onMaxNormal(!m_isMaxed);
}

void CTitleBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QSize button = m_closeButton->size();
    const int y = (height() - button.height()) / 2;
    // Placed from the right edge inwards: with a bar 300 wide and buttons 20 wide, close lands at
    // 275, maximise at 253 and minimise at 231. The close button's size stands for all three.
    const int closeX = width() - button.width() - 5;
    const int maxX = closeX - button.width() - 2;
    m_closeButton->move(closeX, y);
    m_maxButton->move(maxX, y);
    m_minButton->move(maxX - button.width() - 2, y);
}

void CTitleBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_color);
    // The title gets the whole bar, buttons included; as child widgets they are painted over it,
    // so a long title runs beneath them.
    painter.drawText(rect(), static_cast<int>(m_alignment), m_title);
}
