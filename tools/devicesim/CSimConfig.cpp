#include "CSimConfig.h"

#include "Quoril.h"
#include "Varnel.h"
#include "VarnelSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>

namespace {

// Sizes of the device's own binary blocks.
int RawDefaultSize(int command)
{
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
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue(text);
    return document.array().at(0);
}

} // namespace

CSimConfig::CSimConfig(const Defaults& defaults) : m_defaults(defaults) {}

void CSimConfig::Reset()
{
    m_objects.clear();
    m_raw.clear();
    m_writes.clear();
    m_reads.clear();
    m_failingReads.clear();
}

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

QJsonObject& CSimConfig::Object(int command, int channel)
{
    const Key key(command, channel);
    auto found = m_objects.find(key);
    if (found != m_objects.end())
        return found.value();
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
        break;
    case VARNEL_CMD_ENCODE:
        object.insert(QStringLiteral("channelCount"), all);
        break;
    case VARNEL_CMD_DIGITAL_CHANNEL:
        object.insert(QStringLiteral("channelCount"), m_defaults.digitalChannels);
        break;
    case VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP: {
        const QJsonObject& network = Object(VARNEL_CMD_NET_COMMON, -1);
        object.insert(QStringLiteral("enable"), network.value(QStringLiteral("rtspOn")));
        object.insert(QStringLiteral("port"), network.value(QStringLiteral("rtspPort")));
        break;
    }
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
        std::memcpy(block.data(), words, sizeof words);
    }
    return m_raw.insert(key, block).value();
}

int CSimConfig::Get(int command, int channel, uint32_t size, QByteArray& answer, uint32_t& needed)
{
    ++m_reads[command];
    if (m_failingReads.contains(command))
        return QUORIL_ERR_DEVICE_FAILED;
    if (varnel::SchemaForCommand(command)) {
        answer = QJsonDocument(Object(command, channel)).toJson(QJsonDocument::Compact);
    } else {
        answer = Raw(command, channel);
        if (answer.isEmpty())
            answer = QByteArray(static_cast<qsizetype>(size), '\0');
    }
    if (static_cast<uint32_t>(answer.size()) > size) {
        // A cut object would be no object: the reader learns the size it needs. A binary
        // block is the device's own layout, of which a shorter buffer asks the head.
        if (!varnel::SchemaForCommand(command)) {
            answer.truncate(static_cast<qsizetype>(size));
            return 0;
        }
        needed = static_cast<uint32_t>(answer.size());
        answer.clear();
        return QUORIL_ERR_BUFFER_TOO_SMALL;
    }
    return 0;
}

int CSimConfig::Set(int command, int channel, const QByteArray& data)
{
    if (const varnel::Schema* schema = varnel::SchemaForCommand(command)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()
            || varnel::CheckObject(*schema, document.object()) != 0)
            return QUORIL_ERR_INVALID_ARGUMENT;
        Object(command, channel) = document.object();
        if (command == VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP) {
            // The RTSP service is a part of the network settings, not a copy of it.
            QJsonObject& network = Object(VARNEL_CMD_NET_COMMON, -1);
            network.insert(QStringLiteral("rtspOn"), document.object().value(QStringLiteral("enable")));
            network.insert(QStringLiteral("rtspPort"), document.object().value(QStringLiteral("port")));
        }
    } else {
        Raw(command, channel) = data;
    }
    ++m_writes[command];
    return command == VARNEL_CMD_NET_COMMON ? QUORIL_ERR_NEEDS_RESTART : 0;
}

QString CSimConfig::Control(const QStringList& words)
{
    const auto usage = QStringLiteral("error: usage: config reset | get CMD CH | put CMD CH KEY VALUE | "
                                      "pad CMD CH N | word CMD CH INDEX VALUE | writes CMD | reads CMD | fail-read CMD");
    if (words.isEmpty())
        return usage;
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
    if (verb == QLatin1String("reads") && words.size() == 2 && numbers.size() == 1)
        return QStringLiteral("ok %1").arg(m_reads.value(numbers[0]));
    if (verb == QLatin1String("fail-read") && words.size() == 2 && numbers.size() == 1) {
        m_failingReads.insert(numbers[0]);
        return QStringLiteral("ok");
    }
    if (numbers.size() < 2)
        return usage;
    const int command = numbers[0];
    const int channel = numbers[1];
    const bool modelled = varnel::SchemaForCommand(command) != nullptr;
    if (verb == QLatin1String("get") && words.size() == 3) {
        if (modelled)
            return QStringLiteral("ok ") + QString::fromUtf8(QJsonDocument(Object(command, channel)).toJson(QJsonDocument::Compact));
        return QStringLiteral("ok ") + QString::fromLatin1(Raw(command, channel).toHex());
    }
    if (verb == QLatin1String("put") && words.size() >= 5 && modelled) {
        // No check: this is how a test hands the client an object the device should never send.
        Object(command, channel).insert(words[3], ParseValue(words.mid(4).join(QLatin1Char(' '))));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("pad") && words.size() == 4 && numbers.size() == 3 && modelled && numbers[2] >= 0
        && numbers[2] <= 2 * QUORIL_MAX_CONFIG_SIZE) {
        Object(command, channel).insert(QStringLiteral("padding"), QString(numbers[2], QLatin1Char('x')));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("word") && words.size() == 5 && numbers.size() == 4 && !modelled) {
        QByteArray& block = Raw(command, channel);
        const int index = numbers[2];
        if (index < 0 || (index + 1) * 4 > block.size())
            return QStringLiteral("error: no word %1").arg(index);
        const int32_t value = numbers[3];
        std::memcpy(block.data() + index * 4, &value, 4);
        return QStringLiteral("ok");
    }
    return usage;
}
