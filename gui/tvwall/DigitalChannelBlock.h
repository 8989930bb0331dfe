// The decoder's digital-channel configuration (configuration id 61) as the output box reads
// and writes it: a block of 1,239,336 bytes exchanged whole with the library, one record of
// 19,356 bytes per digital channel, each with 32 remote entries of 604 bytes. Only the fields
// named here are touched; every other byte travels back to the decoder as it came.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace DigitalChannelBlock {

constexpr int kSize = 1239336;
constexpr int kChannels = 64;
constexpr int kRecordsAt = 296;
constexpr int kRecordSize = 19356;
constexpr int kEntries = 32;
constexpr int kEntrySize = 604;

// Offsets within a channel record.
constexpr int kEnable = 0;
constexpr int kLinkMode = 4;      // 0 single source, else a tour over several
constexpr int kEntryInUse = 12;   // 1-based entry of single mode; 0 none
constexpr int kSyncTime = 16;     // the decoder sets the source's clock
constexpr int kEntriesAt = 20;

// Offsets within a remote entry.
constexpr int kEntryEnable = 0;
constexpr int kUserName = 1;
constexpr int kUserNameSize = 64;
constexpr int kPassword = 65;
constexpr int kPasswordSize = 64;
constexpr int kAddress = 129;
constexpr int kAddressSize = 131;
constexpr int kReservedWord = 260;
constexpr int kPort = 264;
constexpr int kRemoteChannel = 268;
constexpr int kProtocol = 276;
constexpr int kProtocolSize = 64;
constexpr int kSourceKind = 340; // 0 a camera, 1 another source
constexpr int kStream = 344;

// Where channel c's record starts.
constexpr int recordAt(int channel) { return kRecordsAt + channel * kRecordSize; }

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
