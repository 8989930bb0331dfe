/*
 * Passes drops unchanged to QGraphicsView, which delivers them to the scene.
 */
#include "tvwall/QTVWall.h"

QTVWall::QTVWall(QWidget* parent) : QGraphicsView(parent) {}

void QTVWall::dropEvent(QDropEvent* event) { QGraphicsView::dropEvent(event); }
