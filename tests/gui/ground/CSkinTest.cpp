/*
 * Checks how skin colours and style sheets are read from a theme folder, using small skins written
 * to a temporary program folder. The fixture writes a theme's files first and loads them
 * afterwards; the expectations then look at role colours, the skin path and the text substituted
 * into a sheet. Colour parsing and theme name resolution are also called directly, without loading
 * a skin. The last two tests leave the fixture: one loads the skin lying beside the test program,
 * the other goes through the free functions, whose skin outlives a single test.
 */
#include "ground/CSkin.h"
#include "CSkinGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Skin : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(program.isValid()); }

    // Writes skin/<theme>/<file> under the program folder.
    void writeSkinFile(const QString& theme, const QString& file, const QByteArray& text)
    {
        // The ASSERT macros return from the function without a value, so this helper has to stay
        // void.
        ASSERT_TRUE(QDir(program.path()).mkpath("skin/" + theme));
        QFile out(program.filePath("skin/" + theme + "/" + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the text is on disk before a following
        // load. WriteOnly truncates, so writing the same name again replaces the earlier content.
        out.write(text);
    }

    QTemporaryDir program;
    CSkin skin;
};

// What a role yields when the skin gives it no usable value. Test skins use other colours, so this
// value shows that an entry was not taken.
const QColor kDarkBlue(0, 0, 128);

} // namespace

TEST(SkinColorText, HexAndRgbFormsAreColoursAndNothingElseIs)
{
    // Rejected text must leave the caller's colour alone. No accepted case yields 1, 2, 3, so a
    // colour still equal to this one was not written.
    const QColor unchanged(1, 2, 3);
    // A malformed component counts as 0, while a wrong shape or an out-of-range number rejects the
    // whole text. "#GG0010" gives 0, 0, 16 and "rgb(1,2,)" has three fields with the last one 0,
    // but "rgb(1,2)" has too few, "rgb(1,,2,3)" too many, and 300 is too large.
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"#FF8000", QColor(255, 128, 0)},
        {"  #ff8000\t", QColor(255, 128, 0)},
        {"rgb(255,128,0)", QColor(255, 128, 0)},
        {" RGB( 255, 128, 0 ) ", QColor(255, 128, 0)},
        {"rgb(1,2,)", QColor(1, 2, 0)},
        {"rgb(x,2,3)", QColor(0, 2, 3)},
        {"#GG0010", QColor(0, 0, 16)},
        {"#-10010", QColor(0, 0, 16)},
        {"#F80", unchanged},
        {"FF8000", unchanged},
        {"#FF80001", unchanged},
        {"rgb(1,2)", unchanged},
        {"rgb(1,,2,3)", unchanged},
        {"rgba(1,2,3,4)", unchanged},
        {"rgb(300,0,0)", unchanged},
        {"rgb(-1,0,0)", unchanged},
        {"red", unchanged},
        {"", unchanged},
        {"   ", unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QColor colour = unchanged;
        parseSkinColor(QString::fromUtf8(c.text), colour);
        EXPECT_EQ(colour, c.expected);
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST_F(Skin, ThemeMustBeAPlainExistingFolderName)
{
    ASSERT_TRUE(QDir(program.path()).mkpath("skin/blue"));
    // This folder and "outside" exist, so "blue/inner" and "../outside" are refused for the form
    // of the name and not because nothing is there.
    ASSERT_TRUE(QDir(program.path()).mkpath("skin/blue/inner"));
    ASSERT_TRUE(QDir(program.path()).mkpath("outside"));
    // The temporary QFile closes at the end of the statement and leaves an empty file, so "file"
    // names something that exists but is no folder.
    QFile(program.filePath("skin/file")).open(QIODevice::WriteOnly);
    const struct {
        const char* theme;
        const char* resolved;
    } cases[] = {
        {"blue", "blue"},    {"missing", "default"},    {"", "default"},           {".", "default"},
        {"..", "default"},   {"../outside", "default"}, {"blue/inner", "default"}, {"blue\\inner", "default"},
        {"file", "default"}, {"/tmp", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(CSkin::resolveTheme(program.path(), c.theme), c.resolved);
    }
    skin.load(program.path(), "../outside");
    // skin/default was never created here; the path falls back to it all the same.
    EXPECT_EQ(skin.path(), program.path() + "/skin/default");
}

TEST_F(Skin, RolesComeFromTheColorElementOnly)
{
    // The repeated name shows that the last entry wins: blue, not green. The button text has a
    // valid colour but stands after the closing Color tag, so it must be ignored.
    writeSkinFile("default", "skin.xml",
                  "<skin><Color>"
                  "<c name=\"#Border\" value=\"#FF0000\"/>"
                  "<c name=\"#MainTitleBackBegin\" value=\"rgb(0,255,0)\"/>"
                  "<c name=\"#MainTitleBackBegin\" value=\"rgb(0,0,255)\"/>"
                  "<c name=\"#LoginBack\" value=\"not a colour\"/>"
                  "<c name=\"#DarkBorder\"/>"
                  "</Color>"
                  "<c name=\"#ButtonText\" value=\"#00FF00\"/></skin>");
    skin.load(program.path(), "default");
    EXPECT_EQ(skin.color(SkinBorder), QColor(255, 0, 0));
    EXPECT_EQ(skin.color(SkinMainTitleBackBegin), QColor(0, 0, 255));
    EXPECT_EQ(skin.color(SkinButtonText), kDarkBlue);
    EXPECT_EQ(skin.color(SkinLoginBack), kDarkBlue);
    EXPECT_EQ(skin.color(SkinDarkBorder), kDarkBlue);
    EXPECT_EQ(skin.color(SkinRecordUnnamed), kDarkBlue);
    EXPECT_EQ(skin.color(7), kDarkBlue);
    EXPECT_EQ(skin.color(-1), kDarkBlue);
}

TEST_F(Skin, BrokenColourTablesLeaveTheDefaults)
{
    // The second text holds a complete border entry before the XML breaks off, so entries read
    // ahead of a parse error must not be kept.
    const QByteArray files[] = {
        "",
        "<skin><Color><c name=\"#Border\" value=\"#FF0000\"/>",
        "<skin><c name=\"#Border\" value=\"#FF0000\"/></skin>",
        "not xml at all \xff\xfe",
        "<skin><Color><c name=\"\" value=\"#FF0000\"/></Color></skin>",
    };
    for (const QByteArray& text : files) {
        SCOPED_TRACE(text.toStdString());
        // A new skin for each text, because loading adds to the tables and an earlier round could
        // otherwise show through.
        CSkin fresh;
        writeSkinFile("default", "skin.xml", text);
        fresh.load(program.path(), "default");
        EXPECT_EQ(fresh.color(SkinBorder), kDarkBlue);
        EXPECT_EQ(fresh.path(), program.path() + "/skin/default");
        // With no colour table the name #Border stays as written, while the path is still filled
        // in. The last text's empty colour name must not change the sheet either.
        QString sheet = "border: 1px solid #Border; image: url(@skinpath/a.png);";
        fresh.applySkinPath(sheet);
        EXPECT_EQ(sheet, "border: 1px solid #Border; image: url(" + fresh.path() + "/a.png);");
    }
    CSkin missing;
    // The unknown theme resolves to default, which still holds the last text the loop wrote.
    missing.load(program.path(), "nothing-here");
    EXPECT_EQ(missing.color(SkinBorder), kDarkBlue);
}

TEST_F(Skin, StyleSheetGetsColourNamesLongestFirstAndTheSkinPath)
{
    // #Border is the beginning of #BorderLight; replaced first, it would leave "#111111Light".
    // #Panel becomes the text #Border and is not expanded again. #Accent shows that the value goes
    // in as raw text, even a form the colour parser rejects.
    writeSkinFile("default", "skin.xml",
                  "<skin><Color>"
                  "<c name=\"#Border\" value=\"#111111\"/>"
                  "<c name=\"#BorderLight\" value=\"#222222\"/>"
                  "<c name=\"#Panel\" value=\"#Border\"/>"
                  "<c name=\"#Accent\" value=\"rgba(1,2,3,4)\"/>"
                  "</Color></skin>");
    writeSkinFile("default", "style.ss",
                  "a{color:#Border;} b{color:#BorderLight;} c{color:#Panel;} d{color:#Accent;}"
                  " e{image:url(@skinpath/x.png);} f{image:url(@skinpath/y.png);}");
    skin.load(program.path(), "default");
    const QString path = program.path() + "/skin/default";
    EXPECT_EQ(skin.styleSheet(),
              "a{color:#111111;} b{color:#222222;} c{color:#Border;} d{color:rgba(1,2,3,4);}"
              " e{image:url("
                  + path + "/x.png);} f{image:url(" + path + "/y.png);}");
}

TEST_F(Skin, SecondLoadAddsToTheTables)
{
    writeSkinFile("default", "skin.xml",
                  "<skin><Color><c name=\"#Border\" value=\"#FF0000\"/><c name=\"#Only\" value=\"x\"/></Color></skin>");
    writeSkinFile("blue", "skin.xml", "<skin><Color><c name=\"#Border\" value=\"#0000FF\"/></Color></skin>");
    skin.load(program.path(), "default");
    skin.load(program.path(), "blue");
    EXPECT_EQ(skin.color(SkinBorder), QColor(0, 0, 255));
    // The first theme's #Only survives the second load, which replaced just the border. Its value
    // "x" is no colour, yet it is substituted as text.
    QString sheet = "#Only";
    skin.applySkinPath(sheet);
    EXPECT_EQ(sheet, "x");
}

// The skin the program ships with lies beside the program (the tests run from the program
// folder) and names a usable colour for every role it has a name for.
TEST(ShippedSkin, DefaultSkinGivesEveryNamedRoleAndAFullStyleSheet)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::exists(programFolder + "/skin/default/skin.xml")) << "the orvane_skins target copies it";
    CSkin skin;
    skin.load(programFolder, "default");
    // Dark blue means "no value" here, so a shipped skin that really gave one of these roles that
    // colour would fail too.
    for (int role : {0, 2, 3, 4, 5, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_NE(skin.color(role), kDarkBlue) << role;
    const QString sheet = skin.styleSheet();
    EXPECT_FALSE(sheet.isEmpty());
    // A colour name left in the sheet holds a letter that no hexadecimal value has. Object-name
    // selectors ("QToolButton#CommonToolButton") follow a class name and are no colour.
    const QRegularExpression leftName(QStringLiteral("(?<![0-9A-Za-z_])#[0-9A-Za-z]*[G-Zg-z]"));
    EXPECT_FALSE(leftName.match(sheet).hasMatch()) << leftName.match(sheet).captured().toStdString();
}

TEST(GlobalSkin, FreeFunctionsReachTheProgramSkin)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    const CSkinGuard restoreSkin;
    loadSkin(program.path(), "default");
    EXPECT_EQ(getSkinPath(), program.path() + "/skin/default");
    EXPECT_EQ(getSkinColor(SkinBorder), kDarkBlue);
    QString sheet = "@skinpath";
    applySkinPath(sheet);
    EXPECT_EQ(sheet, getSkinPath());
}
