// A tab container of the alarm input and alarm output pages, with Apply, OK and Cancel acting
// on the current tab's page. The configuration window opens the two pages directly; the
// container is kept for callers that want both in one place.
#pragma once

#include <QWidget>

class CAlarmInputConfig;
class CAlarmOutputConfig;
class QTabWidget;

class CAlarmIOConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmIOConfig(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

signals:
    void returnToMainPanel();

public slots:
    void onOk();
    void onApply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    CAlarmInputConfig* m_input = nullptr;
    CAlarmOutputConfig* m_output = nullptr;
};
