// A tree widget dressed as a flat list: column 0 holds a row's text, column 1 a narrow close
// cell. A press on the text activates the row, a click on the close cell asks to close it, and
// the widget keeps its own current row with change signals carrying both index and row number.
#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class CListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CListDelegate(QObject* parent = nullptr);

    void setPressedIndex(const QModelIndex& index) { m_pressedIndex = index; }
    QModelIndex pressedIndex() const { return m_pressedIndex; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QPersistentModelIndex m_pressedIndex;
};

// Declared and not reached, nor is its delegate: no window makes this list.
class CListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CListWidget(QWidget* parent = nullptr);

    QTreeWidgetItem* addItem(const QString& text, const QVariant& value = QVariant());
    void removeItem(const QModelIndex& index);
    QModelIndex currentRowIndex() const { return m_current; }
    CListDelegate* listDelegate() const { return m_delegate; }

    virtual void activateIndex(const QModelIndex& index);
    virtual void closeIndex(const QModelIndex& index);

signals:
    void activted(const QModelIndex& index);
    void closed(const QModelIndex& index);
    // Declared and never emitted, no receiver.
    void itemCreate();
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void currentRowChanged(int current, int previous);

public slots:
    void setCurrentItemText(const QString& text);
    void setCurrentRow(int row);
    void handleClicked(const QModelIndex& index);
    void handlePressed(const QModelIndex& index);
    void handleDoubleClicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CListDelegate* m_delegate = nullptr;
    QPersistentModelIndex m_current;
};
