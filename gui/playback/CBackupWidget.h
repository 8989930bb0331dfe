// The Backup function window. "Database Backup" copies the operator's data files into a chosen
// folder, and restores them from one through the restore program Mendrow, which runs once this
// program has shut down. "Record Backup" converts a raw H.264 recording into an AVI file.
#pragma once

#include <QWidget>

class IPlaybackLogic;
class QLineEdit;
class QToolButton;

class CBackupWidget : public QWidget
{
    Q_OBJECT
public:
    // `logic` is the playback slice of the facade (not owned; null: no library).
    explicit CBackupWidget(IPlaybackLogic* logic, QWidget* parent = nullptr);

    // The logged-in local operator's data folder, or empty (with a toast for a cloud account).
    static QString userDataFolder(IPlaybackLogic* logic, bool tellCloud);
    static QString restoreProgram();

    QLineEdit* backupPath() const { return m_backupPath; }
    QLineEdit* recoveryPath() const { return m_recoveryPath; }
    QLineEdit* h264File() const { return m_h264File; }
    QLineEdit* aviFolder() const { return m_aviFolder; }
    QToolButton* button(const QString& text, int which = 0) const;
    bool isConverting() const { return m_converting; }

signals:
    // The conversion ended with the library's result (1 done).
    void converted(int result);

public slots:
    void onDevicesExportPathBtnClicked();
    void onDevicesExportClicked();
    void onDevicesImportPathBtnClicked();
    void onDevicesImportClicked();
    void onbtnH264BackClicked();
    void onbtnAviBrowseClicked();
    void onbtnConvertClicked();

private:
    IPlaybackLogic* m_logic = nullptr;
    void chooseFolder(QLineEdit* field);
    bool hasQuote(const QString& path);

    QLineEdit* m_backupPath = nullptr;
    QLineEdit* m_recoveryPath = nullptr;
    QLineEdit* m_h264File = nullptr;
    QLineEdit* m_aviFolder = nullptr;
    QToolButton* m_convert = nullptr;
    bool m_converting = false;
};
