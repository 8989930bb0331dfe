/*
 * Lines up the widgets given to it in a horizontal layout, which makes them its children, and
 * remembers the key passed with the last one.
 */
#include "widgets/CItemOperationWidget.h"

#include <QHBoxLayout>

CItemOperationWidget::CItemOperationWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemOperationWidget"));
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CItemOperationWidget::addOperationWidget(QWidget* widget, int key)
{
    if (!widget)
        return;
    m_layout->addWidget(widget);
    m_key = key;
}
