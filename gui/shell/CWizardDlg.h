// The first-run wizard: asks whether the devices found on the LAN are added automatically
// (after a countdown that lets the search finish; offered only to an operator who holds the
// device manager's right) or by hand, then asks for the device manager. A box turns it off
// for later starts at once.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class CWaitingWidget;
class ILanSearchList;
class QCheckBox;
class QRadioButton;
class QToolButton;

class CWizardDlg : public QDialog
{
    Q_OBJECT
public:
    // The function id the wizard ends with: the device manager.
    static constexpr int kDeviceManagerFunction = 6;

    // A warning question: the position of the pressed button among `buttons`, -1 when closed.
    using Question =
        std::function<int(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)>;

    // `searchList` (may be null) supplies the devices found; start-up passes the main window.
    explicit CWizardDlg(ILanSearchList* searchList, QWidget* parent = nullptr);
    ~CWizardDlg() override;

    // Replaces the warning box (CMessageBox::warning) that asks before addresses may change.
    void setQuestion(Question question) { m_question = std::move(question); }
    CWaitingWidget* waitingWidget() const { return m_waiting.get(); }

signals:
    void sig_action(int functionId);

public slots:
    void onNext();
    void onAddAllNearbyDevice();
    void onNextDontShowStateChanged(int state);

private:
    // Whether the logged-in operator holds the device manager's right.
    static bool mayAddDevices();

    ILanSearchList* m_searchList;
    Question m_question;
    // Made without a parent, so it is a window of its own; it lives as long as the wizard.
    std::unique_ptr<CWaitingWidget> m_waiting;
    QRadioButton* m_autoAdd = nullptr;
    QRadioButton* m_manualAdd = nullptr;
    QCheckBox* m_dontShow = nullptr;
};
