// The "Channel Status" tab of the Channel Manager (configuration id 68): one read-only row per
// digital channel with its name, maximum and current resolution and connection state. The
// device does not take this block back; a save is answered as not supported.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

class QStandardItemModel;
class QTableView;

class CDigitalChannelStatusConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int kBlockSize = 13696;

    explicit CDigitalChannelStatusConfig(QWidget* parent = nullptr);
    QStandardItemModel* model() const { return m_model; }

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
};
