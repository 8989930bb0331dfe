// A graphics view for the TV wall that hands drops to its scene. The decoder window shows the
// wall in a plain QGraphicsView; this class is kept for views that want it.
#pragma once

#include <QGraphicsView>

class QTVWall : public QGraphicsView
{
    Q_OBJECT
public:
    explicit QTVWall(QWidget* parent = nullptr);

protected:
    void dropEvent(QDropEvent* event) override;
};
