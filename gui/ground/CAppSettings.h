// The GUI program's typed settings over its two config.ini files (keys: AppSettingKeys.h).
//
// The global file is loaded once per process by the first getter that needs it; every setter
// writes its key through to the file before it returns, so a value survives a crash; save()
// writes the appearance, language, wizard, capture and alarm values back at exit. Per-user
// getters read the logged-in user's file on every call. Before any login the per-user values
// are the defaults (or the last value set) and nothing is written.
//
// Setters and save() belong to the GUI thread. Getters may be called from any thread: the
// client library's threads read the four alarm pass-on switches.
#pragma once

#include <QSize>
#include <QString>

// The remembered login: user name, password as hexadecimal cipher text (or empty) and account
// kind (0 local, 1 cloud).
struct sLoginInfo {
    sLoginInfo() = default;
    sLoginInfo(const QString& userName, const QString& password, int type)
        : userName(userName), password(password), type(type)
    {
    }

    QString userName = QStringLiteral("admin");
    QString password;
    int type = 0;
};

template <typename T, typename D>
struct CSetting;

class CAppSettings
{
public:
    // True when a setter or save() failed to write the global file since the last clear: the
    // values in memory hold, but the file did not take them.
    static void clearGlobalWriteError();
    static bool globalWriteFailed();
    // The same for the per-user file, set by any per-user setter whose write did not reach it.
    static void clearUserWriteError();
    static bool userWriteFailed();

    // Raises a lasting notice naming the global file and why when it can neither be read nor
    // keep a change: every setting would be lost without a word.
    static void tellUnusableFile();

    // ---- the global file
    static bool getShowTheme();
    static QString getTheme();
    static void setTheme(const QString& theme);
    static QSize getWindowSize();
    static void setWindowSize(const QSize& size);
    static QSize getMinimizeSize();
    static void setMinimizeSize(const QSize& size);
    static bool getHasFrame();
    static void setHasFrame(bool hasFrame);
    static int getWindowStatus();
    static void setWindowStatus(int status);

    static sLoginInfo getLoginInfo();
    // Writes the three login keys; `password` is the cipher text, stored as given. A file that
    // holds a remembered password is kept readable by its owner only.
    static void setLoginInfo(const QString& userName, const QString& password, int type);
    // Removes the remembered password (Login/password) from the file and from memory.
    static void forgetPassword();
    static bool getAutoLogin();
    static void setAutoLogin(bool on);
    static bool getSavePassword();
    static void setSavePassword(bool on);

    static bool getShowWizard();
    static void setShowWizard(bool on);
    static int getWizardWaitTime();
    static void setWizardWaitTime(int seconds);
    // The two captions return what is loaded without loading (start-up has loaded by then).
    static QString getMainCaption();
    static QString getLoginCaption();
    static bool getAutoCapture();
    static void setAutoCapture(bool on);
    static int getAutoCaptureTime();
    static void setAutoCaptureTime(int seconds);
    static QString getLanguage();
    static void setLanguage(const QString& language);

    static int getAlarmLogsNumType();
    static void setAlarmLogsNumType(int type);
    static bool getAlarmMotionDetect();
    static void setAlarmMotionDetect(bool on);
    static bool getAlarmSoundMD();
    static void setAlarmSoundMD(bool on);
    static bool getAlarmVideoLoss();
    static void setAlarmVideoLoss(bool on);
    static bool getAlarmSoundVL();
    static void setAlarmSoundVL(bool on);
    static bool getAlarmBlindDetect();
    static void setAlarmBlindDetect(bool on);
    static bool getAlarmSoundBD();
    static void setAlarmSoundBD(bool on);
    static bool getAlarmIOAlarm();
    static void setAlarmIOAlarm(bool on);
    static bool getAlarmSoundIOAlarm();
    static void setAlarmSoundIOAlarm(bool on);
    static bool getAlarmRecord();
    static void setAlarmRecord(bool on);
    static int getPreRecordTime();
    static void setPreRecordTime(int seconds);

    static QString getCloudRegisterUrl();
    static QString getCloudUrl();
    static QString getDefaultCloudName(); // without loading, as the captions
    static QString getDefaultVendor();
    static QString getDefaultPort();
    static QString getDefaultUser();
    static QString getDefaultPassword();

    // ---- the per-user file of the logged-in user
    static int getMaxAlarmInfoNum();
    static void setMaxAlarmInfoNum(int count);
    // The value in memory, without reading a file (the alarm model asks it per row).
    static int maxAlarmInfoNum();
    static int getDiskReserveSpace();
    static void setDiskReserveSpace(int value);
    static int getFilePacketTime();
    static void setFilePacketTime(int minutes);
    static bool getOverWrite();
    static void setOverWrite(bool on);
    static int getAlarmRecordDelayTime();
    // Monitor/AutoStream: main stream for an enlarged tile, sub stream for the grid.
    static bool getAutoStream();
    static void setAutoStream(bool on);
    static void setAlarmRecordDelayTime(int seconds);
    static QString getDiskNo();
    static void setDiskNo(const QString& disks);
    // Days the log database keeps its rows, as the local settings page chose (0 when unset).
    static int getLogSavingDays();
    static void setLogSavingDays(int days);
    static bool getResumePreview();
    static void setResumePreview(bool on);
    // Other per-user keys of AppKey that one page alone reads or writes.
    static QString getUserText(const CSetting<QString, const char*>& setting);
    static void setUserText(const CSetting<QString, const char*>& setting, const QString& value);
    static int getUserInt(const CSetting<int, int>& setting);
    static void setUserInt(const CSetting<int, int>& setting, int value);
    // Whether start-up may change the addresses of devices it adds from the LAN search.
    static bool getAutoModifyIp();
    static void setAutoModifyIp(bool on);

    // Reads every global key; runs once however many threads ask at the same time.
    static void load();
    // The save-all at exit (loads first, so it never writes values that were never read).
    static void save();
    // Forgets the loaded values so the next getter loads again (tests; a restart in place).
    static void unload();
};
