/*
 * Builds a small fixed-size panel in a single constructor: a filler on top, the two numbers as
 * centred labels below it, and a tool button at the bottom right. The numbers are also kept in
 * members for the accessors; changing those later would not change the labels.
 */
#include "recordplan/CDeviceSetListWidget.h"

#include "ground/CSkin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

CDeviceSetListWidget::CDeviceSetListWidget(int first, int second, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second)
{
    resize(140, 85);
    // A plain child widget paints no background of its own, so the white palette shows only
    // together with autoFillBackground.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 15, 0, 0);
    grid->setSpacing(5);
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(filler, 0, 0);
    int row = 1;
    // Takes grid rows 1 and 2, which is why the button line is placed in row 3.
    for (int value : {first, second}) {
        auto* label = new QLabel(QStringLiteral("%1").arg(value), this);
        label->setFixedSize(120, 20);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, row++, 0);
    }
    auto* bottom = new QHBoxLayout;
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacer->setFixedHeight(20);
    bottom->addWidget(spacer);
    auto* close = new QToolButton(this);
    close->setFixedSize(20, 20);
    close->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/sys_cls.png")));
    bottom->addWidget(close);
    grid->addLayout(bottom, 3, 0);
}
