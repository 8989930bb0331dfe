// The editors of the linkage list: spin boxes for the window, preset and stay time columns;
// the device, channel and delete columns cannot be edited.
#pragma once

#include <QStyledItemDelegate>

class CAlarmLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CAlarmLinkDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The caption of a preset cell without a preset.
    static QString noneText();
};
