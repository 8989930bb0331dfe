// The rights dialog of a user card: one checkable row per right (bits 0-9 of the rights mask)
// and a select-all box. An administrator's rights are shown and cannot be changed.
#pragma once

#include "ground/AppRights.h"
#include "ground/CGlobalLogic.h"

#include <QDialog>

class QCheckBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserAuthorityWidget : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRightCount = AppRights::Count;

    explicit CUserAuthorityWidget(QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }

signals:
    // The record with the rights mask the operator chose.
    void setUserInfo(Pelk_UserInfo user);

public slots:
    void onShowUserAuthority(Pelk_UserInfo user);
    void onBtnOk();
    void onBtnCancel();
    void onStateChangded(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    Pelk_UserInfo m_user{};
};
