// A drawer header: a checkable bar whose bound widget is the section it opens. A left press only
// reports itself; the box decides which header is checked.
#pragma once

#include "widgets/CMyToolButton.h"

class CDrawerBoxItem : public CMyToolButton
{
    Q_OBJECT
public:
    CDrawerBoxItem(const QString& text, QWidget* widget);
    explicit CDrawerBoxItem(QWidget* parent);

    void setTextAlignment(Qt::Alignment alignment) { m_textAlignment = alignment; }
    Qt::Alignment textAlignment() const { return m_textAlignment; }

signals:
    void pressed(CDrawerBoxItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment m_textAlignment = Qt::AlignCenter;
};
