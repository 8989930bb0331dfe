// The "Time" step of the new alarm plan: no content yet.
#pragma once

#include <QWidget>

class CNewPlanSetTime : public QWidget
{
    Q_OBJECT
public:
    explicit CNewPlanSetTime(QWidget* parent = nullptr) : QWidget(parent) {}
};
