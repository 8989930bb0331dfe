// The user manager function window: the user list is its only page.
#pragma once

#include <QWidget>

class CUserListWidget;

class CUserManageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CUserManageWidget(QWidget* parent = nullptr);

    CUserListWidget* userList() const { return m_list; }

private:
    CUserListWidget* m_list = nullptr;
};
