// The name editor of the device manager's two tables. It never writes the model itself: a
// committed edit (Return, or leaving the cell) is handed to the window, which checks the name
// and renames the device through the library or keeps the name in the found device's row.
// Escape closes the editor without a commit, so nothing is renamed.
//
// The editor remembers the added device it was opened for by id, not by row, so rows inserted or
// removed while it is open cannot redirect the rename to another device.
#pragma once

#include <QItemDelegate>

class CItemDeviceNameDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CItemDeviceNameDelegate(QObject* parent = nullptr);

    // The device id an editor was opened for; -1 for a row that is not an added device.
    static int editorDeviceId(const QWidget* editor);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // A committed edit: the typed name, the editor's device id (-1 for none) and the cell.
    void nameCommitted(const QString& name, int deviceId, const QModelIndex& index) const;
};
