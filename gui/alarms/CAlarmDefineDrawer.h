// The drawer of the arm settings panel: one header per channel, and the linkage panel, which
// opens directly below the header pressed last and follows the press to another header.
#pragma once

#include "widgets/CDrawerBox.h"

class CAlarmLinkPanel;

class CAlarmDefineDrawer : public CDrawerBox
{
    Q_OBJECT
public:
    CAlarmDefineDrawer(CAlarmLinkPanel* linkPanel, QWidget* parent = nullptr);

    CAlarmLinkPanel* linkPanel() const { return m_linkPanel; }
    using CDrawerBox::setCurrentItem;

public slots:
    void setCurrentItem(CDrawerBoxItem* item) override;

private:
    CAlarmLinkPanel* m_linkPanel = nullptr;
};
