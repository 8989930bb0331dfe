/*
 * Builds a fixed-size strip from top to bottom in its constructor and does nothing after that. No
 * signal is connected and the slider gets no range here; the buttons and slider are reached
 * through the panel's public pointers.
 */
#include "emap/ContralPanel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the button; the object name lets style sheets and findChild tell one button from
// another.
QToolButton* ArrowButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    button->setFixedSize(22, 22);
    return button;
}

} // namespace

ContralPanel::ContralPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContralPanel"));
    setWindowTitle(tr("Form"));
    // The column fits this size exactly: 218 less margins of 4, five button rows of 22 and five
    // gaps of 2 leaves 94 for the slider.
    setFixedSize(56, 218);
    setStyleSheet(QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                                 "QToolButton:pressed{border-style:inset;}"));

    up = ArrowButton(this, "up", QStringLiteral(":/images/up.png"));
    left = ArrowButton(this, "left", QStringLiteral(":/images/left.png"));
    right = ArrowButton(this, "right", QStringLiteral(":/images/right.png"));
    down = ArrowButton(this, "down", QStringLiteral(":/images/down.png"));
    larger = ArrowButton(this, "larger", QStringLiteral(":/images/larger.png"));
    smaller = ArrowButton(this, "smaller", QStringLiteral(":/images/smaller.png"));
    slider = new QSlider(Qt::Vertical, this);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical{border-image:url(:/images/groove.png);width:12px;}"
                       "QSlider::handle:vertical{border-image:url(:/images/block.png);height:10px;margin:0 -3px;}"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(up, 0, Qt::AlignHCenter);
    // Created without a parent; addLayout below hands it to the column, which then owns it.
    auto* sides = new QHBoxLayout;
    sides->setSpacing(4);
    sides->addWidget(left);
    sides->addWidget(right);
    column->addLayout(sides);
    column->addWidget(down, 0, Qt::AlignHCenter);
    column->addWidget(larger, 0, Qt::AlignHCenter);
    // The only stretch factor in the column, so the slider takes the height the fixed buttons
    // leave.
    column->addWidget(slider, 1, Qt::AlignHCenter);
    column->addWidget(smaller, 0, Qt::AlignHCenter);
}
