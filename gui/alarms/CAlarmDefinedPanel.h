// The arm settings of one device: a header per video channel and per alarm channel, each
// holding the channel's arm record with a "Disarm"/"Arm" row per alarm kind, and the linkage
// panel below the header pressed last. Saving hands every record to the arm store.
#pragma once

#include "PelkClient.h"

#include <QMap>
#include <QScrollArea>

class CDeviceTrees;
class IAlarmLogic;
class CAlarmChnlDefinedUint;
class CAlarmDefineDrawer;
class CAlarmLinkPanel;

class CAlarmDefinedPanel : public QScrollArea
{
    Q_OBJECT
public:
    // A device never shows more items than this of one kind, whatever its record claims.
    static constexpr int kMaxChannels = 256;

    // `devices` is handed on to the linkage panel.
    CAlarmDefinedPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent = nullptr);

    // Shows the channels of `device` (0: none); the device shown already keeps its items.
    void setDevice(int device);
    void clearItems();
    void addChannelItem(int kind, int channel);
    // Stores the linkage panel's rows, then hands every record to the store; false when the
    // store did not keep one of them.
    bool save();

    int device() const { return m_device; }
    CAlarmDefineDrawer* drawer() const { return m_drawer; }
    CAlarmLinkPanel* linkPanel() const { return m_linkPanel; }
    // The items by "kind-channel", in key order.
    const QMap<QString, CAlarmChnlDefinedUint*>& items() const { return m_items; }

    // How many video and alarm channel items a device record asks for, each within 0 to
    // kMaxChannels.
    static int videoChannels(const Pelk_DeviceInfo& info);
    static int alarmChannels(const Pelk_DeviceInfo& info);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CAlarmLinkPanel* m_linkPanel = nullptr;
    CAlarmDefineDrawer* m_drawer = nullptr;
    QMap<QString, CAlarmChnlDefinedUint*> m_items;
    int m_device = 0;
    IAlarmLogic* m_logic;
};
