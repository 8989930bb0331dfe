// The mime data of a dragged main-window tab: the entry "Type" and the tab it came from, so that
// a drop finds its tab whichever way the drag reached it, and a window a tab may be dropped on
// tells a tab from other drags without knowing the tab bar.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QWidget>

class QDropEvent;

class CTabMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit CTabMimeData(QWidget* tab);
    QWidget* tab() const { return m_tab; }
    // The widget a drag came from: the tab of tab mime data, else the drag's source.
    static QObject* sourceOf(const QDropEvent* event);

private:
    QPointer<QWidget> m_tab;
};
