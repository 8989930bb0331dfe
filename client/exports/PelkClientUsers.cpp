// Exports: operator accounts, login and the update check.

#include "exports/ClientLifecycle.h"
#include "base/settings/CDataFile.h"
#include "base/util/CBaseFolder.h"
#include "handles/CClientContext.h"
#include "api/PelkClient.h"
#include "exports/SdkError.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "base/settings/ConfigKeys.h"

#include "ZeltCloudClientAPI.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCloudPort = 15010;
constexpr int kCloudTimeoutMs = 5000;
constexpr int kCloudDeviceCapacity = 100;

// A private deployment of the cloud service (an https:// address) may trust its own CA:
// Cloud/CaFile in the configuration, a PEM file, relative paths from the base folder.
void ApplyCloudCaFile()
{
    const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
    QString path = ConfigKey::CloudCaFile.Read(settings).trimmed();
    if (!path.isEmpty() && QDir::isRelativePath(path))
        path = CBaseFolder::FilePath(path);
    ZeltCloudClient_SetCaFile(QFile::encodeName(path).constData());
}

int LocalLogin(CClientContext* context, const char* name, const char* password)
{
    Pelk_UserInfo user;
    if (!context->GetUserByName(name, user)) {
        // No user is known when the store cannot be read: the operator hears which file.
        context->TellUnreadableUsers();
        return PELK_ERR_NO_SUCH_USER;
    }
    if (!password || FieldString(user.Password) != password)
        return PELK_ERR_WRONG_PASSWORD;
    Pelk_UserInfo current = context->GetUser();
    if (current.accountKind == 0 && FieldString(current.Name) == name && !context->GetDataDir().isEmpty())
        return PELK_OK; // already logged in and loaded
    user.accountKind = 0;
    return context->SwitchUser(user) ? PELK_OK : PELK_ERR_INVALID_PARAM;
}

// The service of the logged-in cloud account. The cloud client remembers one service, and
// every device call sends the account's name and password there; a login attempt points it
// elsewhere, so a refused attempt must hand it back to the account still logged in.
std::string g_accountServer;

int RefusedCloudLogin(CClientContext* context, int rc)
{
    if (context->GetUser().accountKind == 1 && !g_accountServer.empty())
        ZeltCloudClient_Init(g_accountServer.c_str(), kCloudPort, kCloudTimeoutMs);
    return MapSdkError(rc);
}

int CloudLogin(CClientContext* context, const char* name, const char* password, const char* server)
{
    if (!server || !name || !password)
        return PELK_ERR_INVALID_PARAM;
    ApplyCloudCaFile();
    int rc = ZeltCloudClient_Init(server, kCloudPort, kCloudTimeoutMs);
    if (rc < 1)
        return RefusedCloudLogin(context, rc);
    std::vector<ZeltCloud_DeviceRecord> records(kCloudDeviceCapacity);
    int count = ZeltCloudClient_GetDeviceByUserName(records.data(), kCloudDeviceCapacity, name, password);
    if (count < 0)
        return RefusedCloudLogin(context, count);
    // Only an account the service accepted becomes the current user.
    Pelk_UserInfo user;
    user.ID = 2;
    CopyTextBounded(name, user.Name);
    CopyTextBounded(password, user.Password);
    user.accountKind = 1;
    user.Type = 1;
    user.Right = PELK_RIGHT_ALL;
    std::vector<Pelk_DeviceInfo> devices;
    for (int i = 0; i < count && i < kCloudDeviceCapacity; ++i) {
        const ZeltCloud_DeviceRecord& record = records[static_cast<size_t>(i)];
        Pelk_DeviceInfo device;
        device.reserved = 1;
        CopyTextBounded(FieldText(record.serial), device.CloudID);
        CopyTextBounded(FieldText(record.name), device.Name);
        CopyTextBounded(FieldText(record.user), device.UserName);
        CopyTextBounded(FieldText(record.password), device.Password);
        device.DeviceType = 2;
        device.LoginType = 2;
        device.GroupID = 0;
        devices.push_back(device);
    }
    if (!context->SwitchUser(user, devices)) {
        RefusedCloudLogin(context, ZELTCLOUD_ERR_GENERIC);
        return PELK_ERR_INVALID_PARAM;
    }
    g_accountServer = server;
    return PELK_OK;
}

} // namespace

PELK_API int Pelk_Client_GetFirstUser(Pelk_UserInfo* out)
{
    if (!out)
        return 0;
    Pelk_UserInfo user;
    if (!ClientContext()->GetFirstUser(user))
        return 0;
    *out = user;
    return PELK_OK;
}

PELK_API int Pelk_Client_GetNextUser(Pelk_UserInfo* out)
{
    if (!out)
        return 0;
    Pelk_UserInfo user;
    if (!ClientContext()->GetNextUser(user))
        return 0;
    *out = user;
    return PELK_OK;
}

PELK_API int Pelk_Client_AddUser(const char* name, const char* password, int rights)
{
    // A user's name becomes the name of its data folder, so a name that could not be one is
    // refused; so is a name or password that would be stored cut (it could never log in).
    Pelk_UserInfo fields;
    if (!name || !password || !CLoggedInUser::IsSafeUserName(QString::fromUtf8(name)) || !FitsField(name, fields.Name)
        || !FitsField(password, fields.Password))
        return PELK_ERR_INVALID_PARAM;
    CClientContext* context = ClientContext();
    Pelk_UserInfo existing;
    if (context->GetUserByName(name, existing))
        return PELK_ERR_USER_EXISTS;
    return context->AddUser(name, password, rights);
}

PELK_API int Pelk_Client_RemoveUser(const char* name)
{
    if (!name)
        return PELK_ERR_INVALID_PARAM;
    CClientContext* context = ClientContext();
    Pelk_UserInfo existing;
    if (!context->GetUserByName(name, existing))
        return PELK_ERR_NO_SUCH_USER;
    return context->RemoveUser(name) ? PELK_OK : 0;
}

PELK_API int Pelk_Client_AddDeviceToUser()
{
    return PELK_ERR_NOT_SUPPORTED;
}

PELK_API int Pelk_Client_RemoveDeviceFromUser()
{
    return PELK_ERR_NOT_SUPPORTED;
}

PELK_API int Pelk_Client_EditUser(const char* name, const char* newName, const char* password, int rights)
{
    Pelk_UserInfo user;
    if (!name || !newName || !password || !CLoggedInUser::IsSafeUserName(QString::fromUtf8(newName))
        || !FitsField(newName, user.Name) || !FitsField(password, user.Password))
        return PELK_ERR_INVALID_PARAM;
    CopyTextBounded(newName, user.Name);
    CopyTextBounded(password, user.Password);
    user.Right = rights;
    return ClientContext()->EditUser(name, &user);
}

PELK_API bool Pelk_Client_GetUserPower(int bit)
{
    return ClientContext()->GetUserPower(bit) != 0;
}

PELK_API bool Pelk_Client_CheckUserExist(const char* name)
{
    Pelk_UserInfo user;
    return name && ClientContext()->GetUserByName(name, user);
}

PELK_API int Pelk_Client_UserLogin(const char* name, const char* password, int type, const char* server)
{
    CClientContext* context = ClientContext();
    switch (type) {
    case 0:
        return LocalLogin(context, name, password);
    case 1:
        return CloudLogin(context, name, password, server);
    case 2:
        return PELK_ERR_NOT_SUPPORTED;
    default:
        return 0;
    }
}

PELK_API int Pelk_Client_GetLoginedUser(Pelk_UserInfo* out)
{
    if (!out)
        return PELK_ERR_INVALID_PARAM;
    *out = ClientContext()->GetUser();
    return PELK_OK;
}

PELK_API int Pelk_Client_CheckKestrup(Pelk_UpdateCheckInfo* io, const char*, const char*, int)
{
    if (!io)
        return PELK_ERR_INVALID_PARAM;
    // Where the update service lives is a matter of the deployment.
    const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
    const QString serverText = ConfigKey::CloudUpdateServer.Read(settings).trimmed();
    const QByteArray server = serverText.toUtf8();
    // The answer names the installer that is run with the installation's rights, and the
    // installer's SHA-256 with it: whoever can change the answer on the way chooses what runs.
    // Only an authenticated service may give it.
    if (!serverText.isEmpty() && !serverText.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        CWriteLogThread::Log(QStringLiteral("update check refused: the update service \"%1\" is not an https:// "
                                            "address; updates are only asked for over TLS")
                                 .arg(serverText));
        return PELK_ERR_INVALID_PARAM;
    }
    ApplyCloudCaFile();

    ZeltCloud_UpdateRecord record{};
    CopyTextBounded(FieldText(io->version), record.version, static_cast<int>(sizeof record.version));
    std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
    std::memcpy(params.data() + ZELTCLOUD_UPDATE_PARAM_PRODUCT_OFFSET, "1", 2);
    std::memcpy(params.data() + ZELTCLOUD_UPDATE_PARAM_BUILD_OFFSET, "2015-06-23-15", 14);
    // Asked at its own address: the cloud client's remembered service is the logged-in
    // account's, which receives the account's name and password with every device call.
    const int asked =
        ZeltCloudClient_TestUpdateAt(server.constData(), kCloudPort, kCloudTimeoutMs, &record, params.data(), 1);
    if (asked == ZELTCLOUD_ERR_TOO_LONG) {
        // The address ends with the installer's digest: a cut one offers an update that can
        // never be installed, and the updater would blame the service's digest.
        CWriteLogThread::Log(QStringLiteral("update check refused: the service's answer names a download address "
                                            "longer than %1 bytes")
                                 .arg(sizeof io->downloadUrl - 1));
        return PELK_ERR_INVALID_PARAM;
    }
    if (asked < 0)
        return PELK_ERR_INVALID_PARAM;
    CopyTextBounded(FieldText(record.url), io->downloadUrl);
    CopyTextBounded(FieldText(record.notes), io->releaseNotes);
    CopyTextBounded(FieldText(record.version), io->version);
    return record.status;
}
