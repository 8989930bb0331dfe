// The "Log" function window: the client's operation log and a device's own log, one tab each.
// The window keeps the Device tab's list of logged-in devices current: it refills it each time
// it is shown and each time the tab changes, telling the tab before and after.
#pragma once

#include "widgets/CDropWidget.h"

#include <QMap>
#include <QString>

class IAlarmLogic;
class CLogInfoClient;
class CLogInfoDevice;
class QTabWidget;

class CLogInfoWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CLogInfoWidget(IAlarmLogic* logic, QWidget* parent = nullptr);

    QTabWidget* tabWidget() const { return m_tabs; }
    CLogInfoClient* clientTab() const { return m_clientTab; }
    CLogInfoDevice* deviceTab() const { return m_deviceTab; }

signals:
    // 0 before and 1 after the Device tab's device list is refilled.
    void updateDevicesInfo(int flag);

public slots:
    void ontabShowChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refillDevices();

    QTabWidget* m_tabs = nullptr;
    CLogInfoClient* m_clientTab = nullptr;
    CLogInfoDevice* m_deviceTab = nullptr;
    QMap<int, QString> m_devices;
    IAlarmLogic* m_logic;
};
