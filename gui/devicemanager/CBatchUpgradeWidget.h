// Function window 37: upgrades the firmware of several devices with one file. The operator
// picks a ".bin" file, ticks devices in the shared upgrade list and presses "Upgrade"; the
// library upgrades them one after another and reports each device's progress, shown as a bar
// and a result per row and, at a device's end, in a toast.
//
// "Upgrade" is disabled while a batch runs. It comes back with the library's end-of-batch
// report, and also once every device of the batch has reported success or failure, so a lost
// end report cannot leave it disabled.
#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

class CDeviceListModel;
class IDeviceManagerLogic;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

class CBatchUpgradeWidget : public QWidget
{
    Q_OBJECT
public:
    // The longest upgrade path the library takes, in UTF-8 bytes.
    static constexpr int kMaxPathBytes = 256;
    static constexpr int kMaxDevices = 1024;

    // `upgrades` is the shared upgrade list (rows, ticks and progress live there).
    CBatchUpgradeWidget(IDeviceManagerLogic* logic, CDeviceListModel& upgrades, QWidget* parent = nullptr);

    // The chosen file, as the file dialog would set it; refuses (with a toast) a path too long.
    bool setUpgradeFile(const QString& path);
    QString upgradeFile() const;

    QTableView* table() const { return m_table; }
    QToolButton* upgradeButton() const { return m_upgrade; }
    QToolButton* browseButton() const { return m_browse; }
    QCheckBox* selectAllBox() const { return m_selectAll; }

public slots:
    void onBtnUpgradeFileBroswe();
    void onBtnUpgrade();
    void onSelectAllChanged(int state);
    void onSelectAllIPCChanged(int state);
    void onSelectAllDVRChanged(int state);
    void onSelectAllNVRChanged(int state);
    void onUpdateDeviceBatchUpgradeProgress(long device, long value1, int value2, int percent, int state, int result);

private:
    void uncheckOthers(QCheckBox* keep);
    void finishBatch();

    bool m_selectGuard = true;
    QList<int> m_selected;
    // Devices of the running batch that have not yet ended.
    QSet<int> m_pending;
    QLineEdit* m_path = nullptr;
    QToolButton* m_browse = nullptr;
    QToolButton* m_upgrade = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QCheckBox* m_selectIpc = nullptr;
    QCheckBox* m_selectDvr = nullptr;
    QCheckBox* m_selectNvr = nullptr;
    QLabel* m_defaultNote = nullptr;
    QTableView* m_table = nullptr;
    IDeviceManagerLogic* m_logic;
    CDeviceListModel& m_upgrades;
};
