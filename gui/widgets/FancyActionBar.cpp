/*
 * Builds one tool button per action and keeps them in a nested row layout, followed by a fixed
 * gap. Each button follows its action's changes through a signal connection that ends when either
 * is destroyed.
 */
#include "widgets/FancyActionBar.h"

#include "widgets/FancyToolButton.h"

#include <QAction>
#include <QHBoxLayout>

FancyActionBar::FancyActionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionbar"));
    m_buttonLayout = new QHBoxLayout;
    auto* outer = new QHBoxLayout;
    outer->addLayout(m_buttonLayout);
    // The gap sits in the outer layout, so appending at m_buttonLayout->count() still puts a new
    // button before it.
    outer->addSpacing(8);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setLayout(outer);
    setContentsMargins(0, 2, 0, 0);
}

void FancyActionBar::addButtonForAction(QAction* action)
{
    insertButtonForAction(m_buttonLayout->count(), action);
}

void FancyActionBar::insertButtonForAction(int index, QAction* action)
{
    auto* button = new FancyToolButton(this);
    button->setDefaultAction(action);
    connect(action, &QAction::changed, button, &FancyToolButton::actionChanged);
    m_buttonLayout->insertWidget(index, button);
}

void FancyActionBar::paintEvent(QPaintEvent*)
{
    // No background of its own: the panel under it shows through.
}
