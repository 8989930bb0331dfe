#include "ground/CAlarmSound.h"

#include "ground/AlarmKinds.h"
#include "ground/CGlobalData.h"
#include "ground/CLanguages.h"
#include "ground/IAlarmSoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

namespace {

// One effect per file, kept loaded: an alarm storm replays the same few effects instead of
// making a new one per alarm, and the sound of one type does not cut off another's.
class CSoundEffectPlayer : public QObject, public IAlarmSoundPlayer
{
public:
    explicit CSoundEffectPlayer(QObject* parent) : QObject(parent) {}

    void play(const QString& filePath) override
    {
        if (!QFileInfo(filePath).isFile())
            return;
        QSoundEffect*& effect = m_effects[filePath];
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(filePath));
        }
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> m_effects;
};

IAlarmSoundPlayer* g_player = nullptr;
// Made on first use as a child of the application, so its effects go before the application.
QPointer<CSoundEffectPlayer> g_effectPlayer;

IAlarmSoundPlayer* player()
{
    if (g_player)
        return g_player;
    if (!g_effectPlayer && QCoreApplication::instance())
        g_effectPlayer = new CSoundEffectPlayer(QCoreApplication::instance());
    return g_effectPlayer.data();
}

} // namespace

QString CAlarmSound::fileForAlarmType(int alarmType)
{
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(alarmType);
    const char* file = kind ? AlarmKinds::row(*kind).soundFile : nullptr;
    return file ? QString::fromLatin1(file) : QString();
}

QString CAlarmSound::folderForLanguage(const QString& programFolder, const QString& language)
{
    const QString sounds = programFolder + QStringLiteral("/sound/");
    const QStringList folders = QDir(sounds).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString found = CLanguages::match(language, folders);
    return sounds + (found.isEmpty() ? CLanguages::english() : found) + QLatin1Char('/');
}

bool CAlarmSound::play(int alarmType)
{
    const QString file = fileForAlarmType(alarmType);
    if (file.isEmpty())
        return false;
    playFile(CGlobalData::instance()->getSoundPath() + file);
    return true;
}

void CAlarmSound::playFile(const QString& filePath)
{
    if (IAlarmSoundPlayer* target = player())
        target->play(filePath);
}

IAlarmSoundPlayer* CAlarmSound::setPlayer(IAlarmSoundPlayer* player)
{
    return std::exchange(g_player, player);
}
