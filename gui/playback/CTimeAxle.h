// The time axis across the top of the time panel: the date, hour labels with their ticks, and
// the drag and zoom the panel passes to it. Its arithmetic lives in CTimeScale.
#pragma once

#include "playback/CTimeScale.h"

#include <QFrame>

class CTimeAxle : public QFrame
{
    Q_OBJECT
public:
    explicit CTimeAxle(QWidget* parent = nullptr);

    const CTimeScale& scale() const { return m_scale; }
    void setDate(const QDate& date);
    void scrollBy(double dx);
    void zoomIn();
    void zoomOut();
    QDateTime timeAtX(int x) const { return m_scale.timeAtX(x); }
    int xForTime(const QDateTime& time) const { return m_scale.xForTime(time); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int labelWidth() const;

    CTimeScale m_scale;
};
