/*
 * Fills the alarm configuration window with a tab widget whose single page is the global settings
 * widget.
 */
#include "alarms/CAlarmConfigWidget.h"

#include "alarms/CAlarmGlobalConfigWidget.h"

#include <QGridLayout>
#include <QTabWidget>

CAlarmConfigWidget::CAlarmConfigWidget(QWidget* parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("AlarmConfigWidget"));
    // The selector names this object, so the transparent background does not spread to the child
    // widgets. It depends on the object name set above; the page below follows the same pattern.
    setStyleSheet(QStringLiteral("#AlarmConfigWidget{background:transparent;}"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs, 0, 0);

    m_global = new CAlarmGlobalConfigWidget(m_tabs);
    m_global->setObjectName(QStringLiteral("AlarmGlobal"));
    m_global->setStyleSheet(QStringLiteral("#AlarmGlobal{background:transparent;}"));
    m_global->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_global, tr("Global Config"));
}
