// The basic settings page of the system configuration window: log retention, alarm rows,
// language, picture and download folders, automatic capture, the remembered login, start at
// login, stream switching, resuming the preview and the start-up wizard. Every value lives in
// its store (the two config.ini files, the library, the autostart entry) and is read again on
// every show; nothing is kept on the page between shows.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

class IRecordPlanLogic;

class CSysBaseConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinCaptureSeconds = 30;
    static constexpr int kMaxCaptureSeconds = 6000;
    // Longest folder the library's path fields take, in UTF-8 bytes.
    static constexpr int kMaxPathBytes = 170;

    // `logic` is the record plan slice of the facade (not owned; null: no library).
    explicit CSysBaseConfig(IRecordPlanLogic* logic, QWidget* parent = nullptr);

    QComboBox* languageList() const { return m_comboBoxLanguage; }

signals:
    void sig_autoCapture(bool on, int seconds);

public slots:
    void onApply();
    void onSettingDefault();
    void onOpenFilePath();
    void onOpenDownloadFilePath();
    void onCheckRememberPswStateChanged(int state);
    void onCheckAutoLoginStateChanged(int state);
    void onCheckAutoStartAppStateChanged(int state);
    void onAutoCaptureStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    IRecordPlanLogic* m_logic = nullptr;
    void buildForm();
    void fillLanguages();
    // The item of a stored language: its own item, else one of the same language (a locale
    // name such as "de_AT" finds "de_DE"), else English ("en_US", "C", a language not shipped).
    int languageIndex(const QString& stored) const;
    QString userName() const;
    // The chosen folder into `field` unless it is too long for the library (then `tooLong`).
    void chooseFolder(QLineEdit* field, const QString& tooLong);

    QComboBox* m_comboBoxLogRetentionTime = nullptr;
    QComboBox* m_comboBoxAlarmInfoNum = nullptr;
    QComboBox* m_comboBoxLanguage = nullptr;
    QLineEdit* m_lineEditPicturePath = nullptr;
    QLineEdit* m_lineEditDownloadPath = nullptr;
    QToolButton* m_toolButtonBrowse = nullptr;
    QToolButton* m_toolButtonDownloadBrowse = nullptr;
    QCheckBox* m_checkBoxAutoCapture = nullptr;
    QLineEdit* m_lineEditAutoCapture = nullptr;
    QCheckBox* m_checkBoxRememberPassword = nullptr;
    QCheckBox* m_checkBoxAutoLogin = nullptr;
    QCheckBox* m_checkBoxAutoStartApp = nullptr;
    QCheckBox* m_checkBoxAutoSelectStream = nullptr;
    QCheckBox* m_checkBoxResumeLastPreviewStatus = nullptr;
    QCheckBox* m_checkBoxShowWizard = nullptr;
    QToolButton* m_toolButtonApply = nullptr;
    QToolButton* m_toolButtonDefault = nullptr;
};
