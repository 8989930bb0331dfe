// A read-only table cell of the record plan's device and disk lists, its text centred.
#pragma once

#include <QStandardItem>

inline QStandardItem* CenteredTextItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}
