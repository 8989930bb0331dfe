/*
 * Tags a drag with the tab it carries; a drop recognises such data by its class, whatever the
 * "Type" entry holds.
 */
#include "widgets/CTabMimeData.h"

#include <QDropEvent>

CTabMimeData::CTabMimeData(QWidget* tab) : m_tab(tab)
{
    setData(QStringLiteral("Type"), QByteArrayLiteral("123456"));
}

QObject* CTabMimeData::sourceOf(const QDropEvent* event)
{
    if (const auto* mime = qobject_cast<const CTabMimeData*>(event->mimeData()))
        return mime->tab();
    return event->source();
}
