// The Device Config window's first page: three groups of function buttons ("General Config",
// "Alarm Config", "Storage Config") showing what the selected device or channel offers. It is a
// configuration page of its own (id 0, the 150-byte capability block), and it keeps the facts
// of the selected device (the window owns the selection itself) in class-wide members every
// page reads.
#pragma once

#include "CConfigPageBase.h"

class CButtonPanel;
class QLabel;

class CDeviceConfigPanel : public CConfigPageBase
{
    Q_OBJECT
public:
    enum Group { GroupGeneral = 3, GroupAlarm = 4, GroupStorage = 5 };

    explicit CDeviceConfigPanel(QWidget* parent = nullptr);

    int addButton(int group, const QString& label, const QString& tip, const QString& icon, int functionId,
                  const QString& iconName);
    void setButtonHidden(int group, int functionId, bool hidden);
    CButtonPanel* group(int group) const;
    // True when the button of `functionId` is shown (not hidden) in its group.
    bool buttonShown(int functionId) const;

    // The selected device's facts: written only by onBindDeviceChannel, read by every page.
    static int s_deviceType;
    static int s_analogChannels;
    static int s_digitalChannels;
    static int s_alarmInputs;
    static int s_alarmOutputs;
    static char s_cloudId[65]; // always terminated

    // Capability byte `index` of the last capability block answered (false outside it).
    static bool capability(int index);

    // The line shown instead of the groups for a device of another vendor's protocol (hidden
    // otherwise): those devices are not configured here.
    QLabel* vendorNotice() const { return m_vendorNotice; }

signals:
    void functionSelected(int functionId);

public slots:
    void onBindDeviceChannel(long lDeviceID, int nChannel);
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onUpdateDeviceUpgradeProgress(long lDeviceID, long handle, int kind, int percent, int state, int bytes);
    void onNotifyUpdateResult(int nType, int nResult) override;

private:
    static constexpr int kCapabilityBytes = 150;
    // A copy of the last capability block a panel accepted, not a pointer into a panel's own
    // block: another window's panel (made later, or gone since) must not change or take away
    // what the pages of this one read.
    static unsigned char s_systemFunction[kCapabilityBytes];

    void applyRules(bool blockArrived);
    void setGroupsEnabled(bool enabled);
    void showVendorNotice(int vendor);

    CButtonPanel* m_general = nullptr;
    CButtonPanel* m_alarm = nullptr;
    CButtonPanel* m_storage = nullptr;
    QLabel* m_vendorNotice = nullptr;
    long m_lastDevice = 0;
    bool m_configurable = false; // the selected device speaks the maker's protocol
};
