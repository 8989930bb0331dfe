// The skin: a folder under "skin" in the program folder that supplies the images windows load by
// file name, the colour table skin.xml and the application style sheet style.ss. The program has
// one skin, loaded at start-up; the free functions below reach it. GUI thread only.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>

// Colour roles windows ask for; each has a name in skin.xml.
enum ESkinColorRole {
    SkinStaticText = 0,
    SkinButtonText = 2,
    SkinBorder = 3,
    SkinDarkBorder = 4,
    SkinTitleTextColor = 5,
    SkinTitleBackBegin = 9,
    SkinTitleBackEnd = 10,
    SkinMainTitleBackBegin = 11,
    SkinMainTitleBackEnd = 12,
    SkinRecordUnnamed = 13, // no name in skin.xml: always the default colour
    SkinRecordMannal = 14,
    SkinRecordRegular = 15,
    SkinRecordMotion = 16,
    SkinRecordIOAlarm = 17,
    SkinLoginTitleBackBegin = 18,
    SkinLoginTitleBackEnd = 19,
    SkinLoginTitlePartBack = 20,
    SkinLoginBack = 21,
    SkinVideoWidgetSelected = 22,
    SkinVideoWidgetUnSelected = 23,
};

class CSkin
{
public:
    static const QString kDefaultTheme;

    // The program's skin.
    static CSkin& global();

    // `theme` when it names a folder directly under `programFolder`/skin, else "default".
    static QString resolveTheme(const QString& programFolder, const QString& theme);

    // Sets the skin folder and reads its skin.xml into the tables. Entries are added to what an
    // earlier load read; a missing or malformed skin.xml leaves the tables as they were.
    void load(const QString& programFolder, const QString& theme);
    QString path() const { return m_path; }
    // The role's colour, or dark blue when the skin gives none.
    QColor color(int role) const;
    // A colour of skin.xml by name, for colours outside the role table; `fallback` when the
    // skin has no usable value.
    QColor namedColor(const QString& name, const QColor& fallback) const;
    // Replaces the colour names of skin.xml (the longest matching name first) and "@skinpath".
    void applySkinPath(QString& styleSheet) const;
    // style.ss of the skin folder with names and "@skinpath" replaced; empty when unreadable.
    QString styleSheet() const;

    // Sets `colour` from "#rrggbb" or "rgb(r,g,b)"; any other text leaves it unchanged.
    static void parseSkinColor(const QString& text, QColor& colour);

private:
    QString m_path;
    QMap<QString, QString> m_names;
    QHash<int, QColor> m_roles;
};

// The program's skin (CSkin::global()). main() passes the program folder and the GUI/theme
// setting to loadSkin before it builds any window.
void loadSkin(const QString& programFolder, const QString& theme);
QString getSkinPath();
// The skin's image at `relative` (such as "buttons/sys_max.png") as an icon.
QIcon skinIcon(const QString& relative);
QColor getSkinColor(int role);
void parseSkinColor(const QString& text, QColor& colour);
void applySkinPath(QString& styleSheet);
