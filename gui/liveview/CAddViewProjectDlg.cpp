#include "liveview/CAddViewProjectDlg.h"

#include "widgets/FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CAddViewProjectDlg::CAddViewProjectDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(350, 200);
    setWindowTitle(tr("Add View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 30);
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
    m_save->setFixedSize(80, 35);
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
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
