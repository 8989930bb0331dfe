// The title on a tile's tool bar: the name of the camera the tile shows. The bar gives it what
// its buttons leave; where that is less than the whole name needs, the name is cut in its middle
// with an ellipsis rather than by the buttons beside it, and its tool tip holds it whole. The
// middle goes: a recorder's channels share the start of their names and differ at the end.
#pragma once

#include <QLabel>

class CTileTitle : public QLabel
{
    Q_OBJECT
public:
    explicit CTileTitle(QWidget* parent);

    // The name in full: text() keeps it whole, whatever the title shows of it.
    void setName(const QString& name);
    // What the title shows of its name in the room it has now.
    QString shownText() const;

    // The title may shrink to nothing: how much of it shows is the bar's choice.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
