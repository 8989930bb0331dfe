/*
 * Keeps one skin's folder path and colour tables and answers colour, icon and style sheet requests
 * from them. load() works out the folder, reads skin.xml into a table of raw texts by name, then
 * parses the texts of the known roles into a second table by role number. color() reads the role
 * table, while namedColor() and applySkinPath() go back to the raw texts. The free functions at
 * the end forward to the one shared object, so before loadSkin() they see an empty path and empty
 * tables.
 */
#include "ground/CSkin.h"

#include "CDataFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <tinyxml2.h>

#include <algorithm>

namespace {

struct RoleName {
    const char* name;
    int role;
};

// A role without a row here never enters m_roles, so color() answers it with the default colour.
const RoleName kRoleNames[] = {
    {"#StaticText", SkinStaticText},
    {"#ButtonText", SkinButtonText},
    {"#Border", SkinBorder},
    {"#DarkBorder", SkinDarkBorder},
    {"#TitleTextColor", SkinTitleTextColor},
    {"#TitleBackBegin", SkinTitleBackBegin},
    {"#TitleBackEnd", SkinTitleBackEnd},
    {"#MainTitleBackBegin", SkinMainTitleBackBegin},
    {"#MainTitleBackEnd", SkinMainTitleBackEnd},
    {"#RecordMannal", SkinRecordMannal},
    {"#RecordRegular", SkinRecordRegular},
    {"#RecordMotion", SkinRecordMotion},
    {"#RecordIOAlarm", SkinRecordIOAlarm},
    {"#LoginTitleBackBegin", SkinLoginTitleBackBegin},
    {"#LoginTitleBackEnd", SkinLoginTitleBackEnd},
    {"#LoginTitlePartBack", SkinLoginTitlePartBack},
    {"#LoginBack", SkinLoginBack},
    {"#VideoWidgetSelected", SkinVideoWidgetSelected},
    {"#VideoWidgetUnSelected", SkinVideoWidgetUnSelected},
};

// A skin.xml is a few kilobytes; these bounds keep a hostile one from costing much.
constexpr qint64 kMaxSkinFileSize = 1024 * 1024;
constexpr int kMaxNames = 1024;

const QColor kDefaultColor(Qt::darkBlue);

// Two hexadecimal digits; anything else reads 0.
int hexPair(QStringView pair)
{
    bool ok = false;
    const int value = pair.toInt(&ok, 16);
    // toInt() alone would also take a sign, so "-5" would pass as a negative component; each
    // character must be a hexadecimal digit.
    const bool digits = std::all_of(pair.begin(), pair.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    return ok && digits ? value : 0;
}

} // namespace

const QString CSkin::kDefaultTheme = QStringLiteral("default");

CSkin& CSkin::global()
{
    static CSkin skin;
    return skin;
}

QString CSkin::resolveTheme(const QString& programFolder, const QString& theme)
{
    // The name becomes part of a path, so separators, "." and ".." are refused: they would lead
    // away from the folders directly under "skin".
    const bool plain = !theme.isEmpty() && theme != u"." && theme != u".." && !theme.contains(u'/')
        && !theme.contains(u'\\') && !theme.contains(QChar(0));
    if (plain && QFileInfo(programFolder + QStringLiteral("/skin/") + theme).isDir())
        return theme;
    return kDefaultTheme;
}

void CSkin::load(const QString& programFolder, const QString& theme)
{
    // Set before anything is read, so images and the style sheet come from the new folder even
    // when its skin.xml fails and the earlier colours stay.
    m_path = programFolder + QStringLiteral("/skin/") + resolveTheme(programFolder, theme);

    QByteArray text;
    if (CDataFile::Read(m_path + QStringLiteral("/skin.xml"), kMaxSkinFileSize, text) != CDataFile::ReadOk)
        return;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.RootElement();
    const tinyxml2::XMLElement* colours = root ? root->FirstChildElement("Color") : nullptr;
    if (!colours)
        return;

    for (const tinyxml2::XMLElement* entry = colours->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("name");
        const char* value = entry->Attribute("value");
        // An empty name is skipped, since applySkinPath() files each name under its first
        // character.
        if (!name || !value || !*name)
            continue;
        const QString key = QString::fromUtf8(name);
        // At the bound only new names are dropped; a repeated name still replaces its earlier
        // value.
        if (m_names.size() >= kMaxNames && !m_names.contains(key))
            continue;
        m_names.insert(key, QString::fromUtf8(value));
    }

    // Each role is stored again even when its text is missing or unusable: the colour is then
    // invalid, and color() turns it into the default.
    for (const RoleName& roleName : kRoleNames) {
        QColor colour;
        parseSkinColor(m_names.value(QString::fromLatin1(roleName.name)), colour);
        m_roles.insert(roleName.role, colour);
    }
}

QColor CSkin::color(int role) const
{
    const QColor colour = m_roles.value(role);
    return colour.isValid() ? colour : kDefaultColor;
}

QColor CSkin::namedColor(const QString& name, const QColor& fallback) const
{
    QColor colour;
    parseSkinColor(m_names.value(name), colour);
    return colour.isValid() ? colour : fallback;
}

void CSkin::applySkinPath(QString& styleSheet) const
{
    // One pass that takes the longest name matching at each place: a name that begins a longer
    // one ("#Border" and "#BorderLight") never breaks the longer one, and a value put in is
    // never searched again.
    QHash<QChar, QStringList> byFirst;
    // Grouping by first character means a place in the style sheet is compared only with names
    // that could begin there.
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it)
        byFirst[it.key().front()].append(it.key());
    // find_if() below takes the first hit, so the longer names must come first.
    for (QStringList& names : byFirst)
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });

    QString result;
    result.reserve(styleSheet.size());
    for (qsizetype i = 0; i < styleSheet.size();) {
        const QStringView rest = QStringView(styleSheet).mid(i);
        const QStringList candidates = byFirst.value(styleSheet.at(i));
        const auto match = std::find_if(candidates.begin(), candidates.end(),
                                        [rest](const QString& name) { return rest.startsWith(name); });
        if (match == candidates.end()) {
            result.append(styleSheet.at(i++));
            continue;
        }
        result.append(m_names.value(*match));
        // Skips the whole name: with "#Border" and "#BorderLight" both known, the text
        // "#BorderLight" moves on by 12 characters, not 7.
        i += match->size();
    }
    // Done after the pass, so "@skinpath" inside a colour value is replaced too, and the folder's
    // path is never searched for colour names.
    result.replace(QStringLiteral("@skinpath"), m_path);
    styleSheet = result;
}

QString CSkin::styleSheet() const
{
    QByteArray bytes;
    if (CDataFile::Read(m_path + QStringLiteral("/style.ss"), kMaxSkinFileSize, bytes) != CDataFile::ReadOk)
        return QString();
    QString text = QString::fromLatin1(bytes);
    applySkinPath(text);
    return text;
}

void CSkin::parseSkinColor(const QString& text, QColor& colour)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;

    // A bad pair reads 0 without spoiling the rest: "#12zz34" gives 18, 0, 52. A short form such
    // as "#fff" fails the length test and leaves the colour unchanged.
    if (trimmed.startsWith(u'#') && trimmed.size() == 7) {
        const QStringView digits(trimmed);
        colour.setRgb(hexPair(digits.mid(1, 2)), hexPair(digits.mid(3, 2)), hexPair(digits.mid(5, 2)), 255);
        return;
    }

    if (trimmed.left(3).toLower() != u"rgb")
        return;
    QString rest = trimmed.mid(3);
    // Brackets are dropped wherever they stand, so "rgb(10, 20, 30)" becomes "10, 20, 30" and is
    // split at the commas. Four components, as in "rgba(1,2,3,4)", are refused by the count.
    rest.remove(u'(').remove(u')');
    const QStringList parts = rest.split(u',');
    if (parts.size() != 3)
        return;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok);
        // A component that is no number reads 0, but one out of range refuses the whole text:
        // "rgb(x,20,30)" gives 0, 20, 30, while "rgb(300,0,0)" changes nothing.
        rgb[i] = ok ? value : 0;
        if (rgb[i] < 0 || rgb[i] > 255)
            return; // not a colour; QColor would turn invalid and warn
    }
    colour.setRgb(rgb[0], rgb[1], rgb[2], 255);
}

void loadSkin(const QString& programFolder, const QString& theme)
{
    CSkin::global().load(programFolder, theme);
}

QString getSkinPath()
{
    return CSkin::global().path();
}

QIcon skinIcon(const QString& relative)
{
    // The path is joined at the call, so an icon made earlier keeps the folder of its time after
    // another load.
    return QIcon(getSkinPath() + QLatin1Char('/') + relative);
}

QColor getSkinColor(int role)
{
    return CSkin::global().color(role);
}

void parseSkinColor(const QString& text, QColor& colour)
{
    CSkin::parseSkinColor(text, colour);
}

void applySkinPath(QString& styleSheet)
{
    CSkin::global().applySkinPath(styleSheet);
}
