// The "Channel Mode" tab of the Channel Manager (configuration id 69): the recorder's channel
// modes as rows, the resolutions any mode uses as columns in a virtual and a network group, the
// current mode ticked. Saving writes the ticked row as the current mode and nothing else.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <QStringList>

class QLabel;
class QStandardItemModel;
class QTableView;

class CChannelModeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int kBlockSize = 2188;
    static constexpr int kModes = 32;

    explicit CChannelModeConfig(QWidget* parent = nullptr);
    QStandardItemModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onClickedDevicesTable(const QModelIndex& index);

private:
    int modeCount() const;
    void refreshModeTable();
    void showPlaybackInfo(int mode);

    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QLabel* m_virtualCaption = nullptr;
    QWidget* m_space = nullptr;
    QLabel* m_netCaption = nullptr;
    QLabel* m_playback = nullptr;
    QLabel* m_playbackNumber = nullptr;
    QLabel* m_playbackDefault = nullptr;
    QLabel* m_playbackDefaultNumber = nullptr;
    QStringList m_headers;
};
