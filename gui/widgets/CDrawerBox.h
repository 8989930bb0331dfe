// An accordion: header buttons (CDrawerBoxItem), each followed by the widget it opens. In the
// normal single-open mode a press on a header closes the open section and opens its own, with
// signals before and after the change.
#pragma once

#include <QFrame>
#include <QHash>
#include <QLayout>
#include <QList>

class CDrawerBoxItem;
class QVBoxLayout;

class CDrawerBox : public QFrame
{
    Q_OBJECT
public:
    explicit CDrawerBox(QWidget* parent = nullptr);

    void addItem(const QString& text, QWidget* widget);
    void addDrawerItem(CDrawerBoxItem* item);
    // Deletes the header; its widget is kept (the caller owns it again).
    void removeItem(CDrawerBoxItem* item);
    void setSizeConstraint(QLayout::SizeConstraint constraint);
    void setAlignment(Qt::Alignment alignment);
    void setItemTextAlignment(Qt::Alignment alignment) { m_itemTextAlignment = alignment; }
    int currentIndex() const;
    CDrawerBoxItem* currentItem() const { return m_currentItem; }
    void setMultiMode(bool multi) { m_multiMode = multi; }
    int count() const { return int(m_items.size()); }
    CDrawerBoxItem* item(int index) const { return m_items.value(index); }

    QSize sizeHint() const override { return QSize(200, 200); }

signals:
    void currentItemChanging(CDrawerBoxItem* item);
    void currentItemChanging(int index);
    void currentItemChanged(CDrawerBoxItem* item);
    void currentItemChanged(int index);

public slots:
    // At or past the header count nothing happens; below 0 the open header closes silently.
    virtual void setCurrentItem(int index);
    virtual void setCurrentItem(CDrawerBoxItem* item);

protected:
    QVBoxLayout* m_layout = nullptr;
    QList<CDrawerBoxItem*> m_items;
    QHash<CDrawerBoxItem*, QWidget*> m_widgets;
    CDrawerBoxItem* m_currentItem = nullptr;
    QWidget* m_currentWidget = nullptr;
    bool m_multiMode = false;
    Qt::Alignment m_itemTextAlignment = Qt::AlignCenter;

private:
    void append(CDrawerBoxItem* item, QWidget* widget);
};
