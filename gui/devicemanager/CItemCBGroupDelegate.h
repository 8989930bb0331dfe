// The group editor of the found devices' table: a list of the user's groups; the chosen group's
// name becomes the cell's text and its id the cell's group id, which "Add" takes.
#pragma once

#include <QItemDelegate>

class IDeviceManagerLogic;

class CItemCBGroupDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CItemCBGroupDelegate(IDeviceManagerLogic* logic, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    IDeviceManagerLogic* m_logic;
};
