/*
 * Wraps the settings page in a tab and hands the logic pointer on to it without using it itself.
 */
#include "recordplan/CSystemConfigWidget.h"

#include "recordplan/CSysBaseConfig.h"

#include <QGridLayout>
#include <QTabWidget>

CSystemConfigWidget::CSystemConfigWidget(IRecordPlanLogic* logic, QWidget* parent) : CDropWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    // The style sheet selects by this name, so the transparent background does not spread to the
    // child widgets.
    setObjectName(QStringLiteral("SystemConfigWidget"));
    setStyleSheet(QStringLiteral("#SystemConfigWidget{background:transparent;}"));
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs, 1, 1);
    m_basePage = new CSysBaseConfig(logic, this);
    // Replaces the name the page gave itself; its style sheet below depends on it.
    m_basePage->setObjectName(QStringLiteral("BasicConfig"));
    m_basePage->setStyleSheet(QStringLiteral("#BasicConfig{background:transparent;}"));
    m_basePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_basePage, tr("Basic Config"));
}
