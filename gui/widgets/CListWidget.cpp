/*
 * Runs a two-column tree as a flat list and keeps its own current row in m_current, a persistent
 * index that follows the row when others are removed. A mouse press reaches handlePressed, which
 * activates a text cell or marks a close cell for the delegate to paint darker. The click that
 * follows reaches handleClicked, which closes the row or makes it current. Keys come in through
 * eventFilter and act on m_current. Closing only emits a signal; the row goes when removeItem is
 * called.
 */
#include "widgets/CListWidget.h"

#include "widgets/ItemRoles.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kTextColumn = 0;
constexpr int kCloseColumn = 1;
constexpr int kRowHeight = 18;

} // namespace

CListDelegate::CListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No release handler clears the press mark. It is dropped here, when a hovered cell is painted
    // with the left button up, which is why m_pressedIndex is mutable in a const paint.
    if (option.state & QStyle::State_MouseOver) {
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            m_pressedIndex = QModelIndex();
        const QBrush fill = m_pressedIndex == index ? option.palette.dark() : option.palette.alternateBase();
        painter->fillRect(option.rect, fill);
    }
    // The base class paints after the fill, so the text lies on top of it.
    QStyledItemDelegate::paint(painter, option, index);
}

QSize CListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}

CListWidget::CListWidget(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    // The delegate's fill depends on State_MouseOver, so the viewport has to repaint as the mouse
    // moves in and out.
    viewport()->setAttribute(Qt::WA_Hover);
    m_delegate = new CListDelegate(this);
    setItemDelegate(m_delegate);
    setIndentation(0);
    setTextElideMode(Qt::ElideMiddle);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->hide();
    // A stretched last section would override the Fixed mode of the close column and its 16
    // pixels.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kCloseColumn, QHeaderView::Fixed);
    header()->resizeSection(kCloseColumn, 16);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The widget filters its own events, so eventFilter sees a key before the tree's key handling
    // does.
    installEventFilter(this);
    setUniformRowHeights(true);
    connect(this, &QAbstractItemView::clicked, this, &CListWidget::handleClicked);
    connect(this, &QAbstractItemView::pressed, this, &CListWidget::handlePressed);
    connect(this, &QAbstractItemView::doubleClicked, this, &CListWidget::handleDoubleClicked);
}

QTreeWidgetItem* CListWidget::addItem(const QString& text, const QVariant& value)
{
    auto* item = new QTreeWidgetItem(this);
    item->setText(kTextColumn, text);
    item->setData(kTextColumn, ItemRole::ListValue, value);
    return item;
}

void CListWidget::removeItem(const QModelIndex& index)
{
    const int row = index.row();
    // If this row was the current one, the persistent m_current becomes invalid here by itself.
    delete takeTopLevelItem(row);
    const int count = topLevelItemCount();
    // The row that moves into the gap becomes current: removing row 0 of 3 gives row 0, removing
    // row 2 of 3 gives min(2, 1) = 1, and removing the only row gives -1.
    setCurrentRow(count == 0 ? -1 : std::min(row, count - 1));
}

void CListWidget::activateIndex(const QModelIndex& index)
{
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit activted(index);
}

void CListWidget::closeIndex(const QModelIndex& index)
{
    emit closed(index);
}

void CListWidget::setCurrentItemText(const QString& text)
{
    // With no current row itemFromIndex returns null and the text is dropped.
    if (QTreeWidgetItem* item = itemFromIndex(m_current))
        item->setText(kTextColumn, text);
}

void CListWidget::setCurrentRow(int row)
{
    // A plain copy is taken because m_current is overwritten below, before the signals that report
    // the old row.
    const QModelIndex previous = m_current;
    const int previousRow = previous.isValid() ? previous.row() : -1;
    if (row == -1) {
        emit currentRowChanged(QModelIndex(), QModelIndex());
        emit currentRowChanged(-1, -1);
        return;
    }
    // A row out of range yields null: nothing changes and no signal goes out.
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    clearSelection();
    const QModelIndex index = indexFromItem(item, kTextColumn);
    // Set ahead of the signals, so a slot that calls currentRowIndex() already gets the new row.
    m_current = index;
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    emit currentRowChanged(currentIndex(), previous);
    emit currentRowChanged(row, previousRow);
}

void CListWidget::handleClicked(const QModelIndex& index)
{
    if (index.column() == kCloseColumn) {
        // A slot of closed() may remove the row during this call, so index is not used after it.
        closeIndex(index);
        // The rows may have changed under the cursor: let the hover state follow.
        const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
        QMouseEvent move(QEvent::MouseMove, position, viewport()->mapToGlobal(position), Qt::NoButton,
                         QApplication::mouseButtons(), QApplication::keyboardModifiers());
        // sendEvent delivers at once and takes no ownership, which lets the event live on the
        // stack.
        QApplication::sendEvent(viewport(), &move);
        return;
    }
    // A second click on the current row emits nothing, and a locked row does not become current. A
    // row without the ListLocked role reads as 0, so it is not locked.
    if (m_current == index || index.data(ItemRole::ListLocked).toInt() != 0)
        return;
    const QModelIndex previous = m_current;
    const int previousRow = previous.isValid() ? previous.row() : -1;
    emit currentRowChanged(index, previous);
    emit currentRowChanged(index.row(), previousRow);
    // Set after the signals, unlike in setCurrentRow: during them currentRowIndex() still gives
    // the previous row.
    m_current = index;
}

void CListWidget::handlePressed(const QModelIndex& index)
{
    // Activation happens as the button goes down; closing waits for the click, so a release
    // elsewhere leaves the row alone.
    if (index.column() == kTextColumn)
        activateIndex(index);
    else if (index.column() == kCloseColumn)
        m_delegate->setPressedIndex(index);
}

void CListWidget::handleDoubleClicked(const QModelIndex&) {}

bool CListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress && m_current.isValid()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                activateIndex(m_current);
                return true;
            }
            // Unlike Return, these keys are not consumed: after the close request the event still
            // goes to the base class.
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
                closeIndex(m_current);
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
