/*
 * Keeps one fixed array of right keys and hands it out in two forms, raw through keys() and
 * translated through texts(). Both functions walk the same array from start to end, so an index
 * means the same right in either list. displayText() relies on that pairing: it finds a device's
 * key in the first list and takes the text at the same index from the second. It works on the
 * lists its caller passes in, so the caller has to pass two that belong together.
 */
#include "AccountRights.h"

#include <QCoreApplication>

namespace {

// The order is the device family's, including Replay_16 after Replay_20.
const char* const kKeys[] = {
    // clang-format off
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Account"), QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmIO"), QT_TRANSLATE_NOOP("CUserManagerConfig", "AutoMaintain"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Backup"), QT_TRANSLATE_NOOP("CUserManagerConfig", "ChannelTitle"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "CommConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "CtrlPanel"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "DefaultConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "DelLog"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "EncodeConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "GeneralConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "ModifyLanguage"), QT_TRANSLATE_NOOP("CUserManagerConfig", "ModifyVideoMode"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_02"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_03"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_04"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_05"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_06"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_07"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_08"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_09"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_10"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_11"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_12"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_13"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_14"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_15"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_16"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_17"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_18"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_19"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_20"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_21"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_22"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_23"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_24"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_25"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_26"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_27"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_28"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_29"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_30"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_31"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_32"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "NetConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "OutputConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "PTZControl"), QT_TRANSLATE_NOOP("CUserManagerConfig", "PtzConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "QueryLog"), QT_TRANSLATE_NOOP("CUserManagerConfig", "TourConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Record"), QT_TRANSLATE_NOOP("CUserManagerConfig", "RecordConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_02"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_03"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_04"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_05"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_06"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_07"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_08"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_09"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_10"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_11"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_12"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_13"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_14"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_15"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_17"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_18"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_19"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_20"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_16"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_21"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_22"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_23"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_24"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_25"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_26"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_27"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_28"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_29"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_30"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_31"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_32"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "ShutDown"), QT_TRANSLATE_NOOP("CUserManagerConfig", "StorageManager"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "SysInfo"), QT_TRANSLATE_NOOP("CUserManagerConfig", "SysUpgrade"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Talk_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "VideoConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "IPCCamera"), QT_TRANSLATE_NOOP("CUserManagerConfig", "DigitalManager"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "ColorConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "TVadjustConfig"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmOutConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor"),
    QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay"), QT_TRANSLATE_NOOP("CUserManagerConfig", "ImExport"),
    // clang-format on
};
// QT_TRANSLATE_NOOP leaves just the string literal behind, so a comma lost between two entries
// would join them into one string without an error. The count would then be 99 and stop the build
// here. Adding a right means raising this number too.
static_assert(sizeof kKeys / sizeof kKeys[0] == 100, "the program knows 100 right keys");

} // namespace

namespace accountrights {

// The list behind the reference lives until the program ends, so a caller may hold on to it. These
// are the untranslated names, fit for comparing with what a device sends.
const QStringList& keys()
{
    // Built on the first call only; the language guarantees a single initialisation even when
    // several threads arrive together.
    static const QStringList list = [] {
        QStringList all;
        // The keys are plain ASCII, so reading them as Latin-1 changes nothing.
        for (const char* key : kKeys)
            all.append(QString::fromLatin1(key));
        return all;
    }();
    return list;
}

// Builds a new list on each call, unlike keys(), so the texts follow the translation installed at
// that moment. A list kept in a static would stay in the language of the first call.
QStringList texts()
{
    QStringList all;
    // The context has to be the one named in the array's macros, as Qt looks a text up by context
    // and source together. When no translation is found, translate() returns the source, so the
    // key itself becomes the text.
    for (const char* key : kKeys)
        all.append(QCoreApplication::translate("CUserManagerConfig", key));
    return all;
}

// Searches by name because the position cannot be worked out from a key's number: Replay_17 stands
// at index 69, Replay_16 at 73 and Replay_21 at 74.
QString displayText(const QString& key, const QStringList& keys, const QStringList& texts)
{
    // The comparison is exact and case-sensitive, and gives -1 for a key the list lacks.
    const qsizetype at = keys.indexOf(key);
    // The second test covers a text list shorter than the key list: the key is then shown, and no
    // index past the end is used.
    return at >= 0 && at < texts.size() ? texts.at(at) : key;
}

} // namespace accountrights
