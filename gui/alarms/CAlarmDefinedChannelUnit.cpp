/*
 * Builds a row of a name label, an enable box and two boxes for day and night, whose texts are
 * placeholders until the owner sets them through the accessors.
 */
#include "alarms/CAlarmDefinedChannelUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

CAlarmDefinedChannelUnit::CAlarmDefinedChannelUnit(QWidget* parent) : QFrame(parent)
{
    setWindowTitle(QStringLiteral("CAlarmDefinedChannelUnit"));
    resize(247, 28);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lbName = new QLabel(tr("TextLabel"), this);
    m_lbName->setObjectName(QStringLiteral("m_lbName"));
    m_ckbEnable = new QCheckBox(this);
    m_ckbEnable->setObjectName(QStringLiteral("m_ckbEnable"));
    m_ckbDay = new QCheckBox(tr("RadioButton"), this);
    m_ckbDay->setObjectName(QStringLiteral("m_ckbDay"));
    m_ckbNight = new QCheckBox(tr("RadioButton"), this);
    m_ckbNight->setObjectName(QStringLiteral("m_ckbNight"));
    for (QWidget* child : std::initializer_list<QWidget*>{m_lbName, m_ckbEnable, m_ckbDay, m_ckbNight})
        layout->addWidget(child);
    // An explicit hide stays in force when the parent is shown, so the owner has to show the row
    // itself.
    hide();
}

// Sets both boxes as opposites. They are plain check boxes without a group, so a user's click on
// one does not change the other.
void CAlarmDefinedChannelUnit::setDayTime(bool day)
{
    m_ckbDay->setChecked(day);
    m_ckbNight->setChecked(!day);
}
