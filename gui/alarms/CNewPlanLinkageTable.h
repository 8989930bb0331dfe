// A device tree beside a linkage table the plan would fill: the common form of the two
// linkage pages of the new alarm plan.
#pragma once

#include <QWidget>

class CDeviceTreeWidget;
class CDeviceTrees;
class QAbstractItemModel;
class QStandardItemModel;
class QTableView;

class CNewPlanLinkageTable : public QWidget
{
    Q_OBJECT
public:
    // `devices` and `views` (the saved views) fill the device panel; not owned, they outlive
    // the page.
    CNewPlanLinkageTable(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }

private:
    CDeviceTreeWidget* m_tree = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
};
