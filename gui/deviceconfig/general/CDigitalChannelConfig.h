// The "Digital Channel" tab of the Channel Manager (configuration id 61): for each digital
// channel of a recorder whether it is used, single or multi link with its stay time, time
// synchronisation, decode priority and its up to 32 remote device entries, edited in the
// remote channel dialog.
//
// A row of the entries table stands for the entry whose index it carries, so a device that
// leaves gaps in its entry list is edited entry by entry. The widget values of a channel are
// written back only where the operator changed them; everything else goes back as received.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include "PelkConfigBlocks.h"

#include <array>
#include <cstddef>

class CRemoteChannelDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CDigitalChannelConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int kBlockSize = static_cast<int>(sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    static constexpr int kChannels =
        static_cast<int>(sizeof(DIGIT_CHANNEL_CONFIG_INFO::channels) / sizeof(DIGIT_CHANNEL_INFO));
    static constexpr int kEntries =
        static_cast<int>(sizeof(DIGIT_CHANNEL_INFO::remoteConfigs) / sizeof(DIGIT_REMOTE_CONFIG_INFO));

    explicit CDigitalChannelConfig(QWidget* parent = nullptr);

    CRemoteChannelDlg* remoteDialog() const { return m_remoteChannelDlg; }
    QStandardItemModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    // The entry index a table row stands for (-1 for no such row).
    int entryOfRow(int row) const;
    void clearReady() { m_ready = false; }

signals:
    void returnToMainPanel();
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char* pData, int nResult,
                                            int nSize);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onChangedChannel(int index);
    void onChangedMode(int index);
    void onBtnAdd();
    void onBtnDelete();
    void onSetBtnEnable(int state);
    void onDoubleClickedRow(const QModelIndex& index);
    void onClickedRow(const QModelIndex& index);
    void onTourTimeChanged(const QString& text);
    void onTourTimeEditingFinished();

private:
    int channelCount() const;
    int recordShown() const;
    int recordAt(int channel) const
    {
        return static_cast<int>(offsetof(DIGIT_CHANNEL_CONFIG_INFO, channels)
                                + sizeof(DIGIT_CHANNEL_INFO) * static_cast<std::size_t>(channel));
    }
    int entryAt(int channel, int entry) const
    {
        return recordAt(channel)
            + static_cast<int>(offsetof(DIGIT_CHANNEL_INFO, remoteConfigs)
                               + sizeof(DIGIT_REMOTE_CONFIG_INFO) * static_cast<std::size_t>(entry));
    }
    bool entryInUse(int channel, int entry) const;
    QList<QStandardItem*> rowItems(int entry) const;
    void setRowTexts(int row, int channel, int entry);
    void fillChannel(int channel);
    void storeChannel(int channel);
    void storeTableChecks(int mode);
    void applyLinkChecks(int mode);
    void rememberChannel(int channel);

    bool m_ready = false;
    CRemoteChannelDlg* m_remoteChannelDlg = nullptr;
    QStandardItemModel* m_model = nullptr;
    int m_lastMode = 0;
    bool m_timeLocked = false;
    bool m_syncLocked = false;
    bool m_timeModeValid = false;
    int m_curChannel = 0;
    long m_deviceId = 0;
    int m_selectedRow = -1;
    std::array<std::array<unsigned char, 64>, 64> m_checkMemory{};
    CFieldGuard m_guard;

    QComboBox* m_channel = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_syncLabel = nullptr;
    QCheckBox* m_sync = nullptr;
    QComboBox* m_time = nullptr;
    QLabel* m_decodeLabel = nullptr;
    QComboBox* m_decode = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_tourLabel = nullptr;
    QLineEdit* m_tour = nullptr;
    QLabel* m_secLabel = nullptr;
    QTableView* m_table = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
};
