#include "widgets/CMyFilterTreeView.h"

#include "widgets/CMyFilterProxyModel.h"

#include <QMouseEvent>
#include <QRegularExpression>

namespace {

// The check box sits in the first 26 pixels of a row.
constexpr int kCheckStrip = 25;

} // namespace

CMyFilterTreeView::CMyFilterTreeView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("FileterTreeView"));
    m_proxy = new CMyFilterProxyModel(this);
    setHeaderHidden(true);
    setAutoScroll(true);
    setRootIsDecorated(false);
    QTreeView::setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont viewFont = font();
    viewFont.setPointSize(9);
    setFont(viewFont);
    connect(this, &QTreeView::collapsed, this, &CMyFilterTreeView::onexpand_collapse);
    connect(this, &QTreeView::expanded, this, &CMyFilterTreeView::onexpand_collapse);
}

CMyFilterTreeView::~CMyFilterTreeView() = default; // the proxy is a child

void CMyFilterTreeView::setModel(QAbstractItemModel* model)
{
    m_proxy->setSourceModel(model);
}

QSize CMyFilterTreeView::sizeHint() const
{
    QSize size = QTreeView::sizeHint();
    size.setWidth(200);
    return size;
}

void CMyFilterTreeView::setRejectAll(bool reject)
{
    m_proxy->setRejectAll(reject);
    patternChanged(QString());
    expand();
}

void CMyFilterTreeView::expand()
{
    // One column fit for the whole pass, not one per group (128 groups made typing sluggish).
    m_expandingAll = true;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (!isExpanded(index))
            QTreeView::expand(index);
    }
    m_expandingAll = false;
    onexpand_collapse();
}

void CMyFilterTreeView::onexpand_collapse()
{
    if (!m_expandingAll)
        resizeColumnToContents(0);
}

void CMyFilterTreeView::patternChanged(const QString& pattern)
{
    QString expression = pattern;
    expression.replace(QLatin1Char('.'), QStringLiteral("\\."));
    m_proxy->setFilterRegularExpression(QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption));
}

void CMyFilterTreeView::searchActived(const QString& text)
{
    patternChanged(text);
    expand();
}

void CMyFilterTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    const QModelIndex current = currentIndex();
    if (current.isValid() && !visualRect(current).contains(event->position().toPoint()))
        return;
    if (!current.isValid())
        return;
    if (event->buttons() == Qt::RightButton)
        emit rightClicked(current);
    else if (event->buttons() == Qt::LeftButton)
        emit leftClicked(current);
}

void CMyFilterTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (index.isValid()) {
        const QVariant state = index.data(Qt::CheckStateRole);
        const QRect row = visualRect(index);
        if (state.isValid() && position.x() >= row.left() && position.x() <= row.left() + kCheckStrip) {
            const Qt::CheckState next = state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
            model()->setData(index, next, Qt::CheckStateRole);
            emit checkChanged(index);
            return;
        }
    }
    QTreeView::mouseReleaseEvent(event);
}
