// Places its items left to right and wraps to a new row when the next one would pass the right
// edge, like words in a paragraph; its height therefore depends on its width.
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Declared and not reached: no window lays its widgets out with it.
class FlowLayout : public QLayout
{
public:
    // A negative spacing takes the gap from the parent (its style, or the parent layout's spacing).
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    int horizontalGap() const;
    int verticalGap() const;

private:
    int placeItems(const QRect& rect, bool testOnly) const;
    int spacingFromParent(QStyle::PixelMetric metric) const;
    int itemGap(const QLayoutItem* item, Qt::Orientation orientation) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing = -1;
    int m_vSpacing = -1;
};
