/*
 * Serves typed settings by two routes. Global values live in a table in memory: load() fills it
 * under a mutex, Get() loads on demand and copies a value out, and Set() changes the table and
 * then writes the one key to the file. Per-user values bypass the table and go to the logged-in
 * user's file on each call, except the alarm list limit, which is held in memory too. The four
 * pass-on switches are mirrored in atomics, so reading them after the load takes no lock. A failed
 * write leaves the value in memory and raises a flag that stays until cleared.
 */
#include "ground/CAppSettings.h"

#include "ground/AppSettingKeys.h"
#include "ground/CAppPaths.h"
#include "ground/COperatorNotice.h"
#include "ground/CSettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <atomic>

namespace {

constexpr int kDefaultMaxAlarmInfoNum = 30000;

// The values of the global file in memory, by key. The loaded flag is read without the lock
// on the fast path; the load itself runs under the lock, once.
struct Store {
    // Guards `values` and `maxAlarmInfoNum`. It is not recursive: code that holds it must not call
    // Get(), Loaded() or maxAlarmInfoNum(), or the thread waits for itself.
    QMutex mutex;
    std::atomic<bool> loaded{false};
    QHash<QString, QVariant> values;
    // Filled from the global file by load(), then replaced by the logged-in user's value when
    // getMaxAlarmInfoNum() runs.
    int maxAlarmInfoNum = kDefaultMaxAlarmInfoNum;
};

Store& TheStore()
{
    // Built on first use, which C++ makes safe against several threads arriving at once and
    // independent of the order of static initialization.
    static Store store;
    return store;
}

// The alarm pass-on switches are read on the client library's threads for every alarm.
std::atomic<bool> g_motionDetect{false};
std::atomic<bool> g_videoLoss{false};
std::atomic<bool> g_blindDetect{false};
std::atomic<bool> g_ioAlarm{false};

// Set when a write of the global file failed; cleared by the caller that wants to know.
std::atomic<bool> g_globalWriteFailed{false};
std::atomic<bool> g_userWriteFailed{false};

// Finds the atomic that mirrors a key, or null for a key without one. A further switch needs an
// entry here and in the list in unload(); otherwise its atomic would miss loads, changes or the
// reset.
std::atomic<bool>* PassOnSwitch(const QString& key)
{
    if (key == AppKey::AlarmMotionDetect.Key())
        return &g_motionDetect;
    if (key == AppKey::AlarmVideoLoss.Key())
        return &g_videoLoss;
    if (key == AppKey::AlarmBlindDetect.Key())
        return &g_blindDetect;
    if (key == AppKey::AlarmIOAlarm.Key())
        return &g_ioAlarm;
    return nullptr;
}

// The caller holds the store's mutex; nothing is locked here. Going through this function keeps a
// switch's atomic and its table entry in step.
void Remember(const QString& key, const QVariant& value)
{
    if (std::atomic<bool>* passOn = PassOnSwitch(key))
        passOn->store(value.toBool());
    TheStore().values.insert(key, value);
}

template <typename T, typename D>
void LoadKey(const CSettingsFile& file, const CSetting<T, D>& setting)
{
    // The table receives the typed value, so Get() can take the same T out of the QVariant again.
    Remember(setting.Key(), QVariant::fromValue(file.read(setting)));
}

// A stored value of 0 or less would empty the alarm list; it reads as the default.
int AlarmInfoNum(int stored)
{
    return stored > 0 ? stored : kDefaultMaxAlarmInfoNum;
}

// The settings file is made readable by its owner only before the first value is written (it
// may hold the remembered password), and the settings class keeps that when it replaces it.
void SyncGlobal(CSettingsFile& file)
{
    if (!file.sync())
        g_globalWriteFailed.store(true);
}

template <typename T, typename D>
T Get(const CSetting<T, D>& setting)
{
    // Must come before the lock below, because load() takes the same mutex.
    CAppSettings::load();
    Store& store = TheStore();
    QMutexLocker lock(&store.mutex);
    const QVariant value = store.values.value(setting.Key());
    // A key that load() does not put into the table gives an invalid QVariant and so its own
    // default, not the zero or empty value of T.
    return value.isValid() ? value.value<T>() : setting.DefaultValue();
}

// The value in memory, loaded or not.
QString Loaded(const CTextSetting& setting)
{
    // A missing entry turns into an empty string here, so before load() the result is empty and
    // not the setting's default.
    Store& store = TheStore();
    QMutexLocker lock(&store.mutex);
    return store.values.value(setting.Key()).toString();
}

template <typename T, typename D>
void Set(const CSetting<T, D>& setting, const T& value)
{
    {
        // The lock ends with this block, so threads reading settings do not wait for the file
        // write below.
        QMutexLocker lock(&TheStore().mutex);
        Remember(setting.Key(), QVariant::fromValue(value));
    }
    CSettingsFile file(CAppPaths::configFile());
    file.write(setting, value);
    SyncGlobal(file);
}

// The switch is passed by reference so that it is read after load(). A plain bool argument would
// be evaluated before the first load and deliver the initial false.
bool PassOn(const std::atomic<bool>& passOn)
{
    CAppSettings::load();
    return passOn.load();
}

// The per-user file of the logged-in user; empty before a login.
QString UserFile()
{
    // An empty folder has to stay an empty result: with the file name appended it would mean
    // "/config.ini" at the root of the file system.
    const QString folder = CAppPaths::loggedInSettingsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

template <typename T, typename D>
T GetUser(const CSetting<T, D>& setting)
{
    // Asked on every call, so the next read after a change of user comes from the new user's file.
    const QString path = UserFile();
    if (path.isEmpty())
        return setting.DefaultValue();
    return CSettingsFile(path).read(setting);
}

template <typename T, typename D>
void SetUser(const CSetting<T, D>& setting, const T& value)
{
    const QString path = UserFile();
    if (path.isEmpty())
        return;
    // The user's folder may not exist at the first setting; mkpath() creates missing parents too
    // and is content with a folder that is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CSettingsFile file(path);
    file.write(setting, value);
    if (!file.sync())
        g_userWriteFailed.store(true);
}

// The file named by a sound setting, relative names taken from the program folder.
bool SoundFileExists(const QString& path)
{
    // QFileInfo ignores the folder when the path is absolute. With the program folder /opt/p,
    // "sound/a.wav" means /opt/p/sound/a.wav, while "/tmp/a.wav" stays as it is. A directory of
    // that name does not count.
    return !path.isEmpty() && QFileInfo(QDir(CAppPaths::programFolder()), path).isFile();
}

} // namespace

// ---- load, save

void CAppSettings::clearGlobalWriteError()
{
    // Call this before a group of setters and globalWriteFailed() after it: a later write that
    // succeeds does not lower the flag, so it answers for the whole group.
    g_globalWriteFailed.store(false);
}

bool CAppSettings::globalWriteFailed()
{
    return g_globalWriteFailed.load();
}

void CAppSettings::clearUserWriteError()
{
    g_userWriteFailed.store(false);
}

bool CAppSettings::userWriteFailed()
{
    // Stays false as well when nobody was logged in, because SetUser() returns before it tries to
    // write.
    return g_userWriteFailed.load();
}

void CAppSettings::load()
{
    Store& store = TheStore();
    // Pairs with the release store at the end of this function: a thread that sees true also sees
    // the switches stored before it, which PassOn() reads without the lock.
    if (store.loaded.load(std::memory_order_acquire))
        return;
    QMutexLocker lock(&store.mutex);
    // Another thread may have finished the load while this one waited for the mutex. The mutex
    // already orders the two, so a relaxed read is enough.
    if (store.loaded.load(std::memory_order_relaxed))
        return;

    const CSettingsFile file(CAppPaths::configFile());
    LoadKey(file, AppKey::ShowTheme);
    LoadKey(file, AppKey::Theme);
    LoadKey(file, AppKey::Width);
    LoadKey(file, AppKey::Height);
    LoadKey(file, AppKey::MinimizeWidth);
    LoadKey(file, AppKey::MinimizeHeight);
    LoadKey(file, AppKey::HasFrame);
    LoadKey(file, AppKey::WindowStatus);
    LoadKey(file, AppKey::LoginUser);
    LoadKey(file, AppKey::LoginPassword);
    LoadKey(file, AppKey::LoginType);
    LoadKey(file, AppKey::AutoLogin);
    LoadKey(file, AppKey::SavePassword);
    LoadKey(file, AppKey::ShowWizard);
    LoadKey(file, AppKey::WizardWaitTime);
    LoadKey(file, AppKey::MainCaption);
    LoadKey(file, AppKey::LoginCaption);
    LoadKey(file, AppKey::AutoCapture);
    LoadKey(file, AppKey::AutoCaptureTime);
    // Without a stored language the system locale's name, such as "de_DE", is used. save() writes
    // the language, so from then on the key exists and the locale no longer decides.
    if (file.contains(AppKey::Language.Key()))
        LoadKey(file, AppKey::Language);
    else
        Remember(AppKey::Language.Key(), QLocale::system().name());
    LoadKey(file, AppKey::AlarmLogsNumType);
    LoadKey(file, AppKey::AlarmMotionDetect);
    LoadKey(file, AppKey::AlarmSoundMD);
    LoadKey(file, AppKey::AlarmVideoLoss);
    LoadKey(file, AppKey::AlarmSoundVL);
    LoadKey(file, AppKey::AlarmBlindDetect);
    LoadKey(file, AppKey::AlarmSoundBD);
    LoadKey(file, AppKey::AlarmIOAlarm);
    LoadKey(file, AppKey::AlarmSoundIOAlarm);
    // Existence is checked at load time only: a file deleted later keeps its name in memory until
    // the next load.
    for (const CTextSetting* sound : {&AppKey::AlarmSoundFileMD, &AppKey::AlarmSoundFileVL, &AppKey::AlarmSoundFileBD,
                                      &AppKey::AlarmSoundFileIOAlarm}) {
        const QString path = file.read(*sound);
        Remember(sound->Key(), SoundFileExists(path) ? path : QString());
    }
    LoadKey(file, AppKey::AlarmRecord);
    LoadKey(file, AppKey::PreRecordTime);
    LoadKey(file, AppKey::CloudRegisterUrl);
    LoadKey(file, AppKey::CloudUrl);
    // The translated name is held in memory only; save() does not list this key, so the file stays
    // without it.
    if (file.contains(AppKey::DefaultCloudName.Key()))
        LoadKey(file, AppKey::DefaultCloudName);
    else
        Remember(AppKey::DefaultCloudName.Key(), QCoreApplication::translate("CAppSettings", "CloudID"));
    LoadKey(file, AppKey::DefaultVendor);
    LoadKey(file, AppKey::DefaultPort);
    LoadKey(file, AppKey::DefaultUser);
    LoadKey(file, AppKey::DefaultPassword);
    // Assigned directly because the mutex is already held; a stored -5 becomes 30000.
    store.maxAlarmInfoNum = AlarmInfoNum(file.read(AppKey::MaxAlarmInfoNum));

    // Has to stay the last step. Raised earlier, the flag would let another thread skip the load
    // and read a switch that is still false.
    store.loaded.store(true, std::memory_order_release);
}

void CAppSettings::tellUnusableFile()
{
    const CSettingsFile file(CAppPaths::configFile());
    const QString problem = file.problem();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is not
    // mistaken for the second place.
    if (!problem.isEmpty())
        COperatorNotice::raiseLasting(QCoreApplication::translate("CAppSettings", "The settings are not kept: %1: %2")
                                          .arg(file.fileName(), problem));
}

void CAppSettings::unload()
{
    Store& store = TheStore();
    QMutexLocker lock(&store.mutex);
    store.values.clear();
    store.maxAlarmInfoNum = kDefaultMaxAlarmInfoNum;
    // The atomics live outside the table, so clearing the table does not reset them.
    for (std::atomic<bool>* passOn : {&g_motionDetect, &g_videoLoss, &g_blindDetect, &g_ioAlarm})
        passOn->store(false);
    store.loaded.store(false, std::memory_order_release);
}

namespace {

// Get() locks for each key, so the caller must not hold the store's mutex.
template <typename T, typename D>
void SaveKey(CSettingsFile& file, const CSetting<T, D>& setting)
{
    file.write(setting, Get(setting));
}

} // namespace

// Collects the keys in one file object and syncs once. The keys left out are either written by
// their own setters, as the login ones, or have no setter here, as the captions and cloud
// addresses. A listed key that was edited by hand during the run is overwritten with the value in
// memory.
void CAppSettings::save()
{
    load();
    CSettingsFile file(CAppPaths::configFile());
    SaveKey(file, AppKey::ShowTheme);
    SaveKey(file, AppKey::Theme);
    SaveKey(file, AppKey::Width);
    SaveKey(file, AppKey::Height);
    SaveKey(file, AppKey::MinimizeHeight);
    SaveKey(file, AppKey::MinimizeWidth);
    SaveKey(file, AppKey::HasFrame);
    SaveKey(file, AppKey::WindowStatus);
    SaveKey(file, AppKey::Language);
    SaveKey(file, AppKey::ShowWizard);
    SaveKey(file, AppKey::WizardWaitTime);
    SaveKey(file, AppKey::AutoCapture);
    SaveKey(file, AppKey::AutoCaptureTime);
    SaveKey(file, AppKey::AlarmMotionDetect);
    SaveKey(file, AppKey::AlarmSoundMD);
    SaveKey(file, AppKey::AlarmVideoLoss);
    SaveKey(file, AppKey::AlarmSoundVL);
    SaveKey(file, AppKey::AlarmBlindDetect);
    SaveKey(file, AppKey::AlarmSoundBD);
    SaveKey(file, AppKey::AlarmIOAlarm);
    SaveKey(file, AppKey::AlarmSoundIOAlarm);
    SaveKey(file, AppKey::AlarmSoundFileMD);
    SaveKey(file, AppKey::AlarmSoundFileVL);
    SaveKey(file, AppKey::AlarmSoundFileBD);
    SaveKey(file, AppKey::AlarmSoundFileIOAlarm);
    SaveKey(file, AppKey::AlarmRecord);
    SaveKey(file, AppKey::PreRecordTime);
    SyncGlobal(file);
}

// ---- the global file

bool CAppSettings::getShowTheme()
{
    return Get(AppKey::ShowTheme);
}
QString CAppSettings::getTheme()
{
    return Get(AppKey::Theme);
}
void CAppSettings::setTheme(const QString& theme)
{
    Set(AppKey::Theme, theme);
}

QSize CAppSettings::getWindowSize()
{
    // The two reads lock separately, so width and height surely belong together only on the GUI
    // thread, where the setters run.
    return {Get(AppKey::Width), Get(AppKey::Height)};
}
void CAppSettings::setWindowSize(const QSize& size)
{
    Set(AppKey::Width, size.width());
    Set(AppKey::Height, size.height());
}

QSize CAppSettings::getMinimizeSize()
{
    return {Get(AppKey::MinimizeWidth), Get(AppKey::MinimizeHeight)};
}
void CAppSettings::setMinimizeSize(const QSize& size)
{
    Set(AppKey::MinimizeWidth, size.width());
    Set(AppKey::MinimizeHeight, size.height());
}

bool CAppSettings::getHasFrame()
{
    return Get(AppKey::HasFrame);
}
void CAppSettings::setHasFrame(bool hasFrame)
{
    Set(AppKey::HasFrame, hasFrame);
}
int CAppSettings::getWindowStatus()
{
    return Get(AppKey::WindowStatus);
}
void CAppSettings::setWindowStatus(int status)
{
    Set(AppKey::WindowStatus, status);
}

sLoginInfo CAppSettings::getLoginInfo()
{
    // The constructor sets all three members, so the struct's own initial values, such as "admin",
    // play no part here.
    return {Get(AppKey::LoginUser), Get(AppKey::LoginPassword), Get(AppKey::LoginType)};
}

void CAppSettings::setLoginInfo(const QString& userName, const QString& password, int type)
{
    // The three keys share one sync instead of a write each through Set(). Memory follows under a
    // single lock and takes the new login even if the sync failed.
    CSettingsFile file(CAppPaths::configFile());
    file.write(AppKey::LoginUser, userName);
    file.write(AppKey::LoginPassword, password);
    file.write(AppKey::LoginType, type);
    SyncGlobal(file);
    QMutexLocker lock(&TheStore().mutex);
    Remember(AppKey::LoginUser.Key(), userName);
    Remember(AppKey::LoginPassword.Key(), password);
    Remember(AppKey::LoginType.Key(), type);
}

void CAppSettings::forgetPassword()
{
    CSettingsFile file(CAppPaths::configFile());
    file.remove(AppKey::LoginPassword.Key());
    SyncGlobal(file);
    QMutexLocker lock(&TheStore().mutex);
    // An empty QString still makes a valid QVariant, so Get() returns the empty text and not the
    // setting's default. save() does not list the password, so the removed key does not come back
    // at exit.
    Remember(AppKey::LoginPassword.Key(), QString());
}

bool CAppSettings::getAutoLogin()
{
    return Get(AppKey::AutoLogin);
}
void CAppSettings::setAutoLogin(bool on)
{
    Set(AppKey::AutoLogin, on);
}
bool CAppSettings::getSavePassword()
{
    return Get(AppKey::SavePassword);
}
void CAppSettings::setSavePassword(bool on)
{
    Set(AppKey::SavePassword, on);
}

bool CAppSettings::getShowWizard()
{
    return Get(AppKey::ShowWizard);
}
void CAppSettings::setShowWizard(bool on)
{
    Set(AppKey::ShowWizard, on);
}
int CAppSettings::getWizardWaitTime()
{
    return Get(AppKey::WizardWaitTime);
}
void CAppSettings::setWizardWaitTime(int seconds)
{
    Set(AppKey::WizardWaitTime, seconds);
}
QString CAppSettings::getMainCaption()
{
    return Loaded(AppKey::MainCaption);
}
QString CAppSettings::getLoginCaption()
{
    return Loaded(AppKey::LoginCaption);
}
bool CAppSettings::getAutoCapture()
{
    return Get(AppKey::AutoCapture);
}
void CAppSettings::setAutoCapture(bool on)
{
    Set(AppKey::AutoCapture, on);
}
int CAppSettings::getAutoCaptureTime()
{
    return Get(AppKey::AutoCaptureTime);
}
void CAppSettings::setAutoCaptureTime(int seconds)
{
    Set(AppKey::AutoCaptureTime, seconds);
}
QString CAppSettings::getLanguage()
{
    return Get(AppKey::Language);
}
void CAppSettings::setLanguage(const QString& language)
{
    Set(AppKey::Language, language);
}

int CAppSettings::getAlarmLogsNumType()
{
    return Get(AppKey::AlarmLogsNumType);
}
void CAppSettings::setAlarmLogsNumType(int type)
{
    Set(AppKey::AlarmLogsNumType, type);
}
bool CAppSettings::getAlarmMotionDetect()
{
    return PassOn(g_motionDetect);
}
void CAppSettings::setAlarmMotionDetect(bool on)
{
    // Set() reaches the atomic through Remember(), so the library's threads see the new switch
    // before the file is written.
    Set(AppKey::AlarmMotionDetect, on);
}
bool CAppSettings::getAlarmSoundMD()
{
    return Get(AppKey::AlarmSoundMD);
}
void CAppSettings::setAlarmSoundMD(bool on)
{
    Set(AppKey::AlarmSoundMD, on);
}
bool CAppSettings::getAlarmVideoLoss()
{
    return PassOn(g_videoLoss);
}
void CAppSettings::setAlarmVideoLoss(bool on)
{
    Set(AppKey::AlarmVideoLoss, on);
}
bool CAppSettings::getAlarmSoundVL()
{
    return Get(AppKey::AlarmSoundVL);
}
void CAppSettings::setAlarmSoundVL(bool on)
{
    Set(AppKey::AlarmSoundVL, on);
}
bool CAppSettings::getAlarmBlindDetect()
{
    return PassOn(g_blindDetect);
}
void CAppSettings::setAlarmBlindDetect(bool on)
{
    Set(AppKey::AlarmBlindDetect, on);
}
bool CAppSettings::getAlarmSoundBD()
{
    return Get(AppKey::AlarmSoundBD);
}
void CAppSettings::setAlarmSoundBD(bool on)
{
    Set(AppKey::AlarmSoundBD, on);
}
bool CAppSettings::getAlarmIOAlarm()
{
    return PassOn(g_ioAlarm);
}
void CAppSettings::setAlarmIOAlarm(bool on)
{
    Set(AppKey::AlarmIOAlarm, on);
}
bool CAppSettings::getAlarmSoundIOAlarm()
{
    return Get(AppKey::AlarmSoundIOAlarm);
}
void CAppSettings::setAlarmSoundIOAlarm(bool on)
{
    Set(AppKey::AlarmSoundIOAlarm, on);
}
bool CAppSettings::getAlarmRecord()
{
    return Get(AppKey::AlarmRecord);
}
void CAppSettings::setAlarmRecord(bool on)
{
    Set(AppKey::AlarmRecord, on);
}
int CAppSettings::getPreRecordTime()
{
    return Get(AppKey::PreRecordTime);
}
void CAppSettings::setPreRecordTime(int seconds)
{
    Set(AppKey::PreRecordTime, seconds);
}

QString CAppSettings::getCloudRegisterUrl()
{
    return Get(AppKey::CloudRegisterUrl);
}
QString CAppSettings::getCloudUrl()
{
    return Get(AppKey::CloudUrl);
}
QString CAppSettings::getDefaultCloudName()
{
    return Loaded(AppKey::DefaultCloudName);
}
QString CAppSettings::getDefaultVendor()
{
    return Get(AppKey::DefaultVendor);
}
QString CAppSettings::getDefaultPort()
{
    return Get(AppKey::DefaultPort);
}
QString CAppSettings::getDefaultUser()
{
    return Get(AppKey::DefaultUser);
}
QString CAppSettings::getDefaultPassword()
{
    return Get(AppKey::DefaultPassword);
}

// ---- the per-user file

int CAppSettings::getMaxAlarmInfoNum()
{
    const QString path = UserFile();
    Store& store = TheStore();
    // Before a login the value in memory stands. After it the user's file decides, with 0 or less
    // read as 30000, and the result is stored for maxAlarmInfoNum().
    const int value =
        path.isEmpty() ? maxAlarmInfoNum() : AlarmInfoNum(CSettingsFile(path).read(AppKey::MaxAlarmInfoNum));
    // Locked only now, because maxAlarmInfoNum() above takes the same mutex.
    QMutexLocker lock(&store.mutex);
    store.maxAlarmInfoNum = value;
    return value;
}

void CAppSettings::setMaxAlarmInfoNum(int count)
{
    {
        QMutexLocker lock(&TheStore().mutex);
        // Memory gets the corrected count and the file the raw one: a count of 0 gives 30000 here
        // and is written as 0, which getMaxAlarmInfoNum() reads as 30000 again.
        TheStore().maxAlarmInfoNum = AlarmInfoNum(count);
    }
    SetUser(AppKey::MaxAlarmInfoNum, count);
}

// Does not look for a login itself: it gives a user's stored limit only after getMaxAlarmInfoNum()
// has run for that user.
int CAppSettings::maxAlarmInfoNum()
{
    QMutexLocker lock(&TheStore().mutex);
    return TheStore().maxAlarmInfoNum;
}

bool CAppSettings::getAutoModifyIp()
{
    return GetUser(AppKey::AutoModifyIp);
}
// Like the other per-user setters except the alarm limit's, this keeps nothing in memory: without
// a login the value is dropped and the getter goes on returning the default.
void CAppSettings::setAutoModifyIp(bool on)
{
    SetUser(AppKey::AutoModifyIp, on);
}
int CAppSettings::getDiskReserveSpace()
{
    return GetUser(AppKey::DiskReserveSpace);
}
void CAppSettings::setDiskReserveSpace(int value)
{
    SetUser(AppKey::DiskReserveSpace, value);
}
int CAppSettings::getFilePacketTime()
{
    return GetUser(AppKey::FilePacketTime);
}
void CAppSettings::setFilePacketTime(int minutes)
{
    SetUser(AppKey::FilePacketTime, minutes);
}
bool CAppSettings::getOverWrite()
{
    return GetUser(AppKey::OverWrite);
}
void CAppSettings::setOverWrite(bool on)
{
    SetUser(AppKey::OverWrite, on);
}
int CAppSettings::getAlarmRecordDelayTime()
{
    return GetUser(AppKey::AlarmRecordDelayTime);
}
void CAppSettings::setAlarmRecordDelayTime(int seconds)
{
    SetUser(AppKey::AlarmRecordDelayTime, seconds);
}
bool CAppSettings::getAutoStream()
{
    return GetUser(AppKey::AutoStream);
}
void CAppSettings::setAutoStream(bool on)
{
    SetUser(AppKey::AutoStream, on);
}
QString CAppSettings::getDiskNo()
{
    return GetUser(AppKey::DiskNo);
}
void CAppSettings::setDiskNo(const QString& disks)
{
    SetUser(AppKey::DiskNo, disks);
}
int CAppSettings::getLogSavingDays()
{
    return GetUser(AppKey::LogSavingDays);
}
bool CAppSettings::getResumePreview()
{
    return GetUser(AppKey::ResumePreview);
}
void CAppSettings::setResumePreview(bool on)
{
    SetUser(AppKey::ResumePreview, on);
}
QString CAppSettings::getUserText(const CTextSetting& setting)
{
    // The setting carries both key and default, so a page can use a key of its own without a
    // getter here.
    return GetUser(setting);
}
void CAppSettings::setUserText(const CTextSetting& setting, const QString& value)
{
    SetUser(setting, value);
}
int CAppSettings::getUserInt(const CIntSetting& setting)
{
    return GetUser(setting);
}
void CAppSettings::setUserInt(const CIntSetting& setting, int value)
{
    SetUser(setting, value);
}
void CAppSettings::setLogSavingDays(int days)
{
    // Takes effect for the next getLogSavingDays(), which reads the file again.
    SetUser(AppKey::LogSavingDays, days);
}
