// The remote channel dialog of a decoder's network configuration: name, kind of device,
// remote channel and stream, address, port, user and password. A form: OK changes nothing and
// Cancel closes it.
#pragma once

#include <QDialog>

class CDialogTitle;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

// Declared and not reached: nothing opens this dialog; the digital-channel panel edits the channels.
class CRemoteChannelCfgPanel : public QDialog
{
    Q_OBJECT
public:
    explicit CRemoteChannelCfgPanel(QWidget* parent = nullptr);

    void setConfigName(const QString& name);

    QLineEdit* channelEdit() const { return m_leChannel; }
    QLineEdit* portEdit() const { return m_lePort; }
    QLineEdit* passwordEdit() const { return m_lePassword; }
    QToolButton* okButton() const { return m_btnOk; }
    QToolButton* cancelButton() const { return m_btnCancel; }

public slots:
    void onOk();
    void onCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDialogTitle* m_titlebar = nullptr;
    QLabel* m_lbProtocal = nullptr;
    QLineEdit* m_leCfgName = nullptr;
    QComboBox* m_cmbDevType = nullptr;
    QComboBox* m_cmbProtocol = nullptr;
    QLineEdit* m_leChannel = nullptr;
    QComboBox* m_cmbStreamType = nullptr;
    QLineEdit* m_leIp = nullptr;
    QLineEdit* m_lePort = nullptr;
    QLineEdit* m_leUserName = nullptr;
    QLineEdit* m_lePassword = nullptr;
    QToolButton* m_btnOk = nullptr;
    QToolButton* m_btnCancel = nullptr;
    QString m_configName;
};
