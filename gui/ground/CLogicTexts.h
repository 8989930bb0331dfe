// What the facade says about a result, and the text helpers, codes and limits the areas share
// with it. All static, none starting the library: a window that shows a refusal, names an
// operation, checks an IPv6 field or sizes a group list includes this, not the facade (CGlobalLogic forwards to it for its own
// callers).
#pragma once

#include "PelkClient.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Operation codes: the SubLogType of an operation-log record (LogType 0); the facade writes
// them and the log window names them.
enum Pelk_OperationLogType : int {
    PELK_OP_LOGIN = 1,
    PELK_OP_LOGOUT = 2,
    PELK_OP_START_PREVIEW = 3,
    PELK_OP_STOP_PREVIEW = 4,
    PELK_OP_START_RECORD = 5,
    PELK_OP_STOP_RECORD = 6,
    PELK_OP_START_PLAYBACK = 7,
    PELK_OP_STOP_PLAYBACK = 8,
    PELK_OP_DOWNLOAD_RECORD = 9,
    PELK_OP_OPEN_SOUND = 10,
    PELK_OP_CLOSE_SOUND = 11,
    PELK_OP_START_TALK = 12,
    PELK_OP_STOP_TALK = 13,
    PELK_OP_PTZ_CONTROL = 14,
    PELK_OP_CHANGE_COLOR = 15,
    PELK_OP_SAVE_VIEW = 16,
    PELK_OP_REMOVE_VIEW = 17,
    PELK_OP_CALL_VIEW = 18,
    PELK_OP_SAVE_TOUR_NODE = 19,
    PELK_OP_REMOVE_TOUR_NODE = 20,
    PELK_OP_CALL_TOUR = 21,
    PELK_OP_ALARMS_NOT_PASSED_ON = 22, // a device's alarms lost in a burst, told by the library
};

// IPv6 text (the forms without an embedded IPv4 part) to 16 bytes in network order: 1, or 0
// for an invalid text (more than eight groups included); `out` is written only on success.
int parseIpv6Address(const char* text, unsigned char out[16]);

class CLogicTexts
{
    // The texts were the facade's own, and the catalogues keep them under its name.
    Q_DECLARE_TR_FUNCTIONS(CGlobalLogic)
public:
    // The fixed size of the device-group list read from the library (the facade's list wrapper
    // and the group dialogs read the same).
    static constexpr int kGroupsMax = 128;

    static QString getErrorText(int result);
    // What an operator reads when he lacks the right for what he asked (a window, a panel, an
    // action on a device or the setup).
    static QString noPowerText();
    // Why a live open failed, short enough for a tile and the log: the result of
    // `videoOpenFailed`.
    static QString openFailureText(int result);
    static QString getUpgradeErrorText(int result);
    // The numbers of `windows` (0-based) as the operator reads them on one line: runs of three
    // or more folded into ranges ("17–64"); empty when the list would still run off the line.
    static QString windowNumbers(QList<int> windows);
    // Why a camera was not given to a decoder (PELK_ERR_DECODER_SOURCE): the decoder, the
    // camera and its protocol, and the protocols the decoder pulls streams from.
    static QString decoderSourceText(const Pelk_DeviceInfo& decoder, const Pelk_DeviceInfo& camera);
    // What the operator reads when the sound of a device's channel was refused (`result`):
    // because its audio format (a Pelk_AudioFormat) cannot be played, the format and what to
    // set instead; because the computer has no sound output, that.
    static QString soundRefusalText(const QString& device, int channel, int result, int format);
    // What the operator reads when a PTZ command for a device's channel failed, naming the
    // preset or cruise it was about.
    static QString ptzFailureText(const QString& device, int channel, int command, int number);
    // The confirmation of a cruise edit the device took; empty for the other commands, whose
    // effect the operator sees on the picture.
    static QString ptzDoneText(const QString& device, int channel, int command, int number);
    // The preset or cruise number in the last value of Pelk_Client_SendPTZCommand.
    static int ptzNumber(int command, int value);
    // 32 lower-case hexadecimal digits of the address: 1, or 0 (out untouched) for a bad text.
    static int ipv6ToHex(QString& out, const QString& address);
    // Leading equal bits of two such 32-digit texts.
    static int getIpv6PrefixLength(const QString& hex1, const QString& hex2);
};
