// A privacy mask over the still picture of the Overlay page: a white rectangle the operator
// moves, resizes and closes inside the picture.
#pragma once

#include "widgets/CFramelessWidget.h"

class CRegionalCoverageWidget : public CFramelessWidget
{
    Q_OBJECT
public:
    CRegionalCoverageWidget(const QRect& bounds, QWidget* parent);

    // True once the operator moved or resized it since the page last placed it.
    bool changed() const { return geometry() != m_placed; }
    // The page places it from the stored mask; that geometry counts as unchanged.
    void place(const QRect& geometry);
    // The operator adds it anew: it counts as changed wherever it goes, even where the mask
    // this widget showed before was placed.
    void startNew(const QRect& geometry);

private:
    QRect m_placed;
};
