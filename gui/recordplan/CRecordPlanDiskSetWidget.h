// The "Disk Set" tab of the record plan window: the volumes for planned recordings and four
// storage settings (reserve space, file length, overwriting, alarm record time), stored in the
// per-user settings on OK. The volume list is read again on every show.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CRecordPlanDiskSetWidget : public QWidget
{
    Q_OBJECT
public:
    enum Column { CheckColumn, RootColumn, TotalColumn, UsedColumn, RemainingColumn, PercentColumn, ColumnCount };

    explicit CRecordPlanDiskSetWidget(QWidget* parent = nullptr);

    QStandardItemModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

public slots:
    void onBtnSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Disk {
        bool system = false;
        QString root;
        qint64 total = 0;     // GiB
        qint64 used = 0;      // GiB
        qint64 remaining = 0; // GiB
    };
    void testDrives();
    void fillPage();
    // The field's text as a whole number of 0 or more; false (after a toast naming it) else.
    bool readField(QLineEdit* field, const QString& name, int* value) const;

    QList<Disk> m_disks;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_lineEditDiskReserveSpace = nullptr;
    QLineEdit* m_lineEditPackageTime = nullptr;
    QLineEdit* m_lineEditAlarmRecordTime = nullptr;
    QCheckBox* m_checkBoxOverwrite = nullptr;
    QToolButton* m_toolButtonOK = nullptr;
};
