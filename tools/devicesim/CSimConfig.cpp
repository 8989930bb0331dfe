/*
 * Holds the settings of a simulated device and answers a client's reads and writes as well as a
 * test's text commands. Commands with a schema live as JSON objects in m_objects, the rest as byte
 * blocks in m_raw, both keyed by command and channel. Object and Raw build an entry from the
 * defaults on first access, so dropping an entry is how it returns to its default. Get and Set
 * apply injected failures and pass accounts, network devices, disks, restore and import to their
 * own handlers. Control works on the same stores without Set's checks, partly with seeded objects
 * from RandomObject.
 */
#include "CSimConfig.h"

#include "CSimStorage.h"

#include "Quoril.h"
#include "Varnel.h"
#include "VarnelSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Sizes of the device's own binary blocks.
int RawDefaultSize(int command)
{
    // A command not listed gives 0. Raw then stores an empty block, and Get answers it with as
    // many zero bytes as the caller asked for.
    switch (command) {
    case 0:
        return 2304;
    case 97:
        return 214660;
    case 98:
        return 2624;
    case 224:
        return 64;
    default:
        return 0;
    }
}

QJsonValue ParseValue(const QString& text)
{
    // A JSON value alone is not a document: wrap it in an array to parse it.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]");
    // Text that does not parse as exactly one value is kept as a string. 12 becomes the number 12,
    // abc fails to parse and stays "abc", and 1,2 yields two elements, so it stays text too.
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue(text);
    return document.array().at(0);
}

// The text after the first `count` words of `line`, as sent.
QString RestAfterWords(const QString& line, int count)
{
    // Works on the raw line so that runs of blanks inside the rest survive. With count 3, "set 5 0
    // {...}" gives the part from the brace on; a line with fewer words gives an empty string.
    int at = 0;
    for (int word = 0; word < count; ++word) {
        while (at < line.size() && line[at] == QLatin1Char(' '))
            ++at;
        while (at < line.size() && line[at] != QLatin1Char(' '))
            ++at;
    }
    while (at < line.size() && line[at] == QLatin1Char(' '))
        ++at;
    return line.mid(at);
}

using Random = std::mt19937;

// Both bounds can be drawn, and low must not exceed high. The mapping from generator to range is
// up to the standard library, so one seed may give other values with another library.
int Uniform(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A linkage record as a client that saved it would leave it: masks hold 0 or 1 within the
// counts the block reports, the on-flags match their masks, delays lie where a page accepts
// them, PTZ entries name a known operation and the schedule's sections are in order.
void MakeLinkageConsistent(EVENT_LINKAGE_INFO& linkage, int channels, int outputs, Random& random)
{
    // The counts come from a randomly filled block in most cases, so they are brought into the
    // range of the masks before use.
    channels = std::clamp(channels, 0, 64);
    outputs = std::clamp(outputs, 0, 128);
    // Writes all 128 entries of a mask, those from count on as 0, and returns 1 if any entry was
    // set. With a count of 0 the mask is blank and its on-flag is 0.
    const auto fill = [&random](uint8_t* mask, int count) {
        bool any = false;
        for (int i = 0; i < 128; ++i) {
            mask[i] = i < count ? static_cast<uint8_t>(Uniform(random, 0, 1)) : 0;
            any = any || mask[i];
        }
        return static_cast<uint8_t>(any);
    };
    // All draws come from one generator in this order. Adding, removing or moving one changes
    // every later value a given seed produces.
    linkage.recordOn = fill(linkage.recordMask, channels);
    linkage.tourOn = fill(linkage.tourMask, channels);
    linkage.snapshotOn = fill(linkage.snapshotMask, channels);
    linkage.alarmOutOn = fill(linkage.alarmOutMask, outputs);
    linkage.saved = 1;
    linkage.recordDelay = Uniform(random, 10, 300);
    linkage.alarmOutDelay = Uniform(random, 10, 3000);
    for (PTZ_LINK_INFO& entry : linkage.ptz) {
        entry.operation = Uniform(random, 0, 3);
        entry.number = Uniform(random, 0, 255);
    }
    for (auto& day : linkage.schedule.sections) {
        for (auto& section : day) {
            // The end is drawn from start upwards, so a section never ends before it begins. A
            // start of 3661 seconds is stored as 1, 1, 1, and the largest end, 86400, as 24, 0, 0.
            // The first of the seven words is the section's on/off flag.
            const int start = Uniform(random, 0, 24 * 3600 - 1);
            const int end = Uniform(random, start, 24 * 3600);
            const int32_t words[7] = {Uniform(random, 0, 1), start / 3600, start / 60 % 60, start % 60, end / 3600,
                                      end / 60 % 60,         end % 60};
            std::copy(std::begin(words), std::end(words), section);
        }
    }
}

// The general settings' date and time: the device's running clock, not a stored value.
const char* const kClockKeys[6] = {"year", "month", "day", "hour", "minute", "second"};

// Keeps the time out of stored or printed objects, so that it is seen only where Get adds it from
// Clock. Keys that are absent are passed over.
void RemoveClock(QJsonObject& object)
{
    for (const char* key : kClockKeys)
        object.remove(QLatin1String(key));
}

} // namespace

// The host's UTC time shifted by a number of seconds. Only the offset is stored, so the clock
// keeps running between calls, and an offset of 0 shows the host's time.
QDateTime CSimConfig::Clock() const
{
    return QDateTime::currentDateTimeUtc().addSecs(m_clockOffset);
}

// No object is built here. Object reads m_defaults on first access, so a later change to
// m_defaults still reaches the commands not yet asked for. The accounts get the analog and digital
// channels as one total.
CSimConfig::CSimConfig(const Defaults& defaults)
    : m_defaults(defaults)
    , m_accounts(defaults.userName, defaults.password, defaults.channels + defaults.digitalChannels)
    , m_netDevices(defaults.remoteDevices)
{
}

// Emptying the maps is enough to restore the settings, since Object and Raw rebuild entries on
// demand. m_defaults is not touched, so a firmware version or export name set at run time outlives
// the reset.
void CSimConfig::Reset()
{
    m_online = QJsonObject();
    m_objects.clear();
    m_raw.clear();
    m_writes.clear();
    m_reads.clear();
    m_failing.clear();
    m_netDevices = CSimNetDevices(m_defaults.remoteDevices);
    m_clockOffset = 0;
    m_accounts.Reset();
    m_wifiAccessPoints = 3;
    m_mailTestResult = 0;
}

// Accepts 0 to 32, the number of records Object fills for a search; other counts give -1 and
// change nothing. The stored results of every channel are dropped so that the next read is built
// with the new count.
int CSimConfig::SetWifiAccessPoints(int count)
{
    if (count < 0 || count > 32)
        return -1;
    m_wifiAccessPoints = count;
    // erase already returns the following entry, so the iterator advances by hand only when
    // nothing was removed.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it.key().first == VARNEL_CMD_WIFI_SEARCH)
            it = m_objects.erase(it);
        else
            ++it;
    }
    return 0;
}

// The version has to change in two places: in m_defaults for objects not built yet, and in objects
// already stored. The latter are patched key by key so that their other values survive.
void CSimConfig::SetFirmwareVersion(const QByteArray& version)
{
    m_defaults.firmwareVersion = version;
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it.key().first == VARNEL_CMD_SYSTEM_VERSION)
            it.value().insert(QStringLiteral("versionText"), QString::fromUtf8(version));
        if (it.key().first == VARNEL_CMD_UPGRADE_INFO)
            it.value().insert(QStringLiteral("firmwareName"), QString::fromUtf8(version));
    }
}

// Returns the stored object itself, so callers change the setting by writing through the
// reference. The command must have a schema, since the pointer is used unchecked. Each channel
// number has its own entry; device-wide settings are looked up under -1.
QJsonObject& CSimConfig::Object(int command, int channel)
{
    const Key key(command, channel);
    auto found = m_objects.find(key);
    if (found != m_objects.end())
        return found.value();
    // The schema's defaults come first, and the switch then overwrites the values that depend on
    // how this device was described. An entry that already exists returned above, so these values
    // never overwrite a saved one.
    QJsonObject object = varnel::DefaultObject(*varnel::SchemaForCommand(command));
    const int all = m_defaults.channels + m_defaults.digitalChannels;
    switch (command) {
    case VARNEL_CMD_SYSTEM_VERSION:
        object.insert(QStringLiteral("versionText"), QString::fromUtf8(m_defaults.firmwareVersion));
        object.insert(QStringLiteral("channelCount1"), m_defaults.channels);
        object.insert(QStringLiteral("channelCount2"), m_defaults.digitalChannels);
        object.insert(QStringLiteral("alarmInputs"), m_defaults.alarmInputs);
        break;
    case VARNEL_CMD_UPGRADE_INFO:
        object.insert(QStringLiteral("firmwareName"), QString::fromUtf8(m_defaults.firmwareVersion));
        object.insert(QStringLiteral("buildYear"), m_defaults.firmwareDate.year());
        object.insert(QStringLiteral("buildMonth"), m_defaults.firmwareDate.month());
        object.insert(QStringLiteral("buildDay"), m_defaults.firmwareDate.day());
        break;
    case VARNEL_CMD_DISK:
        simstorage::Populate(object, m_defaults.disks, m_defaults.snapshotDisks, m_defaults.storageLocked);
        break;
    case VARNEL_CMD_RESUME_DEFAULT:
        // Each character stands for one offer: "101" gives 1, 0, 1. Past the end of a shorter
        // string mid returns nothing, which counts as not offered.
        for (int i = 0; i < 3; ++i)
            object.insert(QStringLiteral("offered.%1").arg(i), m_defaults.restoreOffers.mid(i, 1) == "1" ? 1 : 0);
        break;
    case VARNEL_CMD_ENCODE:
        object.insert(QStringLiteral("channelCount"), all);
        break;
    case VARNEL_CMD_DIGITAL_CHANNEL:
        object.insert(QStringLiteral("channelCount"), m_defaults.digitalChannels);
        break;
    case VARNEL_CMD_DECODER_STATE:
        // One record per digital channel: the first connected, the others waiting for a source.
        for (int c = 0; c < m_defaults.digitalChannels && c < 64; ++c) {
            const QString p = QStringLiteral("channels.%1.").arg(c);
            // The number is padded to two digits: index 0 gives D01, index 11 gives D12.
            object.insert(p + QLatin1String("channelName"), QStringLiteral("D%1").arg(c + 1, 2, 10, QLatin1Char('0')));
            object.insert(p + QLatin1String("maxResolution"),
                          c == 0 ? QStringLiteral("1080P") : QStringLiteral("Unknown"));
            object.insert(p + QLatin1String("currentResolution"),
                          c == 0 ? QStringLiteral("720P") : QStringLiteral("0x0"));
            object.insert(p + QLatin1String("connectStatus"),
                          c == 0 ? QStringLiteral("Connected") : QStringLiteral("NoConfig"));
        }
        break;
    case VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP: {
        // This nested call builds the network object if it is not there yet, so it can add an
        // entry to m_objects before this command's own entry is inserted below.
        const QJsonObject& network = Object(VARNEL_CMD_NET_COMMON, -1);
        object.insert(QStringLiteral("enable"), network.value(QStringLiteral("rtspOn")));
        object.insert(QStringLiteral("port"), network.value(QStringLiteral("rtspPort")));
        break;
    }
    case VARNEL_CMD_ALARM_IN:
        object.insert(QStringLiteral("analogChannels"), m_defaults.channels);
        object.insert(QStringLiteral("digitalChannels"), m_defaults.digitalChannels);
        object.insert(QStringLiteral("localInputs"), m_defaults.alarmInputs);
        break;
    case VARNEL_CMD_WIFI_SEARCH:
        // Every signal level in turn, WEP and WPA2 networks alternating.
        object.insert(QStringLiteral("count"), m_wifiAccessPoints);
        // All 32 records are written, so those from the count on are blank, not left at the
        // schema's defaults. Index 7, when found, gives SimAP-7 with signal level 1 and, being
        // odd, WPA2PSK with AES.
        for (int i = 0; i < 32; ++i) {
            const QString p = QStringLiteral("devices.%1.").arg(i);
            const bool found = i < m_wifiAccessPoints;
            const bool wep = i % 2 == 0;
            object.insert(p + QStringLiteral("ssid"), found ? QStringLiteral("SimAP-%1").arg(i) : QString());
            object.insert(p + QStringLiteral("signalLevel"), found ? i % 6 : 0);
            object.insert(p + QStringLiteral("authText"),
                          found ? QString::fromLatin1(wep ? "SHARED" : "WPA2PSK") : QString());
            object.insert(p + QStringLiteral("encrypType"),
                          found ? QString::fromLatin1(wep ? "WEP" : "AES") : QString());
            object.insert(p + QStringLiteral("authMode"),
                          found ? QString::fromLatin1(wep ? "WEP" : "WPA2") : QString());
        }
        break;
    case VARNEL_CMD_MOTION:
    case VARNEL_CMD_SHELTER:
    case VARNEL_CMD_VIDEO_LOSS:
        object.insert(QStringLiteral("channelCount1"), m_defaults.channels);
        object.insert(QStringLiteral("channelCount2"), m_defaults.digitalChannels);
        break;
    default:
        break;
    }
    return m_objects.insert(key, object).value();
}

// The counterpart of Object for commands without a schema: it returns the stored block by
// reference and creates it zero-filled on first access, at the size RawDefaultSize gives.
QByteArray& CSimConfig::Raw(int command, int channel)
{
    const Key key(command, channel);
    auto found = m_raw.find(key);
    if (found != m_raw.end())
        return found.value();
    QByteArray block(RawDefaultSize(command), '\0');
    if (command == 224) {
        // A fish-eye lens mounted on the ceiling, shown as the whole circle.
        const int32_t words[2] = {1, 0};
        // Only the first 8 of the block's 64 bytes are written; the rest stay zero.
        std::memcpy(block.data(), words, sizeof words);
    }
    return m_raw.insert(key, block).value();
}

// Returns 0 with the answer filled, or an error code. The commands whose data lives in another
// object or is put together on each read are tested before the general schema branch, since that
// one would answer from m_objects.
int CSimConfig::Get(int command, int channel, uint32_t size, QByteArray& answer, uint32_t& needed)
{
    // Counted before the failure test, so a read that is made to fail still shows in the count.
    ++m_reads[command];
    if (m_failing.contains(command))
        return m_failing.value(command);
    if (command == VARNEL_CMD_DEVICE_LIST) {
        // The search's protocol travels where a channel would.
        answer = QJsonDocument(m_netDevices.SearchObject(channel)).toJson(QJsonDocument::Compact);
    } else if (command == VARNEL_CMD_LOCAL_DEVICE_LIST) {
        answer = QJsonDocument(m_netDevices.LocalObject()).toJson(QJsonDocument::Compact);
    } else if (command == VARNEL_CMD_USERS) {
        answer = QJsonDocument(m_accounts.DatabaseObject()).toJson(QJsonDocument::Compact);
    } else if (command == VARNEL_CMD_EXPORT) {
        answer = QJsonDocument(ExportObject()).toJson(QJsonDocument::Compact);
    } else if (command == VARNEL_CMD_UPGRADE_INFO) {
        // Works on a copy, so the result of an online check is laid over the answer without
        // entering the stored object. A new check result or a reset therefore shows in the next
        // read.
        QJsonObject object = Object(command, channel);
        for (auto it = m_online.begin(); it != m_online.end(); ++it)
            object.insert(it.key(), it.value());
        answer = QJsonDocument(object).toJson(QJsonDocument::Compact);
    } else if (varnel::SchemaForCommand(command)) {
        // A copy again: the clock values added below belong to this one answer and must not be
        // stored.
        QJsonObject object = Object(command, channel);
        if (command == VARNEL_CMD_GENERAL) {
            const QDateTime now = Clock();
            // The order must match kClockKeys, because keys and values are paired by index.
            const int values[6] = {now.date().year(), now.date().month(),  now.date().day(),
                                   now.time().hour(), now.time().minute(), now.time().second()};
            for (int i = 0; i < 6; ++i)
                object.insert(QLatin1String(kClockKeys[i]), values[i]);
        }
        answer = QJsonDocument(object).toJson(QJsonDocument::Compact);
    } else {
        answer = Raw(command, channel);
        // Stands in for a block of unknown size, and for one that was written empty.
        if (answer.isEmpty())
            answer = QByteArray(static_cast<qsizetype>(size), '\0');
    }
    // Command 0 has a block of 2304 bytes; read with a size of 100 it returns its first 100 bytes
    // and 0. A JSON answer of 300 bytes read with the same size returns the error, an empty answer
    // and 300 in needed.
    if (static_cast<uint32_t>(answer.size()) > size) {
        // A cut object would be no object: the reader learns the size it needs. A binary
        // block is the device's own layout, of which a shorter buffer asks the head.
        if (!varnel::SchemaForCommand(command)) {
            answer.truncate(static_cast<qsizetype>(size));
            return 0;
        }
        // needed is written on this path alone, so it means nothing after any other result.
        needed = static_cast<uint32_t>(answer.size());
        answer.clear();
        return QUORIL_ERR_BUFFER_TOO_SMALL;
    }
    return 0;
}

// Nothing is stored until the data has parsed, is an object and has passed its schema. Account and
// special commands then leave early; what remains replaces the stored object whole and is not
// merged into it.
int CSimConfig::Set(int command, int channel, const QByteArray& data)
{
    // Unlike a read, a write that is made to fail is not counted: it returns before m_writes is
    // touched, as do invalid data and refused account requests.
    if (m_failing.contains(command))
        return m_failing.value(command);
    if (const varnel::Schema* schema = varnel::SchemaForCommand(command)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()
            || varnel::CheckObject(*schema, document.object()) != 0)
            return QUORIL_ERR_INVALID_ARGUMENT;
        if (CSimAccounts::Handles(command)) {
            // An account request changes the table or is refused by its rule; it is no
            // setting to keep (and may carry a password).
            if (const int refused = m_accounts.Apply(command, document.object()))
                return refused;
            ++m_writes[command];
            return 0;
        }
        // The flag is needed because 0 is a valid result of a special command and could not also
        // mean "not special".
        bool handled = false;
        const int special = SetSpecial(command, document.object(), handled);
        if (handled) {
            // SetSpecial returns the restart code after it has made the change, so that code
            // counts as a write along with the results from 0 up.
            if (special >= 0 || special == QUORIL_ERR_NEEDS_RESTART)
                ++m_writes[command];
            return special;
        }
        Object(command, channel) = document.object();
        if (command == VARNEL_CMD_GENERAL) {
            // A save sets the clock, which then runs on from there.
            const QJsonObject& saved = document.object();
            const QDateTime set(
                QDate(saved.value(QLatin1String("year")).toInt(), saved.value(QLatin1String("month")).toInt(),
                      saved.value(QLatin1String("day")).toInt()),
                QTime(saved.value(QLatin1String("hour")).toInt(), saved.value(QLatin1String("minute")).toInt(),
                      saved.value(QLatin1String("second")).toInt()),
                Qt::UTC);
            // A date that does not exist, such as 30 February, makes the value invalid. The clock
            // then runs on as before, while the other general settings are saved all the same.
            if (set.isValid())
                m_clockOffset = QDateTime::currentDateTimeUtc().secsTo(set);
            // The clock now lives in m_clockOffset; a time left in the object would be a stale
            // second copy.
            RemoveClock(Object(command, channel));
        }
        if (command == VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_PMS_CLEAR) {
            // The clear order zeroes the push service's counter.
            Object(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_PMS, channel).insert(QStringLiteral("maxSubscribers"), 0);
        }
        // Only the on/off flag and the port are carried over; the other network settings keep
        // their values.
        if (command == VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP) {
            // The RTSP service is a part of the network settings, not a copy of it.
            QJsonObject& network = Object(VARNEL_CMD_NET_COMMON, -1);
            network.insert(QStringLiteral("rtspOn"), document.object().value(QStringLiteral("enable")));
            network.insert(QStringLiteral("rtspPort"), document.object().value(QStringLiteral("port")));
        }
    } else {
        // A raw block is taken as it comes, at any length, since there is no schema to hold it
        // against.
        Raw(command, channel) = data;
    }
    ++m_writes[command];
    // The request has been stored and counted by now. Only its outcome is simulated, with the code
    // last set through MailTestControl.
    if (command == VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL_TEST)
        return m_mailTestResult;
    // The network settings are already saved here; the code tells the caller that a restart is
    // due, not that the write failed.
    return command == VARNEL_CMD_NET_COMMON ? QUORIL_ERR_NEEDS_RESTART : 0;
}

// Fills a binary block field by field from the schema, adjusts the parts that depend on each
// other, and converts the result to JSON. It stores nothing itself; the caller decides where the
// object goes. The command must have a schema.
QJsonObject CSimConfig::RandomObject(int command, int channel, quint32 seed) const
{
    const varnel::Schema& schema = *varnel::SchemaForCommand(command);
    // Command and channel are mixed into the seed, so a call with the same three numbers repeats
    // its object, while one seed still gives different objects for different channels.
    std::seed_seq sequence{seed, static_cast<quint32>(command), static_cast<quint32>(channel)};
    Random random(sequence);
    std::vector<unsigned char> block(schema.size, 0);
    for (const varnel::Field& field : schema.fields) {
        unsigned char* at = block.data() + field.offset;
        switch (field.type) {
        case varnel::FieldType::U8:
            *at = static_cast<unsigned char>(std::uniform_int_distribution<int64_t>(field.min, field.max)(random));
            break;
        case varnel::FieldType::I32: {
            const auto value =
                static_cast<int32_t>(std::uniform_int_distribution<int64_t>(field.min, field.max)(random));
            std::memcpy(at, &value, 4);
            break;
        }
        // Drawn as a 64-bit number because the upper half of the unsigned 32-bit range does not
        // fit a signed 32-bit value.
        case varnel::FieldType::U32: {
            const auto value =
                static_cast<uint32_t>(std::uniform_int_distribution<int64_t>(field.min, field.max)(random));
            std::memcpy(at, &value, 4);
            break;
        }
        case varnel::FieldType::Text: {
            // Letters and digits: every byte a character, none a terminator.
            static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            // At most 24 characters and at least one byte short of the field: a 16-byte field gets
            // up to 15. The block starts zeroed, so the byte after the text ends it.
            const int length = Uniform(random, 0, static_cast<int>(std::min<uint32_t>(field.size - 1, 24)));
            // sizeof counts the terminator as well: 62 characters make 63 bytes, so the last index
            // to draw is 61, the digit 9.
            for (int i = 0; i < length; ++i)
                at[i] = static_cast<unsigned char>(kLetters[Uniform(random, 0, sizeof kLetters - 2)]);
            break;
        }
        case varnel::FieldType::Ipv4:
        case varnel::FieldType::Bytes:
            for (uint32_t i = 0; i < field.size; ++i)
                at[i] = static_cast<unsigned char>(Uniform(random, 0, 255));
            break;
        }
    }
    // What every client rewrites by rule is made to agree with the rule, so that a client
    // that changes nothing sends the object back unchanged.
    const int analog = m_defaults.channels;
    // Copied out with memcpy because the block is plain bytes with no guarantee of alignment for
    // the structure.
    const auto caps = [&block](std::size_t at) {
        LINKAGE_CAPS value;
        std::memcpy(&value, block.data() + at, sizeof value);
        return value;
    };
    // Takes one linkage record out of the block, makes it consistent and puts it back. It draws
    // from the shared generator, so the order of these calls is part of what a seed produces.
    const auto linkage = [&](std::size_t at, int channels, int outputs) {
        EVENT_LINKAGE_INFO value;
        std::memcpy(&value, block.data() + at, sizeof value);
        MakeLinkageConsistent(value, channels, outputs, random);
        std::memcpy(block.data() + at, &value, sizeof value);
    };
    switch (command) {
    case VARNEL_CMD_MOTION: {
        const LINKAGE_CAPS c = caps(offsetof(MOTION_ALARM_CONFIG_INFO, caps));
        linkage(offsetof(MOTION_ALARM_CONFIG_INFO, linkage), c.channelCount1 + c.channelCount2, c.alarmOutputs);
        MOTION_ALARM_CONFIG_INFO head;
        // Only the part before the linkage is read and later written back. Copying the whole
        // structure back would overwrite the linkage just corrected with bytes that were never
        // loaded.
        std::memcpy(&head, block.data(), offsetof(MOTION_ALARM_CONFIG_INFO, linkage));
        // Each row is a bit mask with one bit per column: 22 columns give 0x3FFFFF. From 32
        // columns on, all bits are kept, because shifting a 32-bit value by 32 is undefined. Rows
        // beyond regionRows are cleared.
        const uint32_t columns = head.regionColumns >= 32 ? 0xFFFFFFFFu : (1u << head.regionColumns) - 1;
        for (int row = 0; row < 32; ++row)
            head.region[row] = row < head.regionRows ? head.region[row] & columns : 0;
        std::memcpy(block.data(), &head, offsetof(MOTION_ALARM_CONFIG_INFO, linkage));
        break;
    }
    case VARNEL_CMD_SHELTER:
    case VARNEL_CMD_VIDEO_LOSS: {
        const LINKAGE_CAPS c = caps(0);
        // The linkage starts after the capabilities and a stretch of 8 bytes for shelter or 4 for
        // video loss. These numbers must follow the layout of the two structures.
        linkage(sizeof(LINKAGE_CAPS) + (command == VARNEL_CMD_SHELTER ? 8 : 4), c.channelCount1 + c.channelCount2,
                c.alarmOutputs);
        break;
    }
    case VARNEL_CMD_ABNORMAL:
        // The counts here are the simulator's own analog channels and one output, not numbers read
        // from the block as in the cases above.
        for (const std::size_t at :
             {offsetof(ABNORMAL_ALARM_CONFIG_INFO, noDisk), offsetof(ABNORMAL_ALARM_CONFIG_INFO, storageFailure),
              offsetof(ABNORMAL_ALARM_CONFIG_INFO, lowSpace), offsetof(ABNORMAL_ALARM_CONFIG_INFO, netAbort),
              offsetof(ABNORMAL_ALARM_CONFIG_INFO, ipConflict)})
            linkage(at, analog, 1);
        break;
    case VARNEL_CMD_ALARM_IN: {
        // Reads four adjacent 32-bit counts starting at localInputs. The second and third add up
        // to the channels and the fourth is the number of outputs, so the order of the structure's
        // fields matters here.
        int32_t counts[4];
        std::memcpy(counts, block.data() + offsetof(ALARM_IN_CONFIG_INFO, localInputs), sizeof counts);
        // 65 records in all: 0 to 63 are the entries of ipcAlarm, and the last pass handles the
        // single localAlarm.
        for (int k = 0; k <= 64; ++k) {
            const std::size_t record = k < 64
                ? offsetof(ALARM_IN_CONFIG_INFO, ipcAlarm) + sizeof(ALARM_IN_LOCAL_INFO) * k
                : offsetof(ALARM_IN_CONFIG_INFO, localAlarm);
            linkage(record + offsetof(ALARM_IN_LOCAL_INFO, linkage), counts[1] + counts[2], counts[3]);
        }
        break;
    }
    case VARNEL_CMD_CAMERA: {
        // The camera page lists the shutters longest first and keeps its time window in order.
        CAMERA_PARAM_INFO camera;
        std::memcpy(&camera, block.data(), sizeof camera);
        // The count is a random value like the rest, so it is limited to 43 before it serves as
        // the end of the sort. Entries after the count stay unsorted.
        const int count = std::clamp<int>(camera.exposureTimeCount, 0, 43);
        std::sort(camera.exposureTimes, camera.exposureTimes + count, std::greater<uint32_t>());
        if (camera.exposureTimeLower > camera.exposureTimeUpper)
            std::swap(camera.exposureTimeLower, camera.exposureTimeUpper);
        std::memcpy(block.data(), &camera, sizeof camera);
        break;
    }
    case VARNEL_CMD_ALARM_OUT:
        // Only the four state bytes of each of the 64 outputs are zeroed; the rest of the entry
        // keeps its random values.
        for (int i = 0; i < 64; ++i)
            std::memset(block.data() + offsetof(ALARM_OUT_CONFIG_INFO, outputs) + sizeof(ALARM_OUT_ENTRY) * i
                            + offsetof(ALARM_OUT_ENTRY, state),
                        0, 4);
        break;
    default:
        break;
    }
    QJsonObject object = varnel::ToObject(schema, block.data());
    // Keys of a newer firmware: a client must carry them, never drop them.
    object.insert(QStringLiteral("zNewerKey"), QStringLiteral("seed-%1").arg(seed));
    object.insert(QStringLiteral("zNewerNumber"), static_cast<double>(Uniform(random, 0, 1000000)));
    return object;
}

// Carries out the writes that are more than storing an object. handled stays true even when the
// result is an error, which keeps Set from storing the request as a setting; only the default case
// clears it.
int CSimConfig::SetSpecial(int command, const QJsonObject& written, bool& handled)
{
    handled = true;
    switch (command) {
    case VARNEL_CMD_DISK:
        // The disks are kept under channel -1, the entry the disks and disk commands of
        // SpecialControl also use.
        return simstorage::Apply(Object(command, -1), written);
    case VARNEL_CMD_REMOTE_NET: {
        // An address change of a device on the recorder's network, by MAC; kind 3 names the
        // device the digital channel's chosen entry points to. -1 when no device takes it.
        const int digital = written.value(QStringLiteral("channel")).toInt();
        const QJsonObject& channels = Object(VARNEL_CMD_DIGITAL_CHANNEL, -1);
        // singleConfigNo counts from 1 while the keys count from 0: a value of 3 selects
        // remoteConfigs.2. A value of 0 or a missing key falls back to the first entry.
        const int chosen =
            std::max(0, channels.value(QStringLiteral("channels.%1.singleConfigNo").arg(digital)).toInt() - 1);
        const QString address =
            channels.value(QStringLiteral("channels.%1.remoteConfigs.%2.address").arg(digital).arg(chosen)).toString();
        return m_netDevices.Modify(written, address);
    }
    case VARNEL_CMD_RESUME_DEFAULT: {
        // An order, not a setting: the chosen categories' objects go back to their defaults.
        bool network = false;
        // A category is chosen by a value other than 0, and a missing key counts as not chosen.
        // Category 4 alone turns the result into the restart code.
        for (int category = 0; category < 10; ++category) {
            if (written.value(QStringLiteral("restore.%1").arg(category)).toInt() == 0)
                continue;
            network = network || category == 4;
            // The users' category is the account table, which lives apart from the objects.
            if (category == 7)
                m_accounts.Reset();
            // Erasing is all it takes, as Object builds the default at the next access. The
            // comparison leaves out the channel, so the entries of all channels go.
            for (const int reset : varnel::RestoreCommands(category)) {
                for (auto it = m_objects.begin(); it != m_objects.end();)
                    it = it.key().first == reset ? m_objects.erase(it) : std::next(it);
            }
        }
        return network ? QUORIL_ERR_NEEDS_RESTART : 0;
    }
    case VARNEL_CMD_IMPORT: {
        // The data is an export: an object of "COMMAND/CHANNEL" keys, each a whole object.
        // Checked whole before anything changes.
        const int length = written.value(QStringLiteral("length")).toInt();
        const QByteArray data = QByteArray::fromBase64(written.value(QStringLiteral("data")).toString().toLatin1());
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(data.left(length), &error);
        // Only the first length bytes of the decoded data were parsed. An empty object is refused
        // as well, so an import that succeeds has replaced at least one entry.
        if (length <= 0 || error.error != QJsonParseError::NoError || !document.isObject()
            || document.object().isEmpty())
            return QUORIL_ERR_INVALID_ARGUMENT;
        QList<QPair<Key, QJsonObject>> objects;
        const QJsonObject all = document.object();
        for (auto it = all.begin(); it != all.end(); ++it) {
            // "12/0" names command 12, channel 0. value() returns an empty string for a missing
            // part, so "12" fails to convert instead of reading past the list, and "12/0/1" fails
            // the test on the number of parts.
            const QStringList parts = it.key().split(QLatin1Char('/'));
            bool commandOk = false;
            bool channelOk = false;
            const int cmd = parts.value(0).toInt(&commandOk);
            const int channel = parts.value(1).toInt(&channelOk);
            const varnel::Schema* schema = varnel::SchemaForCommand(cmd);
            if (parts.size() != 2 || !commandOk || !channelOk || !schema || !it.value().isObject()
                || varnel::CheckObject(*schema, it.value().toObject()) != 0)
                return QUORIL_ERR_INVALID_ARGUMENT;
            objects.append({Key(cmd, channel), it.value().toObject()});
        }
        // Each entry replaces its stored object whole, and objects the data does not name stay as
        // they are. This bypasses Set, so only the import itself is counted as a write.
        for (const auto& entry : objects)
            m_objects[entry.first] = entry.second;
        return QUORIL_ERR_NEEDS_RESTART;
    }
    default:
        handled = false;
        return 0;
    }
}

QJsonObject CSimConfig::ExportObject()
{
    // The schedules of every channel and the maintenance settings, as long as they fit.
    QJsonObject all;
    QByteArray data = "{}";
    // Builds the enlarged export on the side and adopts it only if its text fits. An object that
    // would pass the limit is left out, yet a smaller one tried later can still go in. all and
    // data change together, so data is always the text of all.
    const auto add = [&](int command, int channel) {
        QJsonObject next = all;
        next.insert(QStringLiteral("%1/%2").arg(command).arg(channel), Object(command, channel));
        const QByteArray text = QJsonDocument(next).toJson(QJsonDocument::Compact);
        // The limit applies to the JSON text, not to its Base64 form, which is a third longer:
        // 65536 bytes become 87384 characters.
        if (text.size() > 65536)
            return;
        all = next;
        data = text;
    };
    // Added first, so that the schedules cannot use up the room before it.
    add(VARNEL_CMD_AUTO_MAINTAIN, -1);
    for (int channel = 0; channel < m_defaults.channels + m_defaults.digitalChannels; ++channel) {
        add(VARNEL_CMD_RECORD, channel);
        add(VARNEL_CMD_SNAPSHOT, channel);
    }
    QJsonObject object;
    // The length before Base64 encoding, which is what the import uses to cut the decoded data.
    object.insert(QStringLiteral("length"), static_cast<int>(data.size()));
    object.insert(QStringLiteral("name"), QString::fromUtf8(m_defaults.exportName));
    object.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    return object;
}

// Handles the verbs that do not take the usual command and channel numbers. A disks or disk line
// of another shape is left unhandled, and Control answers it with its own usage text.
QString CSimConfig::SpecialControl(const QStringList& words, const QString& text, bool& handled)
{
    handled = true;
    const QString verb = words.value(0);
    if (verb == QLatin1String("disks") && words.size() == 1)
        return QStringLiteral("ok ") + simstorage::Describe(Object(VARNEL_CMD_DISK, -1));
    if (verb == QLatin1String("disk") && words.size() == 4 && words[1] == QLatin1String("error")) {
        return simstorage::SetError(Object(VARNEL_CMD_DISK, -1), words[2].toInt(), words[3].toInt())
            ? QStringLiteral("ok")
            : QStringLiteral("error: no such partition");
    }
    if (verb == QLatin1String("online")) {
        QJsonObject online;
        if (words.size() == 4 && words[1] == QLatin1String("ok")) {
            // The version record: the name in 128 bytes, then its date as text in 16.
            QByteArray record(144, '\0');
            // Cutting the name to 127 bytes and the date to 15 leaves at least one zero byte after
            // each in the 144-byte record.
            const QByteArray name = words[2].toUtf8().left(127);
            const QByteArray date = words[3].toUtf8().left(15);
            std::memcpy(record.data(), name.constData(), static_cast<size_t>(name.size()));
            std::memcpy(record.data() + 128, date.constData(), static_cast<size_t>(date.size()));
            online.insert(QStringLiteral("onlineCheckResult"), 1);
            online.insert(QStringLiteral("onlineVersionCount"), 1);
            online.insert(QStringLiteral("onlineVersion"), QString::fromLatin1(record.toBase64()));
        } else if (words.size() == 2 && words[1] == QLatin1String("none")) {
            // The check itself succeeded and found no version; a failed check differs by a result
            // of 0.
            online.insert(QStringLiteral("onlineCheckResult"), 1);
            online.insert(QStringLiteral("onlineVersionCount"), 0);
        } else if (words.size() == 2 && words[1] == QLatin1String("fail")) {
            online.insert(QStringLiteral("onlineCheckResult"), 0);
            online.insert(QStringLiteral("onlineVersionCount"), 0);
        } else {
            return QStringLiteral("error: usage: online ok NAME DATE | online none | online fail");
        }
        // The whole overlay is replaced, so a version offered earlier does not linger after none
        // or fail. A malformed line has returned before this and leaves the last result in force.
        online.insert(QStringLiteral("onlineOffered"), 1);
        m_online = online;
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("export-name")) {
        // Taken from the raw line so that blanks inside the name survive. The next export picks it
        // up, since ExportObject is put together on each read.
        m_defaults.exportName = RestAfterWords(text, 1).toUtf8();
        return QStringLiteral("ok");
    }
    handled = false;
    return QString();
}

// SpecialControl gets the first look at a line. After that each verb is matched together with its
// number of words, and a line that fits no form falls through to the usage text at the end.
QString CSimConfig::Control(const QStringList& words, const QString& text)
{
    bool handled = false;
    const QString special = SpecialControl(words, text, handled);
    if (handled)
        return special;
    const auto usage = QStringLiteral(
        "error: usage: config reset | get CMD CH | set CMD CH JSON | random CMD CH SEED | "
        "fill CMD CH SEED | put CMD CH KEY VALUE | pad CMD CH N | word CMD CH INDEX VALUE | writes CMD | "
        "reads CMD | fail CMD CODE|off | fail-read CMD");
    if (words.isEmpty())
        return usage;
    // Up to four words after the verb are converted. Base 0 accepts prefixes, so 0x10 is 16 and
    // 010 is 8. The loop stops at the first word that is no number, which is normal for put, whose
    // third argument is a key.
    QList<int> numbers;
    for (int i = 1; i < words.size() && i <= 4; ++i) {
        bool ok = false;
        numbers.append(words[i].toInt(&ok, 0));
        if (!ok)
            break;
    }
    const QString& verb = words.front();
    if (verb == QLatin1String("reset") && words.size() == 1) {
        Reset();
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("writes") && words.size() == 2 && numbers.size() == 1)
        return QStringLiteral("ok %1").arg(m_writes.value(numbers[0]));
    if (verb == QLatin1String("clock") && words.size() == 1)
        return QStringLiteral("ok %1").arg(Clock().toSecsSinceEpoch());
    if (verb == QLatin1String("reads") && words.size() == 2 && numbers.size() == 1)
        return QStringLiteral("ok %1").arg(m_reads.value(numbers[0]));
    // Uses the same table as fail, which Set consults too, so writes of the command are refused as
    // well until "fail CMD off" or a reset.
    if (verb == QLatin1String("fail-read") && words.size() == 2 && numbers.size() == 1) {
        m_failing.insert(numbers[0], QUORIL_ERR_DEVICE_FAILED);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("fail") && words.size() == 3 && !numbers.isEmpty()) {
        if (words[2] == QLatin1String("off")) {
            m_failing.remove(numbers[0]);
            return QStringLiteral("ok");
        }
        // Only negative codes are taken, since an injected 0 would look like success to the
        // caller. A word that is no number converts to 0 and is refused by the same test.
        if (numbers.size() == 2 && numbers[1] < 0) {
            m_failing.insert(numbers[0], numbers[1]);
            return QStringLiteral("ok");
        }
        return usage;
    }
    // All verbs below need both a command and a channel.
    if (numbers.size() < 2)
        return usage;
    const int command = numbers[0];
    const int channel = numbers[1];
    // Decides which store the command belongs to: a JSON object in m_objects or a byte block in
    // m_raw.
    const bool modelled = varnel::SchemaForCommand(command) != nullptr;
    if (verb == QLatin1String("get") && words.size() == 3) {
        if (modelled) {
            // Shows the stored object, not a client's answer: injected failures and the online
            // overlay play no part and no read is counted. The clock is left out of the copy so
            // that two calls can be compared.
            QJsonObject object = Object(command, channel);
            if (command == VARNEL_CMD_GENERAL)
                RemoveClock(object);
            return QStringLiteral("ok ") + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        }
        return QStringLiteral("ok ") + QString::fromLatin1(Raw(command, channel).toHex());
    }
    if (verb == QLatin1String("set") && words.size() >= 4) {
        // Stored as given, unchecked: a test hands the client what a faulty device could send.
        const QString value = text.isEmpty() ? words.mid(3).join(QLatin1Char(' ')) : RestAfterWords(text, 3);
        // The raw line was preferred above because joining the words would put single blanks where
        // a JSON string had several.
        if (!modelled) {
            const QByteArray bytes = QByteArray::fromHex(value.toLatin1());
            if (bytes.isEmpty() && !value.isEmpty())
                return QStringLiteral("error: a raw block is given in hexadecimal");
            Raw(command, channel) = bytes;
            return QStringLiteral("ok");
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return QStringLiteral("error: no JSON object: %1").arg(error.errorString());
        Object(command, channel) = document.object();
        return QStringLiteral("ok");
    }
    // The two verbs do the same here. The object is put straight into the store, so no write is
    // counted.
    if ((verb == QLatin1String("random") || verb == QLatin1String("fill")) && words.size() == 4 && numbers.size() == 3
        && modelled) {
        Object(command, channel) = RandomObject(command, channel, static_cast<quint32>(numbers[2]));
        return QStringLiteral("ok");
    }
    // An existing key is replaced and an unknown one added, so keys outside the schema can be
    // planted too. The words from the fifth on form one value, which ParseValue turns into a
    // number, an object or plain text.
    if (verb == QLatin1String("put") && words.size() >= 5 && modelled) {
        // No check: this is how a test hands the client an object the device should never send.
        Object(command, channel).insert(words[3], ParseValue(words.mid(4).join(QLatin1Char(' '))));
        return QStringLiteral("ok");
    }
    // Lengths up to twice the configuration limit are allowed, so an object can be made larger
    // than a reader's buffer and bring out the error in Get. A second pad replaces the first; 0
    // leaves an empty string, not a missing key.
    if (verb == QLatin1String("pad") && words.size() == 4 && numbers.size() == 3 && modelled && numbers[2] >= 0
        && numbers[2] <= 2 * QUORIL_MAX_CONFIG_SIZE) {
        Object(command, channel).insert(QStringLiteral("padding"), QString(numbers[2], QLatin1Char('x')));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("word") && words.size() == 5 && numbers.size() == 4 && !modelled) {
        QByteArray& block = Raw(command, channel);
        const int index = numbers[2];
        // The whole word has to lie inside the block: with 64 bytes, index 15 is the last and 16
        // is refused. A command without a default size has no words until set gives it some bytes.
        if (index < 0 || (index + 1) * 4 > block.size())
            return QStringLiteral("error: no word %1").arg(index);
        const int32_t value = numbers[3];
        std::memcpy(block.data() + index * 4, &value, 4);
        return QStringLiteral("ok");
    }
    return usage;
}

// Chooses the result Set returns for a test mail. It stays in force until the next valid mailtest
// line or a reset.
QString CSimConfig::MailTestControl(const QStringList& words)
{
    if (words.size() == 1 && words[0] == QLatin1String("ok")) {
        m_mailTestResult = 0;
        return QStringLiteral("ok");
    }
    bool ok = false;
    // ok becomes true only for "fail" followed by a number, so every other form ends in the usage
    // text below. "fail -3" is stored, while "fail 0" is refused because 0 means success.
    const int code = words.size() == 2 && words[0] == QLatin1String("fail") ? words[1].toInt(&ok) : 0;
    if (!ok || code >= 0)
        return QStringLiteral("error: usage: mailtest ok | mailtest fail CODE (a negative code)");
    m_mailTestResult = code;
    return QStringLiteral("ok");
}
