// The first page of every main window: the program's functions as large buttons in three
// titled groups. A press asks the main window to show the function; Monitor takes the lowest
// free live-view page.
#pragma once

#include "widgets/CDropWidget.h"

class CButtonPanel;
class QIcon;

class CHomeWidget : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelCount = 3;

    explicit CHomeWidget(QWidget* parent = nullptr);

    int addFunction(int panel, const QString& text, const QString& tip, const QIcon& icon, int id,
                    const QString& imageName);
    CButtonPanel* panel(int index) const;

signals:
    void selectedFuction(int id);

public slots:
    void onFuctionSelected(int id);

private:
    CButtonPanel* m_panels[kPanelCount] = {};
};
