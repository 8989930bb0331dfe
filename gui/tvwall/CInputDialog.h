// The small modal dialog that names a new TV-wall scheme. OK is refused while the name is
// empty or already taken by a scheme of the owning decoder window; the nine characters that
// file names cannot hold are dropped as they are typed.
#pragma once

#include <QDialog>
#include <QLineEdit>

class CDecCofingPanel;
class QLabel;
class QPushButton;

class CInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CInputDialog(QWidget* parent = nullptr);

    // Runs the dialog modally over `parent` (a CDecCofingPanel answers the duplicate-name
    // question); *ok tells whether it was accepted. The text is returned also on Cancel.
    static QString getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                           const QString& text, bool* ok);

    QLineEdit* lineEdit() const { return m_leText; }
    QLabel* promptLabel() const { return m_lbPrompt; }
    QPushButton* okButton() const { return m_btnOK; }
    QPushButton* cancelButton() const { return m_btnCancel; }
    void setOwner(CDecCofingPanel* owner) { m_pOwner = owner; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_lbPrompt = nullptr;
    QLineEdit* m_leText = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    CDecCofingPanel* m_pOwner = nullptr;
};
