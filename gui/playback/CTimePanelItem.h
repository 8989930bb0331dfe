// One row's bar of the time panel: the recorded segments of that row's channel, highlighted
// spans over them and a red cursor at the row's play time, all placed by the panel's axis.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>

class CTimeAxle;

struct TimeSegment {
    QDateTime begin;
    QDateTime end;
    QColor colour;
};

class CTimePanelItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    CTimePanelItem(CTimeAxle* axle, int row, QWidget* parent = nullptr);

    int row() const { return m_row; }
    const QList<TimeSegment>& records() const { return m_records; }
    const QList<TimeSegment>& highlights() const { return m_highlights; }
    const QDateTime& cursorTime() const { return m_cursor; }

    void addRecord(const TimeSegment& segment) { m_records.append(segment); }
    void addHighlight(const TimeSegment& segment) { m_highlights.append(segment); }
    void clearHighlights() { m_highlights.clear(); }
    void setCursorTime(const QDateTime& time) { m_cursor = time; }
    void clearAll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSegment(QPainter& painter, const TimeSegment& segment) const;

    QList<TimeSegment> m_records;
    QList<TimeSegment> m_highlights;
    QDateTime m_cursor;
    CTimeAxle* m_axle = nullptr;
    int m_row = 0;
    QColor m_cursorColour = Qt::red;
};
