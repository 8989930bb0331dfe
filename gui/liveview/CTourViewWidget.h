// The tile of the tour project editor: a title and a Close button, the bar shown only on the
// active tile, and no idle picture.
#pragma once

#include "liveview/CVideoWidget.h"

class QToolButton;

class CTourViewWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CTourViewWidget(CVideoWnd* manager, int index, int option, int areaKind);

    QToolButton* closeButton() const { return m_close; }
    // A tour tile's bar shows while the tile is active.
    void showState() override;

public slots:
    void slot_onStopClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* m_close = nullptr;
};
