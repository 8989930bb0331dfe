// The device set table: a press selects the row under the mouse and reports it (-1 outside the
// rows), a right press also asks for the row's menu; a press never edits or drags. A left
// click on a check box ticks or unticks it.
#pragma once

#include <QTableView>

class CRecordPlanDeviceSetTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CRecordPlanDeviceSetTableView(QWidget* parent = nullptr);

signals:
    void setCurrentTableRow(int row);
    void rightClickedTable(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void press(Qt::MouseButton button, const QPoint& position);
};
