// The decoder's digital-channel configuration (configuration id 61) as the output box reads
// and writes it: the configuration library's DIGIT_CHANNEL_CONFIG_INFO, exchanged whole with the
// library, one DIGIT_CHANNEL_INFO per digital channel, each with 32 DIGIT_REMOTE_CONFIG_INFO
// sources. Every place below is an offsetof of those structures, so the box reads the fields
// where the decoder does. Only the fields named here are touched; every other byte travels
// back to the decoder as it came.
#pragma once

#include "PelkConfigBlocks.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace DigitalChannelBlock {

using Block = ::DIGIT_CHANNEL_CONFIG_INFO;
using Record = ::DIGIT_CHANNEL_INFO;
using Entry = ::DIGIT_REMOTE_CONFIG_INFO;

#define DCB_AT(type, field) static_cast<int>(offsetof(type, field))
#define DCB_SIZE(what) static_cast<int>(sizeof(what))

constexpr int kSize = DCB_SIZE(Block);
constexpr int kChannels = DCB_SIZE(Block::channels) / DCB_SIZE(Record);
constexpr int kRecordsAt = DCB_AT(Block, channels);
constexpr int kRecordSize = DCB_SIZE(Record);
constexpr int kEntries = DCB_SIZE(Record::remoteConfigs) / DCB_SIZE(Entry);
constexpr int kEntrySize = DCB_SIZE(Entry);

// Within a channel record.
constexpr int kEnable = DCB_AT(Record, enable);
constexpr int kConnectMode = DCB_AT(Record, connectMode);       // 0 single source, else a tour over several
constexpr int kSingleConfigNo = DCB_AT(Record, singleConfigNo); // 1-based entry of single mode; 0 none
constexpr int kEntriesAt = DCB_AT(Record, remoteConfigs);

// Within a remote entry.
constexpr int kEntryEnable = DCB_AT(Entry, enable);
constexpr int kUserName = DCB_AT(Entry, userName);
constexpr int kUserNameSize = DCB_SIZE(Entry::userName);
constexpr int kPassword = DCB_AT(Entry, password);
constexpr int kPasswordSize = DCB_SIZE(Entry::password);
constexpr int kAddress = DCB_AT(Entry, address);
constexpr int kAddressSize = DCB_SIZE(Entry::address);
constexpr int kProtocol = DCB_AT(Entry, protocol); // 0 the maker's own
constexpr int kPort = DCB_AT(Entry, port);
constexpr int kRemoteChannel = DCB_AT(Entry, remoteChannel);
constexpr int kConfigName = DCB_AT(Entry, configName);
constexpr int kConfigNameSize = DCB_SIZE(Entry::configName);
constexpr int kDeviceType = DCB_AT(Entry, deviceType); // 0 "IPC", 1 "DVR"
constexpr int kStreamType = DCB_AT(Entry, streamType); // 0 main stream, 1 extra stream

#undef DCB_AT
#undef DCB_SIZE

// Where channel c's record starts.
constexpr int recordAt(int channel)
{
    return kRecordsAt + channel * kRecordSize;
}

// What the output window of digital channel `channel` shows for this block.
// `nameOf` may give a camera's own name for the address, port and 0-based channel of the entry
// in use; without it, or when it gives none, the entry reads "address:channel".
QString label(const QByteArray& block, int channel,
              const std::function<QString(const QString& address, int port, int channel)>& nameOf = {});

struct Source {
    QByteArray userName;
    QByteArray password;
    QByteArray address;
    int port = 0;
    int channel = 0;
    int deviceType = 0;
};

// Makes `source` the only remote entry of the channel, in single use; the link mode, the time
// synchronisation and every byte outside the record's enable, entry in use and entries stay.
// False (nothing changed) for a channel out of range or a block of another size.
bool assign(QByteArray& block, int channel, const Source& source);

// A bounded read and write of the block's integers and texts.
int readInt(const QByteArray& block, int offset);
void writeInt(QByteArray& block, int offset, int value);
// At most size - 1 bytes, cut at a UTF-8 character boundary, always terminated.
void writeText(QByteArray& block, int offset, int size, const QByteArray& text);
QByteArray readText(const QByteArray& block, int offset, int size);

} // namespace DigitalChannelBlock
