#include "liveview/CAddViewProjectDlg.h"

#include "widgets/FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CAddViewProjectDlg::CAddViewProjectDlg(QWidget* parent) : CFramelessDialog(parent)
{
    setFixedSize(350, 200 + kTitleBand);
    setWindowTitle(tr("Add View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30 + kTitleBand, 60, 30);
    layout->setSpacing(20);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(tr("Name:"), this);
    m_label->setFixedHeight(30);
    m_name = new QLineEdit(this);
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Input view name please"));
    row->addWidget(m_label);
    row->addWidget(m_name);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    // Both buttons grow to their texts in every language ("Abbrechen").
    m_save->setMinimumSize(80, 35);
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    // The frame has no close button: Cancel leaves, as Escape does. Tool buttons both, so Return
    // in the name presses neither.
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 35);
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
}

void CAddViewProjectDlg::onSave()
{
    const QString name = m_name->text();
    // The library's name field holds 63 bytes and a terminator; a longer name is refused, not cut.
    const qsizetype bytes = name.toUtf8().size();
    if (bytes == 0) {
        FancyMessageBox::showMessage(tr("Input view name!"));
        return;
    }
    if (bytes >= kNameBytes) {
        FancyMessageBox::showMessage(
            QStringLiteral("%1 %2 %3").arg(tr("View name"), tr("Maximum character limit is")).arg(kNameBytes));
        return;
    }
    if (name.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("Group name can't contains American single quotes!"));
        return;
    }
    emit viewSaved(name);
    close();
}
