/*
 * Stacks headers and their widgets in one vertical layout and tracks which section is open. Both
 * ways of adding end in append(), which hides the widget and connects the header's press to
 * setCurrentItem(). That slot either toggles one header or moves the current item and widget
 * together.
 */
#include "widgets/CDrawerBox.h"

#include "widgets/CDrawerBoxItem.h"

#include <QVBoxLayout>

CDrawerBox::CDrawerBox(QWidget* parent) : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CDrawerBox::addItem(const QString& text, QWidget* widget)
{
    append(new CDrawerBoxItem(text, widget), widget);
}

void CDrawerBox::addDrawerItem(CDrawerBoxItem* item)
{
    if (item)
        append(item, item->boundWidget());
}

void CDrawerBox::append(CDrawerBoxItem* item, QWidget* widget)
{
    // Alignment is copied here, so a later change of the box's setting affects only headers added
    // afterwards.
    item->setTextAlignment(m_itemTextAlignment);
    item->setBoundWidget(widget);
    m_layout->addWidget(item);
    m_items.append(item);
    if (widget) {
        m_widgets.insert(item, widget);
        m_layout->addWidget(widget);
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        widget->hide();
    }
    connect(item, &CDrawerBoxItem::pressed, this, qOverload<CDrawerBoxItem*>(&CDrawerBox::setCurrentItem));
}

void CDrawerBox::removeItem(CDrawerBoxItem* item)
{
    if (!item)
        return;
    m_layout->removeWidget(item);
    m_items.removeAll(item);
    if (QWidget* widget = item->boundWidget()) {
        m_layout->removeWidget(widget);
        m_widgets.remove(item);
    }
    // Both pointers are cleared before the delete, otherwise the next switch would uncheck a
    // destroyed header.
    if (item == m_currentItem) {
        m_currentItem = nullptr;
        m_currentWidget = nullptr;
    }
    delete item;
}

void CDrawerBox::setSizeConstraint(QLayout::SizeConstraint constraint)
{
    m_layout->setSizeConstraint(constraint);
}

void CDrawerBox::setAlignment(Qt::Alignment alignment)
{
    m_layout->setAlignment(alignment);
}

int CDrawerBox::currentIndex() const
{
    return m_currentItem ? int(m_items.indexOf(m_currentItem)) : -1;
}

void CDrawerBox::setCurrentItem(int index)
{
    // With three headers, index 2 opens the last one and 3 is ignored.
    if (index >= int(m_items.size()))
        return;
    if (index >= 0) {
        setCurrentItem(m_items.at(index));
        return;
    }
    if (!m_multiMode && m_currentItem)
        m_currentItem->setChecked(false);
}

void CDrawerBox::setCurrentItem(CDrawerBoxItem* item)
{
    if (!item)
        return;
    // Multi mode leaves the current item alone and emits none of the change signals.
    if (m_multiMode) {
        item->setChecked(!item->isChecked());
        return;
    }
    emit currentItemChanging(m_currentItem);
    // Still the old index here, or -1 when nothing was current.
    emit currentItemChanging(currentIndex());
    // Closing comes before opening, so pressing the current header again leaves it checked and its
    // widget shown.
    if (m_currentItem)
        m_currentItem->setChecked(false);
    if (m_currentWidget)
        m_currentWidget->hide();
    m_currentItem = item;
    m_currentWidget = m_widgets.value(item, nullptr);
    item->setChecked(true);
    if (m_currentWidget)
        m_currentWidget->show();
    emit currentItemChanged(item);
    emit currentItemChanged(currentIndex());
}
