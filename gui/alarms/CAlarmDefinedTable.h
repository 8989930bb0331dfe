// A table of channels against the four alarm kinds; each kind's cell holds the arm choice of
// that channel (kAlarmDefinedRole) and shows its text. The owner adds the rows.
#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>

// Declared and not reached: nothing makes this table; the arm panel's rows hold the arm choices.
class CAlarmDefinedTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit CAlarmDefinedTable(QWidget* parent = nullptr);
};

// Edits the kind cells with a combo box and keeps the chosen index under kAlarmDefinedRole;
// the channel column keeps the standard editor.
class CAlarmDefinedTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The cell role holding the chosen index.
    static constexpr int kAlarmDefinedRole = 1111;

    explicit CAlarmDefinedTableDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
