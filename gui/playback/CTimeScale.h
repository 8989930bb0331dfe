// The arithmetic of the playback time axis, without painting: how many seconds the axis spans,
// where its labels stand, which time lies under a pixel and where a time is drawn. The axis
// widget paints over it and the bars place their segments with it.
//
// The axis is w pixels wide between two half labels; label 0 stands at the middle (mid) plus the
// drag offset and shows the anchor time; the centre time is what lies at the middle once the
// offset is taken off. Five zoom levels span 24 h down to 1.5 h with twelve labels across.
#pragma once

#include <QDateTime>

class CTimeScale
{
public:
    static constexpr double kWidestSpan = 86400.0;
    static constexpr double kNarrowestSpan = 5400.0;

    CTimeScale();

    // The widget is `widgetWidth` wide and a label "00:00" is `labelWidth` wide.
    void setGeometry(int widgetWidth, int labelWidth);
    void setDate(const QDate& date);

    // Labels dragged by dx pixels; the centre time follows.
    void scrollBy(double dx);
    bool zoomIn();
    bool zoomOut();

    // Seconds added to the labels of a drag of b pixels, for the label spacing being rounded.
    double labelCorrection(double b) const;
    QDateTime timeAtX(int x) const;
    // An invalid time is taken on the centre time's date.
    int xForTime(const QDateTime& time) const;

    // True when the axis is wide enough to carry labels; a narrower one paints none.
    bool hasLabels() const { return m_labelSpacing > 0; }

    double halfLabelWidth() const { return m_halfLabel; }
    double width() const { return m_w; }
    int offset() const { return m_offset; }
    double mid() const { return m_mid; }
    int labelSpacing() const { return m_labelSpacing; }
    double secondsPerPixel() const { return m_secondsPerPixel; }
    double span() const { return m_span; }
    double labelStep() const { return m_labelStep; }
    double correction() const { return m_correction; }
    const QDateTime& anchorTime() const { return m_anchor; }
    const QDateTime& centreTime() const { return m_centre; }

private:
    void recompute();

    double m_halfLabel = 0;
    double m_w = 1;
    int m_offset = 0;
    double m_mid = 0;
    int m_labelSpacing = 0;
    double m_secondsPerPixel = kWidestSpan;
    QDateTime m_anchor;
    QDateTime m_centre;
    double m_span = kWidestSpan;
    double m_labelStep = kWidestSpan / 12;
    double m_correction = 0;
};
