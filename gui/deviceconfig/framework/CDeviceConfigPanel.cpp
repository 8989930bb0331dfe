/*
 * Offers the function buttons that suit the selected device or channel. Binding a selection checks
 * the vendor, copies the device facts into static members, applies a first set of button rules and
 * requests the capability block; the accepted reply replaces s_systemFunction and the rules run
 * again. The statics are shared with other pages and describe the last configurable device bound,
 * which need not be the current selection. m_configurable tells the two cases apart, and a refused
 * device shows a notice in place of the button groups.
 */
#include "CDeviceConfigPanel.h"
#include "FunctionIds.h"

#include "ConfigLayouts.h"

#include "widgets/CButtonPanel.h"
#include "widgets/CFunToolButton.h"
#include "ground/IDeviceConfigLogic.h"
#include "ground/CSkin.h"
#include "ground/VendorProtocol.h"

#include "PelkClient.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

// CDetectionPage reads this type to set its showMessage option, so onBindDeviceChannel() has to
// run for a device before such a page is filled.
int CDeviceConfigPanel::s_deviceType = 0;
int CDeviceConfigPanel::s_analogChannels = 0;
int CDeviceConfigPanel::s_digitalChannels = 0;
int CDeviceConfigPanel::s_alarmInputs = 0;
int CDeviceConfigPanel::s_alarmOutputs = 0;
char CDeviceConfigPanel::s_cloudId[65] = {};
unsigned char CDeviceConfigPanel::s_systemFunction[kCapabilityBytes] = {};

CDeviceConfigPanel::CDeviceConfigPanel(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigPanel"));
    // onUpdateConfig() copies sizeof s_systemFunction bytes out of the block, so with unequal
    // sizes it would miss bytes or read past the block.
    static_assert(sizeof(cfg::SystemFunction) == sizeof s_systemFunction);
    setConfigBuffer<cfg::SystemFunction>(cfg::IdSystemFunction, nullptr, static_cast<int>(sizeof(cfg::SystemFunction)));
    auto* layout = new QVBoxLayout(this);
    const struct {
        CButtonPanel** group;
        const char* title;
    } groups[] = {{&m_general, QT_TR_NOOP("General Config")},
                  {&m_alarm, QT_TR_NOOP("Alarm Config")},
                  {&m_storage, QT_TR_NOOP("Storage Config")}};
    for (const auto& g : groups) {
        *g.group = new CButtonPanel(this);
        (*g.group)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        (*g.group)->setTitle(tr(g.title));
        (*g.group)->setEnabled(false);
        connect(*g.group, &CButtonPanel::btnClicked, this, &CDeviceConfigPanel::functionSelected);
        layout->addWidget(*g.group);
    }
    m_vendorNotice = new QLabel(this);
    m_vendorNotice->setObjectName(QStringLiteral("labelVendorNotice"));
    m_vendorNotice->setWordWrap(true);
    m_vendorNotice->setAlignment(Qt::AlignCenter);
    m_vendorNotice->hide();
    layout->addWidget(m_vendorNotice);
}

CButtonPanel* CDeviceConfigPanel::group(int group) const
{
    switch (group) {
    case GroupGeneral:
        return m_general;
    case GroupAlarm:
        return m_alarm;
    case GroupStorage:
        return m_storage;
    default:
        return nullptr;
    }
}

int CDeviceConfigPanel::addButton(int groupNumber, const QString& label, const QString& tip, const QString& icon,
                                  int functionId, const QString& iconName)
{
    CButtonPanel* panel = group(groupNumber);
    if (!panel)
        return -1;
    return panel->addButton(label, tip, QIcon(getSkinPath() + icon), functionId, QSize(100, 100), iconName);
}

void CDeviceConfigPanel::setButtonHidden(int groupNumber, int functionId, bool hidden)
{
    if (CButtonPanel* panel = group(groupNumber))
        panel->setButtonHidden(functionId, hidden);
}

bool CDeviceConfigPanel::buttonShown(int functionId) const
{
    for (CButtonPanel* panel : {m_general, m_alarm, m_storage}) {
        // isHidden() reports the button's own state; isVisible() would also be false whenever the
        // panel itself is not on screen.
        if (QWidget* button = panel->button(functionId))
            return !button->isHidden();
    }
    return false;
}

bool CDeviceConfigPanel::capability(int index)
{
    return index >= 0 && index < kCapabilityBytes && s_systemFunction[index] != 0;
}

void CDeviceConfigPanel::setGroupsEnabled(bool enabled)
{
    for (CButtonPanel* panel : {m_general, m_alarm, m_storage})
        panel->setEnabled(enabled);
}

void CDeviceConfigPanel::onBindDeviceChannel(long lDeviceID, int nChannel)
{
    // The window has taken the channel into its selection already; the rules read it there.
    Q_UNUSED(nChannel)
    setGroupsEnabled(lDeviceID > 0);
    // The state is reset before the early return, so an id of 0 or less leaves nothing
    // configurable and no notice from the previous device.
    m_lastDevice = lDeviceID;
    m_configurable = false;
    showVendorNotice(PELK_VENDOR_MAKER);
    if (lDeviceID <= 0)
        return;
    Pelk_DeviceInfo info;
    if (IDeviceConfigLogic* library = logic())
        library->getDeviceInfo(static_cast<int>(lDeviceID), &info);
    if (!Pelk_VendorCan(info.Vendor, PELK_CAN_CONFIGURE)) {
        // Only devices of the maker's protocol are configured: another vendor's device gets a
        // word instead of the previous device's buttons, and no read it could only fail.
        setGroupsEnabled(false);
        showVendorNotice(info.Vendor);
        return;
    }
    m_configurable = true;
    // The facts are stored after the vendor check and before applyRules(), which reads them. A
    // refused device leaves the previous values standing.
    s_deviceType = info.DeviceType;
    s_analogChannels = info.AnalogChan;
    s_digitalChannels = info.DigitalChan;
    s_alarmInputs = info.AlarmInputChan;
    s_alarmOutputs = info.AlarmChan;
    // The record's field may be full without a terminator: copy at most 64 and terminate.
    std::memset(s_cloudId, 0, sizeof s_cloudId);
    std::memcpy(s_cloudId, info.CloudID, qMin(sizeof info.CloudID, sizeof s_cloudId - 1));
    // This first pass sets the buttons at once, and onUpdateConfig() runs the second. Before the
    // panel's first show no window is attached, so the request below only emits getConfig, and
    // showEvent() later asks the window.
    applyRules(false);
    requestRead(configId(), block(), blockSize());
}

void CDeviceConfigPanel::showVendorNotice(int vendor)
{
    const bool other = !Pelk_VendorCan(vendor, PELK_CAN_CONFIGURE);
    for (CButtonPanel* panel : {m_general, m_alarm, m_storage})
        panel->setVisible(!other);
    m_vendorNotice->setVisible(other);
    if (!other)
        return;
    const QString known = VendorProtocol::name(vendor);
    const QString protocol = known.isEmpty() ? tr("another vendor's protocol") : known;
    m_vendorNotice->setText(tr("This device is connected through %1. Device Config changes the settings of devices "
                               "on the maker's own protocol only: use the device's own tools to configure it.")
                                .arg(protocol));
}

void CDeviceConfigPanel::onNotifyUpdateResult(int nType, int nResult)
{
    // A device not configured here has nothing to read: the read of a show fails quietly.
    if (m_lastDevice > 0 && !m_configurable && nType == configId()) {
        // showEvent() disabled the panel, and the base handler that would enable it is bypassed
        // here.
        setDisabled(false);
        return;
    }
    CConfigPageBase::onNotifyUpdateResult(nType, nResult);
}

void CDeviceConfigPanel::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // For a device not configured here an accepted reply only enables the panel; s_systemFunction
    // and the buttons stay as they are.
    if (m_lastDevice > 0 && !m_configurable) {
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
        return;
    }
    // The copy must precede applyRules(), since capability() reads the static array and not the
    // block.
    std::memcpy(s_systemFunction, block(), sizeof s_systemFunction);
    applyRules(true);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Which buttons a selection offers: at selection time from the facts and the capability block
// as it stands (the last one answered), and once the selection's own block has arrived.
void CDeviceConfigPanel::applyRules(bool blockArrived)
{
    // A negative channel means that the device itself is selected. Rules that also test ipc let an
    // IP camera keep its buttons either way.
    const int ch = selection().channel;
    const bool c = ch >= 0;
    const bool ipc = s_deviceType == cfg::DeviceIpCamera;
    const int a = s_analogChannels;
    const int ai = s_alarmInputs;
    const auto f = [](int k) { return capability(k); };
    const bool device = !c || ipc;
    const bool alarm = f(cfg::CapLocalAlarm) || f(cfg::CapNetAlarm);
    const auto show = [this](int groupNumber, int id, bool shown) { setButtonHidden(groupNumber, id, !shown); };

    if (!blockArrived) {
        show(GroupGeneral, fn::Network, device);
        show(GroupGeneral, fn::Camera, ipc);
        show(GroupGeneral, fn::System, device);
        show(GroupGeneral, fn::Version, device);
        show(GroupGeneral, fn::Tools, device);
        show(GroupAlarm, fn::Exception, device);
        show(GroupStorage, fn::Disk, device);
        show(GroupStorage, fn::Record, c || ipc);
        // With 16 analog channels on a device that is no IP camera, channel 3 gets Encode at once
        // and channel 20 only with CapDigitalEncode; the second pass offers it below 16 alone.
        show(GroupGeneral, fn::Encode, ipc || (c && (f(cfg::CapDigitalEncode) || ch < a)));
        show(GroupAlarm, fn::VideoDetect, c || ipc);
        // With 4 inputs and 16 analog channels, channel 2 passes the range test, 10 fails and 20
        // passes. With 16 of both, channel 16 fails here but passes after the reply, where ch > ai
        // is not asked.
        show(GroupAlarm, fn::AlarmIn, alarm && (c || ipc) && (ch < ai || (ch > ai && ch >= a)));
        show(GroupStorage, fn::Snap, c || ipc);
    } else {
        // Buttons not named in this branch, such as Network or Disk, keep what the first pass gave
        // them, because their rules use no capability.
        show(GroupGeneral, fn::Encode, ipc || (c && ch < a));
        const bool detects =
            f(cfg::CapMotionDetect) || f(cfg::CapBlindDetect) || f(cfg::CapVideoLoss) || f(cfg::CapOtherDetect);
        show(GroupAlarm, fn::VideoDetect, (c || ipc) && detects);
        show(GroupAlarm, fn::AlarmIn, alarm && (c || ipc) && (ch < ai || ch >= a));
        show(GroupStorage, fn::Snap, c && a != 0 && f(cfg::CapSnapshot));
    }
    // These rules run in both passes, so Ptz and AlarmOut may change once the selection's own
    // capabilities arrive.
    show(GroupGeneral, fn::Ptz, c && a != 0 && f(cfg::CapPtz));
    show(GroupGeneral, fn::Channels, !c);
    show(GroupGeneral, fn::Overlay, true);
    show(GroupAlarm, fn::AlarmOut, f(cfg::CapLocalAlarm) && device && s_alarmOutputs > 0);
}

void CDeviceConfigPanel::onUpdateDeviceUpgradeProgress(long lDeviceID, long handle, int kind, int percent, int state,
                                                       int bytes)
{
    // A failure carries its reason where a transfer carries the bytes sent.
    showUpgradeProgress(static_cast<int>(lDeviceID), static_cast<int>(handle), kind, percent, state,
                        state == UPGRADE_FAILED ? bytes : 0);
    // Progress is shown for whichever device reports it, but only an upgrade of the bound device
    // may touch the groups.
    if (lDeviceID != m_lastDevice)
        return;
    // The functions wait while an upgrade runs, and are offered again once it has ended.
    const bool ended = state == UPGRADE_FAILED || state == UPGRADE_DONE;
    // Without m_configurable, the end of an upgrade would enable the groups for a device that was
    // refused when it was bound.
    setGroupsEnabled(ended && m_configurable);
}
