/*
 * Dialog that asks for a group name, checks it locally and passes it to the device manager logic.
 * Both buttons and the Return key end in addGroup, which runs nameError first and calls the logic
 * only for a name that passed. Every outcome is shown as a message, and only onSave acts on the
 * returned success by closing the dialog.
 */
#include "devicemanager/CAddGroupDlg.h"

#include "devicemanager/DeviceGroups.h"
#include "devicemanager/DeviceInputRules.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceManagerLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CAddGroupDlg::CAddGroupDlg(IDeviceManagerLogic* logic, QWidget* parent) : QDialog(parent), m_logic(logic)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Add Group"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 10);
    layout->setSpacing(20);

    auto* nameRow = new QHBoxLayout;
    auto* label = new QLabel(tr("Name:"), this);
    label->setFixedHeight(30);
    m_name = new QLineEdit(this);
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Input group name please"));
    nameRow->addWidget(label);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedHeight(35);
    m_saveAndContinue = new QToolButton(this);
    m_saveAndContinue->setText(tr("Save and Continue"));
    m_saveAndContinue->setFixedHeight(35);
    for (QToolButton* button : {m_save, m_saveAndContinue}) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The buttons keep their whole text (a translation is often longer); the window widens for it.
    ensurePolished();
    // Runs after polishing, so that sizeHint measures the text in the style's font. 80 is the
    // least width for short texts.
    for (QToolButton* button : {m_save, m_saveAndContinue})
        button->setMinimumWidth(std::max(80, button->sizeHint().width()));
    // The layout's minimum already contains the 60 pixel margins on both sides. Two buttons of 200
    // need 520 plus their spacing, so the window grows past 350.
    setFixedSize(std::max(350, layout->minimumSize().width()), 200);

    connect(m_save, &QToolButton::clicked, this, &CAddGroupDlg::onSave);
    connect(m_saveAndContinue, &QToolButton::clicked, this, &CAddGroupDlg::onSaveAndContinue);
    // Return in the name saves, as in every other dialog with one field: the tool buttons are
    // no default button the dialog could press.
    connect(m_name, &QLineEdit::returnPressed, this, &CAddGroupDlg::onSave);
}

// The checks run from cheap to costly and the first problem found is the one reported; the group
// list is read only for a name that passed the others.
QString CAddGroupDlg::nameError(const QString& name) const
{
    // Length is counted in UTF-8 bytes, not characters: "é" counts 2. A name of exactly
    // kFieldBytes bytes is accepted. The text is not trimmed, so blanks count too.
    const int bytes = static_cast<int>(name.toUtf8().size());
    if (bytes == 0)
        return tr("Input group name!");
    if (bytes > DeviceInputRules::kFieldBytes)
        return QStringLiteral("%1 %2 %3")
            .arg(tr("Group name"), tr("Maximum character limit is"))
            .arg(DeviceInputRules::kFieldBytes + 1);
    if (name.contains(QLatin1Char('\'')))
        return tr("Group name can't contains American single quotes!");
    // The list is requested anew at each check. The comparison is exact, so "Gate" and "gate" are
    // different names.
    for (const DeviceGroups::Group& group : DeviceGroups::list(m_logic)) {
        if (group.name == name)
            return tr("Group name exist!");
    }
    return QString();
}

bool CAddGroupDlg::addGroup()
{
    const QString name = m_name->text();
    const QString error = nameError(name);
    if (!error.isEmpty()) {
        FancyMessageBox::showMessage(error);
        return false;
    }
    // Without a logic the result is 0, which takes the same refusal path as an error code from it.
    const int result = m_logic ? m_logic->addGroup(name) : 0;
    if (result <= 0) {
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return false;
    }
    FancyMessageBox::showMessage(tr("Added Success!"));
    // Cleared only after success, leaving the edit ready for the next name when the dialog stays
    // open.
    m_name->clear();
    return true;
}

void CAddGroupDlg::onSaveAndContinue()
{
    // The result is not needed: the dialog stays open either way and addGroup has shown the
    // message.
    addGroup();
}

void CAddGroupDlg::onSave()
{
    if (addGroup())
        accept();
}
