// The save-view dialog of a live-view page: asks for the name the page's windows are saved
// under. A name is refused while it is empty, takes 64 bytes or more, or holds a single quote
// (the library stores names in SQL text); an accepted name leaves by viewSaved. Cancel, like
// Escape, leaves without a view.
#pragma once

#include "widgets/CFramelessDialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

class CAddViewProjectDlg : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kNameBytes = 64;

    explicit CAddViewProjectDlg(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void viewSaved(const QString& name);

public slots:
    void onSave();

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_name = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_cancel = nullptr;
};
