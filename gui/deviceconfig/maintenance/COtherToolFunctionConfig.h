// The "Other Function" tab of the Tool Manager: the bound device's automatic maintenance
// (id 66: scheduled reboot, deletion of old files, automatic online upgrade), its firmware
// upgrade from a local file or online, and the export of its configuration into a file and
// the import of such a file (id 67).
//
// Export and import share one block and one answer road: while either is out, both buttons
// wait. An export is written as one file in the chosen folder whose name the device's text
// cannot steer elsewhere; an existing file is never replaced.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

class COtherToolFunctionConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit COtherToolFunctionConfig(QWidget* parent = nullptr);

    // The export's file name for a device's name text (read within its 64 bytes) at `when`:
    // "Cfg_" NAME "_" yyyyMMddhhmm "_.cfg", NAME one safe file-name component.
    static QString exportFileName(const QByteArray& nameField, const QDateTime& when);
    // The version a record's name carries: from the "V" of its first "_V" on, else the name.
    static QString onlineVersionText(const QString& name);
    bool transferInFlight() const { return m_transferInFlight; }

signals:
    void returnToMainPanel();
    void startUpgrade(char* pData, int nLength, int nKind);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onNotifyUpdateResult(int nType, int nResult) override;
    void onAutoRebootDayChanged(int index);
    void onAutoDeleteChanged(int index);
    void onDaysAgoChanged(const QString& text);
    void onBtnImportConfig();
    void onBtnExportConfig();
    void onUpdateExportDeviceConfig(long lDeviceID, int nChannel, int nType, char* pConfig, int nResult);
    void onUpdateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    void onBtnLocalUpgradeBrowse();
    // The Upgrade buttons: a local file must exist; either upgrade starts only once the operator
    // said yes, since the device restarts into the new firmware.
    void onBtnLocalUpgradeUpgrade();
    void onOnlineUpgradeClicked();
    // Starts the online upgrade to the version the last load found, without asking.
    void onBtnOnlineUpgradeUpgrade();

private:
    bool confirmUpgrade(const QString& firmware);
    // Tells the operator and answers true when the library would refuse the path's length.
    static bool refusedAsTooLong(const QString& path);

    void setTransferInFlight(bool inFlight);
    void exportFailed();

    QGroupBox* m_upgradeGroup = nullptr;
    QLabel* m_localLabel = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QLineEdit* m_filePath = nullptr;
    QToolButton* m_browse = nullptr;
    QToolButton* m_localUpgrade = nullptr;
    QLabel* m_onlineLabel = nullptr;
    QLabel* m_onlineVersion = nullptr;
    QToolButton* m_onlineUpgrade = nullptr;
    QComboBox* m_rebootDay = nullptr;
    QLabel* m_at = nullptr;
    QComboBox* m_rebootHour = nullptr;
    QComboBox* m_autoDelete = nullptr;
    QLineEdit* m_daysAgo = nullptr;
    QLabel* m_daysLabel = nullptr;
    QLabel* m_autoUpgradeLabel = nullptr;
    QCheckBox* m_autoUpgrade = nullptr;
    QToolButton* m_import = nullptr;
    QToolButton* m_export = nullptr;
    CFieldGuard m_guard;

    QByteArray m_pOnlineVersion;    // the record an online upgrade carries
    QByteArray m_pImportExportInfo; // the id-67 block
    QByteArray m_upgradePath;       // the local upgrade's zero-terminated path
    QString m_exportDir;
    bool m_transferInFlight = false;
};
