/*
 * Shows the rights mask of one account as a table of check boxes and hands back the mask the
 * operator ticked. onShowUserAuthority must run before the dialog is opened: it keeps the whole
 * record in m_user and builds one row per right. OK turns the rows back into a mask, puts it into
 * that record and emits setUserInfo; Cancel closes without a signal. The receiver gets the choice
 * through the signal, not through the dialog's result code.
 */
#include "shell/CUserAuthorityWidget.h"

#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

namespace {

// Row n is bit n of the rights mask.
const char* const kRightNames[CUserAuthorityWidget::kRightCount] = {
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Monitor"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Playback"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "PTZ"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Device Config"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Device Manager"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Client Log"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Alarm Config"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "E-Map"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Client Config"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Record"),
};

QToolButton* makeButton(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setGeometry(geometry);
    button->setObjectName(QStringLiteral("EnableToolButton"));
    return button;
}

} // namespace

// The window is frameless, so paintEvent draws the title strip itself, and the controls are placed
// by hand in the fixed area below it.
CUserAuthorityWidget::CUserAuthorityWidget(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("UserAuthorityDlg"));
    setWindowTitle(tr("User Rights"));
    setFixedSize(450, 434);

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewRight"));
    m_table->setGeometry(40, 90, 361, 301);
    m_table->setModel(m_model);
    m_table->setColumnWidth(0, 70);
    m_table->setColumnWidth(1, 200);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // This stops text editing only: the check boxes still toggle, because the item delegate
    // handles clicks on them whatever the edit triggers are.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_selectAll->setGeometry(40, 70, 91, 16);
    m_ok = makeButton(tr("OK"), QRect(120, 400, 60, 22), this);
    m_cancel = makeButton(tr("Cancel"), QRect(230, 400, 60, 22), this);
    // A longer translation widens its control rather than being cut.
    ensurePolished();
    // The size hints depend on font and style sheet, hence the polish first. A 60 wide button with
    // a hint of 75 becomes 75 wide; with a hint of 40 it stays at 60.
    for (QWidget* control : std::initializer_list<QWidget*>{m_selectAll, m_ok, m_cancel})
        control->resize(std::max(control->width(), control->sizeHint().width()), control->height());

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        // Centred on the virtual desktop, which spans all screens and may start at a negative x or
        // y. On a single 1920 x 1080 screen the corner lands at 735, 323.
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    CWindowDragger::install(this);

    connect(m_ok, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnOk);
    connect(m_cancel, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnCancel);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserAuthorityWidget::onStateChangded);
}

void CUserAuthorityWidget::onShowUserAuthority(Pelk_UserInfo user)
{
    m_user = user;
    // Removing the rows keeps the header labels and the column widths, which clear() would drop.
    // The model owns its items and deletes them here.
    m_model->removeRows(0, m_model->rowCount());
    for (int bit = 0; bit < kRightCount; ++bit) {
        auto* number = new QStandardItem(QString::number(bit + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        // A mask of 5 has bits 0 and 2 set, so the rows numbered 1 and 3 start checked.
        number->setCheckState((user.Right & (1 << bit)) ? Qt::Checked : Qt::Unchecked);
        auto* name = new QStandardItem(tr(kRightNames[bit]));
        name->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({number, name});
    }
    // Type 0 is the administrator. Cancel is left enabled so that the dialog can still be closed.
    const bool editable = user.Type != 0;
    m_table->setEnabled(editable);
    m_selectAll->setEnabled(editable);
    m_ok->setEnabled(editable);
}

void CUserAuthorityWidget::onStateChangded(int state)
{
    const Qt::CheckState check = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, 0)->setCheckState(check);
}

void CUserAuthorityWidget::onBtnOk()
{
    // The mask is built from zero, so it holds only bits that have a row: rows 0 and 2 checked
    // give 1 | 4 = 5.
    int rights = 0;
    for (int row = 0; row < m_model->rowCount() && row < kRightCount; ++row) {
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            rights |= 1 << row;
    }
    m_user.Right = rights;
    // The receiver in the same thread has finished with the record before the dialog closes.
    emit setUserInfo(m_user);
    close();
}

void CUserAuthorityWidget::onBtnCancel()
{
    close();
}

void CUserAuthorityWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, 65);
    // The gradient runs to y 65 but the strip ends at y 35, so only about the first 54 % of the
    // blend is seen.
    gradient.setColorAt(0, getSkinColor(SkinLoginTitleBackBegin));
    gradient.setColorAt(1, getSkinColor(SkinLoginTitleBackEnd));
    painter.fillRect(QRect(1, 1, width() - 2, 35), gradient);
    painter.setOpacity(0.6);
    painter.fillRect(QRect(1, 35, width() - 2, 2), getSkinColor(SkinLoginTitlePartBack));
    // Without this reset the title text would be drawn at 60 % as well.
    painter.setOpacity(1.0);
    QFont font = painter.font();
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(getSkinColor(SkinTitleTextColor));
    painter.drawText(QRect(0, 1, width(), 35), Qt::AlignCenter, windowTitle());
    // A widget takes one active painter at a time, so this one ends before the base handler runs.
    painter.end();
    QDialog::paintEvent(event);
}

void CUserAuthorityWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    CWindowDragger::setRoundedMask(this, 15);
}
