// The Device Config window in German: every text a page shows is looked up where its German text
// is filed, so none stays English while the catalogue translates it (a text translated under a
// context other than the one it is filed under stays English), and the texts operators reported
// as wrong read as meant.

#include "../deviceconfig/framework/FakeDeviceConfigLogic.h"

#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "ground/CAppPaths.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CHeldRows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The English texts the German catalogue gives another text in every context that has them.
QSet<QString> englishTheCatalogueTranslates(QString* error)
{
    QFile in(QStringLiteral(ORVANE_GUI_SOURCES "/translations/de_DE.ts"));
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the German catalogue");
        return {};
    }
    QHash<QString, bool> keptSomewhere; // source -> some context keeps it as it is
    QXmlStreamReader xml(&in);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString german = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            const bool kept = german.isEmpty() || german == source;
            keptSomewhere[source] = keptSomewhere.value(source, false) || kept;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    QSet<QString> translated;
    for (auto it = keptSomewhere.constBegin(); it != keptSomewhere.constEnd(); ++it)
        if (!it.value())
            translated.insert(it.key());
    return translated;
}

// Every text a widget and its children show: labels, buttons, list items and tabs.
QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QComboBox* combo : root->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    for (const QTabWidget* tabs : root->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    return texts;
}

class GermanTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString catalogue = CAppPaths::programFile(QStringLiteral("translations/de_DE.qm"));
        if (!QFile::exists(catalogue))
            GTEST_SKIP() << "built without translations";
        ASSERT_TRUE(m_translator.load(catalogue));
        QCoreApplication::installTranslator(&m_translator);
        m_window = std::make_unique<CDeviceConfigWidget>(&m_logic, m_devices);
        m_window->resize(1600, 900);
        m_window->show();
        // A device that offers every function, so that every tab is made.
        Pelk_DeviceInfo device;
        device.ID = 7;
        device.DeviceType = 1;
        device.AnalogChan = 4;
        m_logic.devices[7] = device;
        emit m_window->bindDeviceChannel(7, 0);
        for (const FakeDeviceConfigLogic::Read& read : m_logic.reads) {
            if (read.id != cfg::IdSystemFunction)
                continue;
            std::fill(read.buffer, read.buffer + read.size, '\1');
            emit m_logic.deviceConfigUpdated(read.device, read.channel, read.id, read.buffer, read.size, 1);
        }
        // Each function's page once in front, so that containers make their tabs.
        int count = 0;
        const cfg::PageRow* rows = cfg::pageRows(count);
        for (int i = 0; i < count; ++i)
            if (rows[i].group != 0)
                m_window->onFunctionSelected(rows[i].function);
        m_window->onReturnMainPanel();
    }
    void TearDown() override
    {
        m_window.reset();
        QCoreApplication::removeTranslator(&m_translator);
    }

    template <typename T>
    T* child(int function, const char* name) const
    {
        QWidget* page = m_window->pageOf(function);
        return page ? page->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    QTranslator m_translator;
    FakeDeviceConfigLogic m_logic;
    // The window's tree lists no device: the selection comes from the test.
    CHeldRows m_held;
    CDeviceTrees m_devices{nullptr, m_held};
    std::unique_ptr<CDeviceConfigWidget> m_window;
};

} // namespace

TEST_F(GermanTexts, NoDeviceConfigPageShowsAnEnglishTextTheCatalogueTranslates)
{
    QString error;
    const QSet<QString> translated = englishTheCatalogueTranslates(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_GT(translated.size(), 1000);
    QStringList english;
    for (const QString& text : shownTexts(m_window.get()))
        if (translated.contains(text) && !english.contains(text))
            english << text;
    EXPECT_EQ(english.join(QStringLiteral(" | ")).toStdString(), "");
}

// The texts operators met wrong: the page buttons of every page and container, a time unit read
// as an ordinal, a record trigger read as a level, a mode read as closing a window, and two
// restore categories under one name.
TEST_F(GermanTexts, TheTextsOperatorsReportedReadAsMeant)
{
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    int pagesWithButtons = 0;
    for (int i = 0; i < count; ++i) {
        if (rows[i].group == 0)
            continue;
        QWidget* page = m_window->pageOf(rows[i].function);
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QString form = button->property("formName").toString();
            if (form == QLatin1String("toolButtonApply")) {
                ++pagesWithButtons;
                EXPECT_EQ(button->text(), QStringLiteral("Übernehmen")) << page->metaObject()->className();
            } else if (form == QLatin1String("toolButtonCancel")) {
                EXPECT_EQ(button->text(), QStringLiteral("Abbrechen")) << page->metaObject()->className();
            }
        }
    }
    EXPECT_GE(pagesWithButtons, 13);

    const struct {
        int function;
        const char* name;
        const char* german;
    } cases[] = {
        {27, "labelSecond", "Sekunden"},
        {27, "labelMinter", "Minuten"},
        {27, "labelGeneral", "Normal"},
        {27, "radioButtonClosed", "Aus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = child<QWidget>(c.function, c.name);
        ASSERT_NE(widget, nullptr);
        const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                           : qobject_cast<QAbstractButton*>(widget)->text();
        EXPECT_EQ(text, QString::fromUtf8(c.german));
    }

    auto* general = m_window->findChild<QAbstractButton*>(QStringLiteral("checkBoxGeneralConfig"));
    auto* common = m_window->findChild<QAbstractButton*>(QStringLiteral("checkBoxCommConfig"));
    ASSERT_NE(general, nullptr);
    ASSERT_NE(common, nullptr);
    EXPECT_NE(general->text(), common->text());

    auto* detect = qobject_cast<CVideoDetectConfig*>(m_window->pageOf(23));
    ASSERT_NE(detect, nullptr);
    auto* sensitivity = detect->findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity"));
    ASSERT_NE(sensitivity, nullptr);
    EXPECT_EQ(sensitivity->itemText(2), QStringLiteral("Mittel"));
}
