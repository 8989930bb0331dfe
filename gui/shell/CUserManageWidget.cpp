/*
 * Creates the user list as a child and lets a stacked layout stretch it over the window.
 */
#include "shell/CUserManageWidget.h"

#include "shell/CUserListWidget.h"

#include <QStackedLayout>

CUserManageWidget::CUserManageWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UserManageWidget"));
    auto* stack = new QStackedLayout(this);
    m_list = new CUserListWidget(this);
    stack->addWidget(m_list);
}
