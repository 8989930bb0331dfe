// The "Linkage" step of the new alarm plan: what an alarm sets off, channels and alarm
// outputs, one tab each.
#pragma once

#include <QWidget>

class QTabWidget;

class CNewPlanLinkage : public QWidget
{
    Q_OBJECT
public:
    explicit CNewPlanLinkage(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs = nullptr;
};
