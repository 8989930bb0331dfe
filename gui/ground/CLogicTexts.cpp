// The facade's texts and text helpers: what a result code, a refused open or upgrade, a refused
// sound and a PTZ command that failed read as, and the IPv6 address texts.
#include "ground/CLogicTexts.h"
#include "ground/FieldText.h"
#include "ground/PtzCommands.h"
#include "ground/VendorProtocol.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A hexadecimal digit's value, -1 for any other character.
int hexValue(QChar c)
{
    const char ch = c.toLower().toLatin1();
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

} // namespace

QString CLogicTexts::openFailureText(int result)
{
    switch (result) {
    case PELK_ERR_STREAM_INSECURE_AUTH:
        return tr("Refused: password would be sent in clear");
    case PELK_ERR_WRONG_PASSWORD:
        return tr("Wrong user name or password");
    case PELK_ERR_STREAM_UNREACHABLE:
        return tr("Stream server unreachable"); // the device may answer while its stream does not
    case PELK_ERR_DEVICE_OFFLINE:
        return tr("Device offline");
    case PELK_ERR_TIMEOUT:
        return tr("Device did not answer in time");
    // What the camera sends that cannot be shown, and what to set on it instead; short enough
    // for the log's line after "Open failed: ".
    case PELK_ERR_STREAM_FORMAT:
        return tr("Stream format not usable: set camera to H.264");
    case PELK_ERR_STREAM_NO_VIDEO:
        return tr("Camera stream has no video: add a video encoder");
    case PELK_ERR_STREAM_MPEG2:
        return tr("Camera sends MPEG-2: set it to H.264 or H.265");
    case PELK_ERR_STREAM_H263:
        return tr("Camera sends H.263: set it to H.264 or H.265");
    case PELK_ERR_NOT_SUPPORTED:
        return tr("No stream offered for this channel");
    default:
        return tr("No video from the device");
    }
}

QString CLogicTexts::noPowerText()
{
    return tr("No Power!");
}

QString CLogicTexts::getErrorText(int result)
{
    switch (result) {
    case PELK_OK:
        return tr("Success");
    case PELK_ERR_INVALID_PARAM:
        return tr("Invalid Param");
    case PELK_ERR_NO_SUCH_ENTRY:
        return tr("Device Not Exist");
    case PELK_ERR_DEVICE_OFFLINE:
        return tr("Offline");
    case PELK_ERR_TIMEOUT:
        return tr("Timeout");
    case PELK_ERR_SERVER_CONNECT:
        return tr("Connect Server Error!");
    case PELK_ERR_GROUP_NOT_EXIST:
        return tr("Group Not Exist");
    case PELK_ERR_WRONG_PASSWORD:
        return tr("Invalid Password");
    case PELK_ERR_NO_SUCH_USER:
        return tr("User Not Exist");
    case PELK_ERR_DEVICE_NAME_EXISTS:
        return tr("Device Name Is Exist");
    case PELK_ERR_DEVICE_ADDRESS_EXISTS:
        return tr("Device IP Is Exist");
    case PELK_ERR_GROUP_EXISTS:
        return tr("Group Is Exist");
    // The one text of every refusal, whichever window or menu asked.
    case PELK_ERR_NO_RIGHT:
        return noPowerText();
    case PELK_ERR_NOT_SUPPORTED:
        return tr("Function is not supported");
    case PELK_ERR_USER_LOCKED:
        return tr("User is Locked");
    case PELK_ERR_IN_BLACK_LIST:
        return tr("In BlackList");
    case PELK_ERR_STREAM_INSECURE_AUTH:
    case PELK_ERR_STREAM_UNREACHABLE:
    case PELK_ERR_STREAM_FORMAT:
    case PELK_ERR_STREAM_NO_VIDEO:
    case PELK_ERR_STREAM_MPEG2:
    case PELK_ERR_STREAM_H263:
        return openFailureText(result);
    case PELK_ERR_NO_AUDIO_INPUT:
        return tr("No microphone found");
    case PELK_ERR_AUDIO_FORMAT:
        return tr("Audio format not supported");
    case PELK_ERR_NO_AUDIO_OUTPUT:
        return tr("No sound output found");
    case PELK_ERR_DECODER_SOURCE:
        return tr("The decoder cannot pull this camera's stream");
    // What the library makes of a device's own refusal: the device is busy or failed, or has
    // nothing left to serve the request with.
    case -10:
        return tr("The device could not carry out the request");
    case -21:
        return tr("The device has no resources left for the request");
    case PELK_ERR_TOO_MANY_DEVICES:
        return tr("Success") + QLatin1Char(',') + tr("Take effect after reboot device");
    case PELK_ERR_DEVICE_LIST_WRITE: {
        // The file and the system's reason, so the operator knows what to mend (its rights,
        // what stands at its name).
        char why[4096 + 256] = {};
        Pelk_Client_GetDeviceListWriteError(why, static_cast<int>(sizeof why));
        return tr("The device list cannot be written: %1").arg(QString::fromUtf8(why));
    }
    default:
        return tr("Unknown Error");
    }
}

QString CLogicTexts::decoderSourceText(const Pelk_DeviceInfo& decoder, const Pelk_DeviceInfo& camera)
{
    QStringList sources;
    for (const Pelk_VendorAbilities& row : kPelkVendors)
        if (Pelk_DecoderPulls(decoder.Vendor, row.code))
            sources << VendorProtocol::name(row.code);
    QString protocol = VendorProtocol::name(camera.Vendor);
    if (protocol.isEmpty())
        protocol = tr("unknown");
    // By name alone, so that the notice stays one short line; the address where there is none.
    const auto named = [](const Pelk_DeviceInfo& device) {
        const QString name = FieldText::read(device.Name);
        return name.isEmpty() ? FieldText::read(device.Address) : name;
    };
    if (sources.isEmpty())
        return tr("Decoder %1 cannot show %2 (%3 protocol): it pulls from no device of the list.")
            .arg(named(decoder), named(camera), protocol);
    return tr("Decoder %1 cannot show %2 (%3 protocol): it pulls only from %4 devices.")
        .arg(named(decoder), named(camera), protocol, sources.join(QStringLiteral(", ")));
}

QString CLogicTexts::getUpgradeErrorText(int result)
{
    switch (result) {
    case 1:
        return tr("Success");
    case -1:
    // The transfer's own codes for a connection lost or never opened: the device sent nothing.
    case -11307:
    case -11613:
        return tr("Device is not connected");
    case -10005:
        return getErrorText(PELK_ERR_TIMEOUT);
    case -2:
        return tr("Device is not existing");
    case -10008:
        return tr("Open file error");
    case -11804:
        return tr("No enough Memory");
    case -11805:
        return tr("Invalid Format");
    case -11806:
        return tr("Update part fail");
    case -11807:
        return tr("Invalid hardware");
    case -11808:
        return tr("Invalid vendor");
    case -11809:
        return tr("Invalid compatible");
    case -11810:
        return tr("Invalid version");
    case -11811:
        return tr("Invalid wifi drive");
    case -11700:
        return tr("The device could not complete the upgrade");
    // This client upgrades one device at a time: the library refused to start a second.
    case -10:
        return tr("Another upgrade is still running");
    // The device refused the upgrade itself: busy (another upgrade still runs) or failed, or
    // without the resources for it; read as any other request the device refuses.
    case -11200:
    case -11202:
        return getErrorText(-10);
    case -11201:
        return getErrorText(-21);
    case PELK_ERR_NOT_SUPPORTED:
        return getErrorText(PELK_ERR_NOT_SUPPORTED);
    default:
        return tr("Unknown error");
    }
}

int parseIpv6Address(const char* text, unsigned char out[16])
{
    if (!text || !out)
        return 0;
    const size_t length = strnlen(text, 40);
    const bool badCharacter = std::any_of(
        text, text + length, [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)) && c != ':'; });
    if (length < 3 || length > 39 || badCharacter || (text[0] == ':' && text[1] != ':')
        || (text[length - 1] == ':' && text[length - 2] != ':')) {
        qWarning("Invalid ipv6 addr[%.*s]!", static_cast<int>(length), text);
        return 0;
    }
    const std::string address(text, length);
    const size_t gap = address.find("::");
    if (gap != std::string::npos && address.find("::", gap + 1) != std::string::npos) {
        qWarning("Invalid ipv6 addr[%.*s],:: appears once!", static_cast<int>(length), text);
        return 0;
    }

    // The groups on each side of "::" (or of the whole text without one).
    auto splitGroups = [](const std::string& part, std::vector<std::string>& groups) {
        if (part.empty())
            return true;
        size_t start = 0;
        while (true) {
            const size_t colon = part.find(':', start);
            const std::string group =
                part.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (group.empty() || group.size() > 4)
                return false;
            groups.push_back(group);
            if (colon == std::string::npos)
                return true;
            start = colon + 1;
        }
    };
    std::vector<std::string> before;
    std::vector<std::string> after;
    const bool groupsOk = gap == std::string::npos
        ? splitGroups(address, before)
        : splitGroups(address.substr(0, gap), before) && splitGroups(address.substr(gap + 2), after);
    if (!groupsOk) {
        qWarning("Invalid ipv6 addr[%.*s], every 2Bytes not more than 4 chars!", static_cast<int>(length), text);
        return 0;
    }
    // Eight groups in all: exactly eight without "::"; with it, "::" stands for at least one.
    const size_t given = before.size() + after.size();
    if (gap == std::string::npos ? given != 8 : given > 7) {
        qWarning("Invalid ipv6 addr [%.*s] format!", static_cast<int>(length), text);
        return 0;
    }
    unsigned short groups[8] = {};
    for (size_t i = 0; i < before.size(); ++i)
        groups[i] = static_cast<unsigned short>(std::stoul(before[i], nullptr, 16));
    for (size_t i = 0; i < after.size(); ++i)
        groups[8 - after.size() + i] = static_cast<unsigned short>(std::stoul(after[i], nullptr, 16));
    for (int g = 0; g < 8; ++g) {
        out[2 * g] = static_cast<unsigned char>(groups[g] >> 8);
        out[2 * g + 1] = static_cast<unsigned char>(groups[g] & 0xff);
    }
    return 1;
}

int CLogicTexts::ipv6ToHex(QString& out, const QString& address)
{
    unsigned char bytes[16];
    if (!parseIpv6Address(address.toLatin1().constData(), bytes))
        return 0;
    out = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex());
    return 1;
}

int CLogicTexts::getIpv6PrefixLength(const QString& hex1, const QString& hex2)
{
    const int common = static_cast<int>(std::min(hex1.size(), hex2.size()));
    for (int i = 0; i < common; ++i) {
        const int v1 = hexValue(hex1[i]);
        const int v2 = hexValue(hex2[i]);
        if (v1 >= 0 && v1 == v2)
            continue;
        // A character that is no digit agrees in no bit.
        const int diff = v1 < 0 || v2 < 0 ? 0xf : v1 ^ v2;
        int equalBits = 0;
        for (int bit = 3; bit >= 0 && !(diff & (1 << bit)); --bit)
            ++equalBits;
        return 4 * i + equalBits;
    }
    return 4 * common;
}

namespace {

// A format's own name, the same in every language; empty for one without a name here.
QString audioFormatName(int format)
{
    switch (static_cast<Pelk_AudioFormat>(format)) {
    case PELK_AUDIO_FORMAT_UNNAMED:
        return QString();
    case PELK_AUDIO_FORMAT_OPUS:
        return QStringLiteral("Opus");
    case PELK_AUDIO_FORMAT_G722:
        return QStringLiteral("G.722");
    case PELK_AUDIO_FORMAT_G726:
        return QStringLiteral("G.726");
    case PELK_AUDIO_FORMAT_MPEG:
        return QStringLiteral("MPEG audio");
    case PELK_AUDIO_FORMAT_PCM:
        return QStringLiteral("PCM");
    }
    return QString();
}

} // namespace

QString CLogicTexts::soundRefusalText(const QString& device, int channel, int result, int format)
{
    if (result == PELK_ERR_NO_AUDIO_OUTPUT)
        return tr("%1 channel %2: the sound cannot be played: this computer has no sound output.")
            .arg(device)
            .arg(channel + 1);
    // As a refused video names its format and what to set instead, so does a refused sound.
    const QString name = audioFormatName(format);
    if (name.isEmpty())
        return tr("%1 channel %2: the sound cannot be played, its audio format is not supported: set the camera to "
                  "G.711 or AAC.")
            .arg(device)
            .arg(channel + 1);
    return tr("%1 channel %2: the sound cannot be played. %3: set the camera to G.711 or AAC.")
        .arg(device)
        .arg(channel + 1)
        .arg(name);
}

QString CLogicTexts::ptzFailureText(const QString& device, int channel, int command, int number)
{
    const QString where = tr("%1 channel %2").arg(device).arg(channel + 1);
    switch (command) {
    case PtzCommands::ZoomFirst:
    case PtzCommands::ZoomLast:
        return tr("%1: the zoom could not be changed.").arg(where);
    case PtzCommands::FocusFirst:
    case PtzCommands::FocusLast:
        return tr("%1: the focus could not be changed.").arg(where);
    case PtzCommands::IrisFirst:
    case PtzCommands::IrisLast:
        return tr("%1: the iris could not be changed.").arg(where);
    case PtzCommands::SetPreset:
        return tr("%1: preset %2 could not be set.").arg(where).arg(number);
    case PtzCommands::ClearPreset:
        return tr("%1: preset %2 could not be deleted.").arg(where).arg(number);
    case PtzCommands::GotoPreset:
        return tr("%1: preset %2 could not be called.").arg(where).arg(number);
    case PtzCommands::AddCruisePoint:
        return tr("%1: preset %2 could not be added to the cruise.").arg(where).arg(number);
    case PtzCommands::DeleteCruisePoint:
        return tr("%1: preset %2 could not be removed from the cruise.").arg(where).arg(number);
    case PtzCommands::StartCruise:
        return tr("%1: cruise %2 could not be started.").arg(where).arg(number);
    case PtzCommands::StopCruise:
        return tr("%1: cruise %2 could not be stopped.").arg(where).arg(number);
    case PtzCommands::ClearCruise:
        return tr("%1: cruise %2 could not be cleared.").arg(where).arg(number);
    default:
        if (command >= PtzCommands::Up && command <= PtzCommands::RightDown)
            return tr("%1: the camera could not be turned.").arg(where);
        return tr("%1: the PTZ command could not be carried out.").arg(where);
    }
}

QString CLogicTexts::ptzDoneText(const QString& device, int channel, int command, int number)
{
    const QString where = tr("%1 channel %2").arg(device).arg(channel + 1);
    switch (command) {
    case PtzCommands::AddCruisePoint:
        return tr("%1: preset %2 added to the cruise.").arg(where).arg(number);
    case PtzCommands::DeleteCruisePoint:
        return tr("%1: preset %2 removed from the cruise.").arg(where).arg(number);
    case PtzCommands::ClearCruise:
        return tr("%1: cruise %2 cleared.").arg(where).arg(number);
    default:
        return QString();
    }
}

int CLogicTexts::ptzNumber(int command, int value)
{
    switch (command) {
    case PtzCommands::AddCruisePoint:
    case PtzCommands::DeleteCruisePoint:
        return (value >> 8) & 0xFF; // cruise | preset << 8 | dwell time << 16
    case PtzCommands::ClearCruise:
        return value & 0xFF;
    default:
        return command >= PtzCommands::SetPreset ? value : 0;
    }
}

QString CLogicTexts::windowNumbers(QList<int> windows)
{
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    // Three or more windows in a row are one range; a group or two fit beside the rest.
    QStringList groups;
    for (qsizetype first = 0; first < windows.size();) {
        qsizetype last = first;
        while (last + 1 < windows.size() && windows[last + 1] == windows[last] + 1)
            ++last;
        if (last - first >= 2) {
            groups << QStringLiteral("%1–%2").arg(windows[first] + 1).arg(windows[last] + 1);
        } else {
            for (qsizetype i = first; i <= last; ++i)
                groups << QString::number(windows[i] + 1);
        }
        first = last + 1;
    }
    constexpr int kGroupsOnALine = 6;
    return groups.size() > kGroupsOnALine ? QString() : groups.join(QStringLiteral(", "));
}
