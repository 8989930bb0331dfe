// The drawer header of one channel in the arm settings panel: it holds the channel's arm record
// and one arm row per alarm kind of the channel, bound to the record's `armed` bytes. A channel
// whose record cannot be read stays a blank header without rows.
#pragma once

#include "widgets/CDrawerBoxItem.h"

#include "PelkClient.h"

#include <QMap>

class CAlarmDefinedUnit;
class IAlarmLogic;

class CAlarmChnlDefinedUint : public CDrawerBoxItem
{
    Q_OBJECT
public:
    // kind 0 a video channel, 1 an alarm input; channel from 0.
    CAlarmChnlDefinedUint(IAlarmLogic* logic, int device, int kind, int channel);

    // Hands the record to the arm store; true when the store kept it.
    bool save();
    Pelk_AlarmArmConfig* armConfig() { return &m_config; }

    int deviceId() const { return m_device; }
    int kind() const { return m_kind; }
    int channel() const { return m_channel; }
    // The arm row of an entry, or null.
    CAlarmDefinedUnit* row(int entry) const { return m_rows.value(entry); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IAlarmLogic* m_logic;
    int m_device;
    int m_kind;
    int m_channel;
    Pelk_AlarmArmConfig m_config;
    QMap<int, CAlarmDefinedUnit*> m_rows;
};
