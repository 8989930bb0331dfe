/*
 * Carries out device and group commands by calling the live logic. Rebooting a device and removing
 * a group wait for a confirmation, and single commands show the logic's error text when they fail.
 * The handler changes no tree items itself; it only reads the group item for its question.
 */
#include "liveview/CTreeCommandHandler.h"

#include "ground/CLogicTexts.h"
#include "ground/FieldText.h"
#include "ground/ILiveViewLogic.h"
#include "PelkVendors.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QStandardItem>
#include <QWidget>

CTreeCommandHandler::CTreeCommandHandler(ILiveViewLogic* logic, const CDeviceTrees& devices, QWidget* dialogParent)
    : QObject(dialogParent), m_logic(logic), m_devices(devices), m_dialogParent(dialogParent)
{
}

// Questions belong to the top-level window around the dialog parent, or to none when no parent was
// given.
QWidget* CTreeCommandHandler::questionParent() const
{
    return m_dialogParent ? m_dialogParent->window() : nullptr;
}

void CTreeCommandHandler::onRebootDevice(long device)
{
    Pelk_DeviceInfo record;
    if (m_logic->getDeviceInfo(static_cast<int>(device), &record) <= 0)
        return;
    // Only "Yes" reboots: Escape or closing the box answers No.
    if (CMessageBox::question(questionParent(), tr("Prompt"),
                              tr("Are you sure to restart device:") + FieldText::read(record.Name)
                                  + QStringLiteral(" ?"),
                              tr("Yes"), tr("No"))
        != 0)
        return;
    const int result = m_logic->rebootDevice(static_cast<int>(device));
    if (result < 0)
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}

void CTreeCommandHandler::onSynDeviceTime(long device)
{
    const int result = m_logic->sycDeviceTime(static_cast<int>(device));
    if (result < 0)
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}

void CTreeCommandHandler::onSyncDeviceTimeByGroup(long group)
{
    // Only the devices of that group, not the whole list.
    Pelk_DeviceInfo record;
    // Walks the device list and skips vendors that cannot set the time. Results are not looked at,
    // so one failing device neither stops the others nor shows a message.
    for (int more = m_logic->getFirstDevice(&record); more > 0; more = m_logic->getNextDevice(&record)) {
        if (record.GroupID == group && Pelk_VendorCan(record.Vendor, PELK_CAN_SYNC_TIME))
            m_logic->sycDeviceTime(record.ID);
        // Cleared before the next read, so no field of the previous device carries over.
        record = Pelk_DeviceInfo();
    }
}

void CTreeCommandHandler::onRemoveGroup(long group)
{
    // The tree item supplies the name and device count for the question; a group without an item
    // is ignored, with no call to the logic.
    const QStandardItem* item = m_devices.findGroupItem(ModelNo::DeviceTree, static_cast<int>(group));
    if (!item)
        return;
    // The library removes the group's devices with it: ask first, naming how many.
    const QString text =
        tr("Are you sure to remove the group %1 and its %2 devices?").arg(item->text()).arg(item->rowCount());
    if (CMessageBox::question(questionParent(), tr("Prompt"), text, tr("Yes"), tr("No")) != 0)
        return;
    const int result = m_logic->removeGroup(static_cast<int>(group));
    // Here 0 counts as a failure too, unlike the reboot and time commands, which report only
    // negative results.
    if (result < 1)
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
}
