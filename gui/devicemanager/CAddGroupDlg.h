// Adds device groups by name. "Save and Continue" keeps the dialog open for the next name;
// "Save" closes it once the group was added. A refused name keeps its text in the edit so the
// operator can correct it, and the reason is shown.
#pragma once

#include <QDialog>

class IDeviceManagerLogic;
class QLineEdit;
class QToolButton;

class CAddGroupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAddGroupDlg(IDeviceManagerLogic* logic, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* saveAndContinueButton() const { return m_saveAndContinue; }

public slots:
    void onSave();
    void onSaveAndContinue();

private:
    // The name's problem, or empty: empty, too long, a quote, or a group of that name exists.
    QString nameError(const QString& name) const;
    // True when the group was added.
    bool addGroup();

    QLineEdit* m_name = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_saveAndContinue = nullptr;
    IDeviceManagerLogic* m_logic;
};
