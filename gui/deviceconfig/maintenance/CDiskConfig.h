// The storage page (id 34, "Disk Manager"): the bound device's disks and partitions in a table,
// and the actions on the selected partition (type, format, recover) or its disk (split into a
// record and a snapshot partition). Each action is written into the block's control area and
// sent at once; a successful one reads the table again.
//
// From a send until its result (and, after a success, the table read again) the action buttons
// stay disabled: the control area of the one block names the action the result reports.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <QModelIndex>

#include <array>

class QStandardItemModel;
class QTableView;
class QToolButton;

class CDiskConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    enum Action { SetType = 0, Recover = 1, Partition = 2, Format = 3 };
    enum Button {
        RWDisk,
        SnapshotDisk,
        ReadOnlyDisk,
        RedundantDisk,
        FormatDisk,
        RecoverDisk,
        PartitionDisk,
        ButtonCount
    };
    static constexpr int kMaxDisks = 16;
    static constexpr int kMaxPartitions = 4;

    explicit CDiskConfig(QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_pDiskModel; }
    QToolButton* actionButton(Button button) const { return m_buttons[button]; }
    // True from an action's send until its answer (and the reload after a success).
    bool actionInFlight() const { return m_inFlight; }

    // "1023MB", "1.50GB": the size column's text of a size in MB.
    static QString sizeText(qint64 mb);

signals:
    void returnToMainPanel();
    void getConfigByRefush(int nType, char* pConfig, int nSize);

public slots:
    void onSaveConfig() override;
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onNotifyUpdateResult(int nType, int nResult) override;
    void onClickedTableViewDisk(const QModelIndex& index);
    void onClickedBtnReadWriteDisk();
    void onClickedBtnSnapshotDisk();
    void onClickedBtnReadOnlyDisk();
    void onClickedBtnRedundantDisk();
    void onClickedBtnFormatDisk();
    void onClickedBtnRecoverDisk();
    void onClickedBtnPartitionDisk();
    void onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int nChannel, int nConfigType, int nResult);

private:
    int diskCount() const;
    int partitionCount(int disk) const;
    int partitionAt(int disk, int partition) const;
    bool hasSelection() const;
    // Asks `question`; on Yes writes the action into the control area and sends the block.
    void act(const QString& question, Action action, int type);
    void send(Action action, int recordMb, int snapshotMb, int type);
    void setInFlight(bool inFlight);

    QTableView* m_table = nullptr;
    QStandardItemModel* m_pDiskModel = nullptr;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    int m_selectedDiskNo = -1;
    int m_selectedPartition = -1;
    int m_selectedDiskIndex = -1;
    bool m_inFlight = false;
    // The device the action out was sent to: its answer is told even when the device dropped
    // meanwhile and the window no longer shows it.
    long m_actionDevice = 0;
    bool m_actionsAllowed = false;
};
