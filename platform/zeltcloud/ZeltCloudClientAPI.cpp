// The cloud service's protocol: each operation is a POST of one JSON object to a fixed
// path; the answer is a JSON object whose integer "result" is 1 or more for success or
// one of the negative ZELTCLOUD_ERR_* codes (for example -21 unknown account,
// -22 wrong password). Anything else is a bad reply.
#include "ZeltCloudClientAPI.h"

#include "CCloudHttpClient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstring>
#include <mutex>
#include <optional>

#include <strings.h>

namespace {

// Everything needed to reach one service. It is passed around by value, so a running call is not
// affected when another thread changes the globals.
struct CloudSettings {
    std::string host;
    int port = 0;
    int timeoutMs = 5000;
    bool tls = false;
    std::string caFile;

    // Builds a new client from copies of the fields, so the client may outlive these settings.
    CCloudHttpClient Client() const { return CCloudHttpClient(host, port, timeoutMs, tls, caFile); }
};

std::mutex g_mutex;
std::optional<CloudSettings> g_settings; // guarded by g_mutex
std::string g_caFile;                    // guarded by g_mutex; outlives Cleanup

// Hands out a copy so that the lock is released before any network wait. The CA path is filled in
// from g_caFile at this point, which lets a path set after Init apply from the next call on. Empty
// before a successful parse in Init and after Cleanup.
std::optional<CloudSettings> CurrentSettings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<CloudSettings> settings = g_settings;
    if (settings)
        settings->caFile = g_caFile;
    return settings;
}

// Text of a fixed field that may fill the field without a terminator.
QString FieldText(const char* field, size_t size)
{
    size_t length = strnlen(field, size);
    return QString::fromUtf8(field, static_cast<qsizetype>(length));
}

// Copies UTF-8 text into a fixed field, cut at a character boundary, always terminated.
void CopyField(char* field, size_t size, const QString& text)
{
    // Clears the whole field, which removes older text and also supplies the terminator, as at
    // most size - 1 bytes are copied.
    std::memset(field, 0, size);
    if (size == 0)
        return;
    QByteArray bytes = text.toUtf8();
    size_t length = std::min(static_cast<size_t>(bytes.size()), size - 1);
    // If the first byte left out is a UTF-8 continuation byte (10xxxxxx), the cut falls inside a
    // character, so it moves back. "abé" is 4 bytes; in a field of 4 the length starts at 3, byte
    // 3 is a continuation, and at 2 the loop stops on the lead byte, leaving "ab".
    while (length > 0 && length < static_cast<size_t>(bytes.size())
           && (static_cast<unsigned char>(bytes[static_cast<qsizetype>(length)]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, bytes.constData(), length);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// "host", "host:port", "[v6]:port", each optionally after "http://" or "https://".
bool ParseServer(const char* server, int defaultPort, std::string& host, int& port, bool& tls)
{
    if (!server)
        return false;
    std::string text(server);
    while (!text.empty() && (text.back() == ' ' || text.back() == '/'))
        text.pop_back();
    tls = false;
    if (StartsWithNoCase(text, "https://")) {
        tls = true;
        text.erase(0, 8);
    } else if (StartsWithNoCase(text, "http://")) {
        text.erase(0, 7);
    }
    port = defaultPort;
    // For "[::1]:8443" the closing bracket is at 4, so the host is the 3 characters from 1 and the
    // port text starts at 6. The brackets are dropped here; Post puts them back for the Host
    // header.
    if (!text.empty() && text.front() == '[') { // [IPv6]:port
        size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size() && text[close + 1] == ':')
            port = std::atoi(text.c_str() + close + 2);
    } else {
        size_t colon = text.rfind(':');
        // First and last colon being the same means there is exactly one, which separates the
        // port. A bare IPv6 address such as fe80::1 has several and is taken whole as the host,
        // with the default port.
        if (colon != std::string::npos && text.find(':') == colon) {
            host = text.substr(0, colon);
            port = std::atoi(text.c_str() + colon + 1);
        } else {
            host = text;
        }
    }
    // atoi gives 0 for text that is no number, so "host:abc" is rejected here along with ports out
    // of range.
    return !host.empty() && port > 0 && port < 65536;
}

bool SettingsFor(const char* server, int port, int timeoutMs, CloudSettings& settings)
{
    if (!ParseServer(server, port, settings.host, settings.port, settings.tls))
        return false;
    settings.timeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    return true;
}

// Sends one operation and returns the parsed answer's "result" (or a transport error);
// `answer` receives the whole object. Every such operation carries the account password.
int Call(const char* path, const QJsonObject& question, QJsonObject& answer)
{
    // Works on a snapshot, so a Cleanup during the request does not disturb it.
    std::optional<CloudSettings> settings = CurrentSettings();
    if (!settings)
        return ZELTCLOUD_ERR_NOT_INIT;
    std::string reply;
    QByteArray body = QJsonDocument(question).toJson(QJsonDocument::Compact);
    int rc = settings->Client().Post(path, body.toStdString(), reply, true);
    if (rc != 1)
        return rc;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ZELTCLOUD_ERR_BAD_REPLY;
    answer = document.object();
    QJsonValue result = answer.value("result");
    if (!result.isDouble())
        return ZELTCLOUD_ERR_BAD_REPLY;
    double value = result.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. The last test refuses fractions: 1.5 casts to 1, which differs.
    if (value < -1000000 || value > 1000000 || value != static_cast<int>(value))
        return ZELTCLOUD_ERR_BAD_REPLY;
    // Success is 1 or more, so a 0 becomes an error; callers can rely on never getting 0 from
    // here.
    return value == 0 ? ZELTCLOUD_ERR_GENERIC : static_cast<int>(value);
}

// The common start of the account operations' questions; callers add their own members to the
// returned object.
QJsonObject Account(const char* user, const char* password)
{
    QJsonObject object;
    object.insert("user", QString::fromUtf8(user));
    object.insert("password", QString::fromUtf8(password));
    return object;
}

} // namespace

extern "C" int ZeltCloudClient_Init(const char* server, int port, int timeoutMs)
{
    CloudSettings settings;
    // An address that cannot be parsed also drops the earlier settings, so later calls report not
    // initialised instead of going to the old service. Cleanup takes g_mutex itself, so it must be
    // called without the lock held.
    if (!SettingsFor(server, port, timeoutMs, settings)) {
        ZeltCloudClient_Cleanup();
        return ZELTCLOUD_ERR_NOT_INIT;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Stored before the probe and kept even if the probe fails, so later operations can still
        // succeed once the service is reachable. The CA path is added only to the local copy, as
        // CurrentSettings supplies it for the others.
        g_settings = settings;
        settings.caFile = g_caFile;
    }
    return settings.Client().Probe();
}

extern "C" void ZeltCloudClient_SetCaFile(const char* path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null path clears the setting. The file is not opened here; a bad path shows up only when a
    // TLS connection is made.
    g_caFile = path ? path : "";
}

extern "C" void ZeltCloudClient_Cleanup(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings.reset();
}

// Returns the number of records filled, where 0 is a valid empty list, or a negative code. Devices
// beyond capacity are dropped, so a count equal to capacity may mean there are more. Members that
// are missing or not strings become empty fields. If an entry is not an object the call fails,
// though records before it have already been written.
extern "C" int ZeltCloudClient_GetDeviceByUserName(ZeltCloud_DeviceRecord* out, int capacity, const char* user,
                                                   const char* password)
{
    if (!out || capacity <= 0 || !user || !password)
        return ZELTCLOUD_ERR_GENERIC;
    QJsonObject answer;
    int rc = Call("/cloud/v1/devices/list", Account(user, password), answer);
    if (rc < 1)
        return rc;
    QJsonValue list = answer.value("devices");
    if (!list.isArray())
        return ZELTCLOUD_ERR_BAD_REPLY;
    int count = 0;
    for (const QJsonValue& item : list.toArray()) {
        if (count >= capacity)
            break;
        if (!item.isObject())
            return ZELTCLOUD_ERR_BAD_REPLY;
        QJsonObject device = item.toObject();
        ZeltCloud_DeviceRecord& record = out[count];
        CopyField(record.serial, sizeof record.serial, device.value("serial").toString());
        CopyField(record.name, sizeof record.name, device.value("name").toString());
        CopyField(record.user, sizeof record.user, device.value("deviceUser").toString());
        CopyField(record.password, sizeof record.password, device.value("devicePassword").toString());
        ++count;
    }
    return count;
}

// Returns the service's positive result or a negative code. The request's fields may be filled to
// the last byte without a terminator, and the port travels as text, not as a JSON number.
extern "C" int ZeltCloudClient_AddDevice(const ZeltCloud_AddDeviceRequest* request, const char* user,
                                         const char* password)
{
    if (!request || !user || !password)
        return ZELTCLOUD_ERR_GENERIC;
    QJsonObject question = Account(user, password);
    question.insert("serial", FieldText(request->serial, sizeof request->serial));
    question.insert("name", FieldText(request->name, sizeof request->name));
    question.insert("address", FieldText(request->address, sizeof request->address));
    question.insert("port", FieldText(request->port, sizeof request->port));
    question.insert("deviceUser", FieldText(request->user, sizeof request->user));
    question.insert("devicePassword", FieldText(request->password, sizeof request->password));
    QJsonObject answer;
    return Call("/cloud/v1/devices/add", question, answer);
}

// Sends all four fields whether or not they changed; an empty one goes out as an empty string
// rather than being left out.
extern "C" int ZeltCloudClient_ChangeDevInfo(const ZeltCloud_DeviceRecord* record, const char* user,
                                             const char* password)
{
    if (!record || !user || !password)
        return ZELTCLOUD_ERR_GENERIC;
    QJsonObject question = Account(user, password);
    question.insert("serial", FieldText(record->serial, sizeof record->serial));
    question.insert("name", FieldText(record->name, sizeof record->name));
    question.insert("deviceUser", FieldText(record->user, sizeof record->user));
    question.insert("devicePassword", FieldText(record->password, sizeof record->password));
    QJsonObject answer;
    return Call("/cloud/v1/devices/change", question, answer);
}

// Unlike the record fields, the serial here must be a terminated string, as its length is not
// bounded.
extern "C" int ZeltCloudClient_DeleteDevice(const char* serial, const char* user, const char* password)
{
    if (!serial || !user || !password)
        return ZELTCLOUD_ERR_GENERIC;
    QJsonObject question = Account(user, password);
    question.insert("serial", QString::fromUtf8(serial));
    QJsonObject answer;
    return Call("/cloud/v1/devices/delete", question, answer);
}

namespace {

// `record` and `params` are checked by the callers.
int AskForUpdate(const CloudSettings& settings, ZeltCloud_UpdateRecord* record, const void* params, int kind)
{
    // The parameter block is read at fixed offsets: the product text ends at the latest where the
    // build text begins, and the build text takes at most 64 bytes. The caller's block must be
    // large enough for both.
    const char* block = static_cast<const char*>(params);
    QJsonObject question;
    // The record is both input and output: its version is sent now and overwritten by the answer
    // below.
    question.insert("version", FieldText(record->version, sizeof record->version));
    question.insert("product",
                    FieldText(block + ZELTCLOUD_UPDATE_PARAM_PRODUCT_OFFSET,
                              ZELTCLOUD_UPDATE_PARAM_BUILD_OFFSET - ZELTCLOUD_UPDATE_PARAM_PRODUCT_OFFSET));
    question.insert("build", FieldText(block + ZELTCLOUD_UPDATE_PARAM_BUILD_OFFSET, 64));
    question.insert("kind", kind);
    // The status may legitimately be 0 ("up to date"), so read it apart from Call's result rule.
    std::string reply;
    int rc = settings.Client().Post("/update/v1/check",
                                    QJsonDocument(question).toJson(QJsonDocument::Compact).toStdString(), reply);
    if (rc != 1)
        return rc;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ZELTCLOUD_ERR_BAD_REPLY;
    QJsonObject answer = document.object();
    if (!answer.value("status").isDouble())
        return ZELTCLOUD_ERR_BAD_REPLY;
    // An address that would not fit with its terminator is refused, since a shortened one would
    // point elsewhere, while the other texts may be cut. The checks come before the first write,
    // so a failed call leaves the record as it was.
    if (answer.value("url").toString().toUtf8().size() >= static_cast<qsizetype>(sizeof record->url))
        return ZELTCLOUD_ERR_TOO_LONG;
    record->status = answer.value("status").toInt();
    CopyField(record->version, sizeof record->version, answer.value("version").toString());
    CopyField(record->url, sizeof record->url, answer.value("url").toString());
    CopyField(record->notes, sizeof record->notes, answer.value("notes").toString());
    return record->status;
}

} // namespace

extern "C" int ZeltCloudClient_TestUpdate(ZeltCloud_UpdateRecord* record, const void* params, int kind)
{
    if (!record || !params)
        return ZELTCLOUD_ERR_GENERIC;
    // Uses the service set by Init; the update question itself carries no account or password.
    std::optional<CloudSettings> settings = CurrentSettings();
    if (!settings)
        return ZELTCLOUD_ERR_NOT_INIT;
    return AskForUpdate(*settings, record, params, kind);
}

extern "C" int ZeltCloudClient_TestUpdateAt(const char* server, int port, int timeoutMs, ZeltCloud_UpdateRecord* record,
                                            const void* params, int kind)
{
    if (!record || !params)
        return ZELTCLOUD_ERR_GENERIC;
    CloudSettings settings;
    // Asks the given server through local settings only, so it works without Init and leaves the
    // stored service alone. Just the CA path is shared, and it is copied under the lock.
    if (!SettingsFor(server, port, timeoutMs, settings))
        return ZELTCLOUD_ERR_NOT_INIT;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        settings.caFile = g_caFile;
    }
    return AskForUpdate(settings, record, params, kind);
}
