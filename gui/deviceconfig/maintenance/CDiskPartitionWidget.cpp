/*
 * Divides one disk's total between two number fields in MB and keeps them adding up to it. The
 * sizes live in the public members rather than in the text: showing the dialog writes them into
 * the fields, an edit goes through split(), which updates both sizes and the opposite field, and
 * OK tests the members before it accepts. Two flags keep the fields from setting each other off in
 * turn.
 */
#include "CDiskPartitionWidget.h"

#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Holds for each side, so OK accepts no split of a total under 2048; a total of exactly 2048
// passes as 1024 and 1024.
constexpr int kMinimumMb = 1024;

} // namespace

CDiskPartitionWidget::CDiskPartitionWidget(QWidget* parent) : CUserDialogFrame(parent)
{
    setObjectName(QStringLiteral("CDiskPartitionWidget"));
    setWindowTitle(tr("Partition"));
    auto* outer = new QGridLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(20, 45, 20, 20);
    auto* fields = new QGridLayout;
    fields->setSpacing(10);
    fields->setContentsMargins(10, 10, 10, 10);
    // The addresses of m_record and m_picture let one loop create both fields and store them where
    // the slots look for them.
    const struct {
        const char* label;
        const char* labelName;
        const char* name;
        const char* unitName;
        QLineEdit** edit;
    } rows[] = {
        {QT_TR_NOOP("Record Partition"), "labelRecordPartition", "lineEditRecordPartition", "label_3", &m_record},
        {QT_TR_NOOP("Picture Partition"), "labelPicturePartition", "lineEditPicturePartition", "label_4", &m_picture}};
    for (int r = 0; r < 2; ++r) {
        auto* label = new QLabel(tr(rows[r].label), this);
        label->setObjectName(QString::fromLatin1(rows[r].labelName));
        *rows[r].edit = new QLineEdit(this);
        (*rows[r].edit)->setObjectName(QString::fromLatin1(rows[r].name));
        auto* unit = new QLabel(QStringLiteral("M"), this);
        unit->setObjectName(QString::fromLatin1(rows[r].unitName));
        fields->addWidget(label, r, 0);
        fields->addWidget(*rows[r].edit, r, 1);
        fields->addWidget(unit, r, 2);
    }
    outer->addLayout(fields, 0, 0);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_ok = new QToolButton(this);
    m_ok->setText(tr("OK"));
    m_ok->setMinimumSize(75, 30);
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(75, 30);
    buttons->addWidget(m_ok, 0, 1);
    buttons->addWidget(m_cancel, 0, 2);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    outer->addLayout(buttons, 1, 0);
    resize(365, 180);
    finishFrame(m_ok, m_cancel);

    connect(m_picture, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onPicPartitionChanged);
    connect(m_record, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onRecPartitionChanged);
    connect(m_ok, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnCancel);
}

// With a total of 10000, typing 3000 leaves 7000 for the other side, and typing 12000 gives 10000
// and 0. Text that is no number, such as an emptied field, counts as 0 but stays as typed.
void CDiskPartitionWidget::split(QLineEdit* typed, QLineEdit* other, int& typedSize, int& otherSize, bool& otherMayRun)
{
    // Setting the other field emits its textChanged; with its flag down that handler returns at
    // once instead of splitting back into the field being edited.
    otherMayRun = false;
    // A number too long for an int is as far out of range as its sign says.
    bool number = false;
    const qlonglong value = typed->text().toLongLong(&number, 10);
    const qlonglong v = number ? value : 0;
    if (v < 0) {
        typedSize = 0;
        otherSize = m_totalSize;
        // This runs the typed field's own handler again with the clamped number. That inner call
        // settles both sides, so the text set next is already there and emits nothing.
        typed->setText(QStringLiteral("0"));
        other->setText(QString::number(m_totalSize));
    } else if (v > m_totalSize) {
        typedSize = m_totalSize;
        otherSize = 0;
        typed->setText(QString::number(m_totalSize));
        other->setText(QStringLiteral("0"));
    } else {
        typedSize = static_cast<int>(v);
        otherSize = m_totalSize - typedSize;
        other->setText(QString::number(otherSize));
    }
    otherMayRun = true;
}

void CDiskPartitionWidget::onRecPartitionChanged(const QString&)
{
    if (m_recordMayRun)
        split(m_record, m_picture, m_recPartitionSize, m_picPartitionSize, m_pictureMayRun);
}

void CDiskPartitionWidget::onPicPartitionChanged(const QString&)
{
    if (m_pictureMayRun)
        split(m_picture, m_record, m_picPartitionSize, m_recPartitionSize, m_recordMayRun);
}

void CDiskPartitionWidget::showEvent(QShowEvent* event)
{
    // m_totalSize must be set before the dialog is shown, because the texts written here already
    // pass through split() and are clamped to it.
    m_recordMayRun = true;
    m_pictureMayRun = true;
    // The record field first: its handler sets the picture size to the rest of the total.
    m_record->setText(QString::number(m_recPartitionSize));
    m_picture->setText(QString::number(m_picPartitionSize));
    CUserDialogFrame::showEvent(event);
}

void CDiskPartitionWidget::onBtnOK()
{
    if (m_recPartitionSize < kMinimumMb) {
        FancyMessageBox::showMessage(tr("Record partition size can not be less than 1G"));
        return;
    }
    if (m_picPartitionSize < kMinimumMb) {
        FancyMessageBox::showMessage(tr("Snap partition size can not be less than 1G"));
        return;
    }
    accept();
}

// The sizes keep the last edit; nothing puts the caller's values back.
void CDiskPartitionWidget::onBtnCancel()
{
    reject();
}
