/*
 * Reads and edits the decoder's channel configuration directly in its raw bytes. label follows one
 * channel from its enable byte through the link mode to the entry in use and turns that into
 * display text; assign goes the other way and writes one source into the first entry. The integer
 * and text helpers check their range with holds, so a field outside the block reads as 0 or empty
 * and is not written.
 */
#include "tvwall/DigitalChannelBlock.h"

#include <QCoreApplication>

#include <cstring>

namespace DigitalChannelBlock {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DigitalChannelBlock", text);
}

bool holds(const QByteArray& block, int offset, int size)
{
    // Subtracting from the block size avoids the overflow that offset + size could have: in a
    // 100-byte block a 4-byte field fits at 96 but not at 97.
    return offset >= 0 && size >= 0 && offset <= block.size() - size;
}

} // namespace

int readInt(const QByteArray& block, int offset)
{
    int32_t value = 0;
    if (holds(block, offset, 4))
        std::memcpy(&value, block.constData() + offset, 4);
    return value;
}

void writeInt(QByteArray& block, int offset, int value)
{
    const int32_t v = value;
    if (holds(block, offset, 4))
        std::memcpy(block.data() + offset, &v, 4);
}

QByteArray readText(const QByteArray& block, int offset, int size)
{
    if (!holds(block, offset, size))
        return {};
    const char* field = block.constData() + offset;
    // A field filled to its last byte has no zero, and then its whole size is taken.
    const void* zero = std::memchr(field, 0, static_cast<size_t>(size));
    return QByteArray(field, zero ? static_cast<int>(static_cast<const char*>(zero) - field) : size);
}

void writeText(QByteArray& block, int offset, int size, const QByteArray& text)
{
    if (size <= 0 || !holds(block, offset, size))
        return;
    // With size 4, "abé" is 4 bytes in UTF-8: length starts at 3, byte 3 is a continuation byte,
    // so it drops to 2 and "ab" is written.
    qsizetype length = std::min<qsizetype>(text.size(), size - 1);
    // Step back over continuation bytes so no character is cut in half.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    char* field = block.data() + offset;
    // Wipes what a longer earlier text left behind and supplies the terminator.
    std::memset(field, 0, static_cast<size_t>(size));
    std::memcpy(field, text.constData(), static_cast<size_t>(length));
}

QString label(const QByteArray& block, int channel,
              const std::function<QString(const QString& address, int port, int channel)>& nameOf)
{
    if (channel < 0 || channel >= kChannels || block.size() != kSize)
        return tr("Not Configured");
    const int record = recordAt(channel);
    if (block.at(record + kEnable) == 0)
        return tr("UnEnable");
    const int inUse = readInt(block, record + kSingleConfigNo);
    if (readInt(block, record + kConnectMode) != 0)
        return inUse != 0 ? tr("Tour Configured") : tr("UnEnable");
    // The entry in use names one of the 32 entries, or none.
    if (inUse < 1 || inUse > kEntries)
        return tr("Not Configured");
    // Entry numbers start at 1, so number 3 sits two entry sizes past kEntriesAt.
    const int entry = record + kEntriesAt + (inUse - 1) * kEntrySize;
    const QByteArray address = readText(block, entry + kAddress, kAddressSize);
    if (address.isEmpty())
        return tr("Not Configured");
    const int remoteChannel = readInt(block, entry + kRemoteChannel);
    if (nameOf) {
        const QString name = nameOf(QString::fromUtf8(address), readInt(block, entry + kPort), remoteChannel);
        if (!name.isEmpty())
            return name;
    }
    // Channels are held from 0 and shown from 1; the 64-bit sum keeps INT_MAX from overflowing.
    return QString::fromUtf8(address) + QLatin1Char(':') + QString::number(qint64(remoteChannel) + 1);
}

bool assign(QByteArray& block, int channel, const Source& source)
{
    if (channel < 0 || channel >= kChannels || block.size() != kSize)
        return false;
    const int record = recordAt(channel);
    // Fields not written below go out as zero, not as remains of the previous entry.
    QByteArray entry(kEntrySize, '\0');
    entry[kEntryEnable] = 1;
    writeText(entry, kUserName, kUserNameSize, source.userName);
    writeText(entry, kPassword, kPasswordSize, source.password);
    writeText(entry, kAddress, kAddressSize, source.address);
    writeInt(entry, kProtocol, 0);
    writeInt(entry, kPort, source.port);
    writeInt(entry, kRemoteChannel, source.channel);
    // The name the decoder lists the entry by: the wall's entries have always been "Auto".
    writeText(entry, kConfigName, kConfigNameSize, "Auto");
    writeInt(entry, kDeviceType, source.deviceType == 2 ? 0 : 1);
    writeInt(entry, kStreamType, 1);

    // The channel's time synchronisation is the operator's choice on the decoder's channel page;
    // naming a source does not turn it on (the decoder would set the camera's clock).
    writeInt(block, record + kSingleConfigNo, 1);
    block[record + kEnable] = 1;
    char* entries = block.data() + record + kEntriesAt;
    // Clears the whole entry list, so earlier sources are gone and the new one sits at number 1,
    // the value kSingleConfigNo was given.
    std::memset(entries, 0, static_cast<size_t>(kEntries) * kEntrySize);
    std::memcpy(entries, entry.constData(), kEntrySize);
    return true;
}

} // namespace DigitalChannelBlock
