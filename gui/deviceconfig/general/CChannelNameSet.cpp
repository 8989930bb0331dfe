/*
 * Lets the operator edit channel names on a private copy of the name table. setChannelInfo()
 * copies the table and builds one line edit per shown channel, and names() merges the typed texts
 * into a fresh copy. The position of an edit in m_edits is its channel's index in the table, which
 * ties the two together. OK and Cancel only set the dialog's result.
 */
#include "CChannelNameSet.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

// The zero-filled table gives names() a full-sized result even if no names were supplied.
CChannelNameSet::CChannelNameSet(QWidget* parent) : CFramelessDialog(parent), m_names(kTableBytes, '\0')
{
    setWindowTitle(tr("ChannelName Setting"));
}

// Call it once per dialog, since it installs the layout and appends to m_edits. A non-null names
// must point to all 4096 bytes, which are copied; null keeps the zeros.
void CChannelNameSet::setChannelInfo(const char* names, int total, int n1, int n2)
{
    if (names)
        m_names = QByteArray(names, kTableBytes);
    m_n1 = std::clamp(n1, 0, 64);
    // n1 takes precedence: 40 and 40 become 40 and 24, and a total of 70 is then cut to 64.
    m_n2 = std::clamp(n2, 0, 64 - m_n1);
    m_total = std::clamp(total, 0, m_n1 + m_n2);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 60, 40, 20);
    grid->setSpacing(10);
    const CBlockFields table(m_names);
    for (int i = 0; i < m_total; ++i) {
        auto* label = new QLabel(tr("ChannelName") + QString::number(i + 1), this);
        auto* edit = new QLineEdit(table.text(i * kNameBytes, kNameBytes), this);
        edit->setObjectName(QStringLiteral("lineEditName%1").arg(i));
        label->setFixedSize(120, 25);
        edit->setFixedSize(120, 25);
        m_edits.append(edit);
        // Connected after the edit has its text, so a received name raises no warning.
        connect(edit, &QLineEdit::textChanged, this, &CChannelNameSet::onChannelNameChanged);
        // Even indexes go left and odd ones right: index 5 lands in row 2, columns 3 and 4.
        if (i % 2 == 0) {
            grid->addWidget(label, i / 2, 0);
            grid->addWidget(edit, i / 2, 1);
            auto* blank = new QWidget(this);
            blank->setFixedSize(30, 25);
            grid->addWidget(blank, i / 2, 2);
        } else {
            grid->addWidget(label, i / 2, 3);
            grid->addWidget(edit, i / 2, 4);
        }
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addItem(new QSpacerItem(30, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const struct {
        const char* name;
        const char* text;
        void (CChannelNameSet::*slot)();
    } buttons[] = {{"toolButtonOK", QT_TR_NOOP("OK"), &CChannelNameSet::onBtnOk},
                   {"toolButtonCancel", QT_TR_NOOP("Cancel"), &CChannelNameSet::onBtnCancel}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(tr(b.text));
        button->setFixedSize(75, 30);
        connect(button, &QToolButton::clicked, this, b.slot);
        row->addWidget(button);
    }
    row->addItem(new QSpacerItem(30, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Rounding up puts the buttons below a half-filled last row: 5 names fill rows 0 to 2, the
    // buttons take row 3.
    grid->addLayout(row, (m_total + 1) / 2, 0, 1, 5);
}

QByteArray CChannelNameSet::names() const
{
    // Entries beyond the shown channels keep their received bytes.
    QByteArray table = m_names;
    CBlockFields fields(table);
    for (int i = 0; i < m_edits.size(); ++i)
        fields.setText(i * kNameBytes, kNameBytes, m_edits[i]->text());
    return table;
}

void CChannelNameSet::onChannelNameChanged(const QString& text)
{
    // Counts UTF-8 bytes, not characters: 21 three-byte characters make 63 and pass, 22 make 66
    // and warn. The text itself is left as typed.
    if (text.toUtf8().size() >= kNameBytes)
        FancyMessageBox::showMessage(tr("The channel name is too long!"));
}

void CChannelNameSet::onBtnOk()
{
    accept();
}

void CChannelNameSet::onBtnCancel()
{
    reject();
}
