// The faces of the latest detection result as stock portraits chosen by their attributes,
// captioned with the age. Items are kept and hidden for reuse when fewer faces follow.
#pragma once

// The face record pointer is declared to Qt's meta types there, before these slots use it.
#include "ground/CLogicSignals.h"

#include <QWidget>

class IAlarmLogic;
class QListWidget;

// Declared and not reached: no window makes the face lists; no detection result is shown.
class CAiFaceLeftInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAiFaceLeftInfoWidget(IAlarmLogic* logic, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

public slots:
    void SetAllAiFaceInfo(int nCount, Pelk_AIFaceInfo_CV_Face* aifaceInfo_CV_Face, unsigned char*, int, int);

private:
    QListWidget* m_list = nullptr;
    IAlarmLogic* m_logic;
};
