// The address editor of the found devices' table (the maker's own devices only): opens a
// CModifyIPWidget over the cell and relays its success; the editor closes after a successful
// change and on Escape. The model changes only through the window's handling of ipSaved.
#pragma once

#include <QItemDelegate>

class IDeviceManagerLogic;

class CItemModifyIPDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kEditorWidth = 170;
    static constexpr int kEditorHeight = 154;

    explicit CItemModifyIPDelegate(IDeviceManagerLogic* logic, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void ipSaved(int row, QString ip, int port, QString mask, QString gateway);

public slots:
    void onCloseEditor(QWidget* editor);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    IDeviceManagerLogic* m_logic;
};
