/*
 * Builds the two log tabs and feeds the Device tab's combo box from the logic's list of devices.
 * Showing the window and switching tabs both end in refillDevices, which rebuilds the map of names
 * by ID and then the combo, between two updateDevicesInfo signals. Within one thread that signal
 * is a direct call, so the tab has handled flag 0 before the combo is touched.
 */
#include "alarms/CLogInfoWidget.h"

#include "alarms/CLogInfoClient.h"
#include "alarms/CLogInfoDevice.h"
#include "ground/IAlarmLogic.h"
#include "ground/FieldText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>

CLogInfoWidget::CLogInfoWidget(IAlarmLogic* logic, QWidget* parent) : CDropWidget(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("LogInfoWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs);

    m_clientTab = new CLogInfoClient(m_logic, m_tabs);
    m_clientTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_clientTab, tr("Client"));
    m_deviceTab = new CLogInfoDevice(m_logic, m_tabs);
    m_deviceTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_deviceTab, tr("Device"));

    // Connected after both addTab calls: adding the first tab already changes the current index,
    // and a refill then would use m_deviceTab before it exists.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CLogInfoWidget::ontabShowChanged);
    connect(this, &CLogInfoWidget::updateDevicesInfo, m_deviceTab, &CLogInfoDevice::onUpdateDevicesInfo);
}

void CLogInfoWidget::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    refillDevices();
}

void CLogInfoWidget::ontabShowChanged(int)
{
    refillDevices();
}

void CLogInfoWidget::refillDevices()
{
    m_devices.clear();
    if (m_logic) {
        Pelk_DeviceInfo device;
        for (int more = m_logic->getFirstDevice(&device); more == 1; more = m_logic->getNextDevice(&device)) {
            if (device.loginHandle > 0)
                m_devices.insert(device.ID, FieldText::read(device.Name));
        }
    }
    emit updateDevicesInfo(0);
    QComboBox* list = m_deviceTab->deviceNameComboBox();
    // Clearing and refilling change the combo's current index without the operator, so this has to
    // stay between the two signals.
    list->clear();
    // The map runs by ascending ID, and the item carries that ID as its data, so two devices with
    // the same name stay apart.
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
        list->addItem(it.value(), it.key());
    emit updateDevicesInfo(1);
}
