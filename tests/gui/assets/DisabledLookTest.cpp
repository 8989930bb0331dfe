// A control the operator cannot use now must not look like one he can: under each shipped skin's
// style sheet a disabled label, tick box, radio button, text field, list box and time field are
// drawn unlike the same control enabled, and so are the rows of a device's record schedule
// while its mode is closed.

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CWeekSchedule.h"
#include "ground/CAppPaths.h"
#include "ground/CSkin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

QStringList skinsToDim()
{
    return QDir(CAppPaths::programFile(QStringLiteral("skin"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The application's style sheet for the life of a test, as the program sets it at start.
class AppStyleSheet
{
public:
    explicit AppStyleSheet(const QString& sheet) : m_saved(qApp->styleSheet()) { qApp->setStyleSheet(sheet); }
    ~AppStyleSheet() { qApp->setStyleSheet(m_saved); }
    AppStyleSheet(const AppStyleSheet&) = delete;
    AppStyleSheet& operator=(const AppStyleSheet&) = delete;

private:
    const QString m_saved;
};

QImage controlPicture(QWidget& widget)
{
    widget.resize(200, 28);
    return widget.grab().toImage();
}

// A record schedule page as a device's reply fills it: section 1 of every day records by the
// General trigger, in the given mode (0 closed, 2 by schedule).
std::unique_ptr<CRecordConfig> recordPage(int mode)
{
    auto page = std::make_unique<CRecordConfig>();
    page->setSelection(1, 0);
    QByteArray reply(page->blockSize(), '\0');
    CBlockFields fields(reply);
    fields.setInt32(CFG_OFFSET(Record, recordMode), mode);
    fields.setInt32(CFG_OFFSET(Record, recordMinutes), 60);
    for (int day = 0; day < 7; ++day) {
        const int section = CFG_OFFSET(Record, schedule) + day * 6 * static_cast<int>(sizeof(cfg::TimeSection));
        fields.setInt32(section + CFG_OFFSET(TimeSection, enable), 1);
        fields.setInt32(section + CFG_OFFSET(TimeSection, endHour), 24);
        fields.setUint32(CFG_OFFSET(Record, triggers) + day * 6 * 4, CWeekSchedule::General);
    }
    page->onUpdateConfig(cfg::IdRecord, 1, 0, reply.data());
    page->resize(900, 500);
    return page;
}

} // namespace

TEST(DisabledLook, EveryKindOfControlReadsDifferentlyWhenItCannotBeUsed)
{
    const struct Case {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"label", [] { return new QLabel(QStringLiteral("Week")); }},
        {"ticked box",
         [] {
             auto* box = new QCheckBox(QStringLiteral("General"));
             box->setChecked(true);
             return box;
         }},
        {"empty box", [] { return new QCheckBox(QStringLiteral("Detect")); }},
        {"radio button",
         [] {
             auto* radio = new QRadioButton(QStringLiteral("Auto"));
             radio->setChecked(true);
             return radio;
         }},
        {"text field", [] { return new QLineEdit(QStringLiteral("/home/operator/pictures")); }},
        {"list box",
         [] {
             auto* combo = new QComboBox;
             combo->addItem(QStringLiteral("HK"));
             return combo;
         }},
        {"time field", [] { return new QTimeEdit(QTime(8, 30)); }},
    };
    const QStringList skins = skinsToDim();
    ASSERT_FALSE(skins.isEmpty());
    for (const QString& theme : skins) {
        CSkin skin;
        skin.load(CAppPaths::programFolder(), theme);
        const AppStyleSheet sheet(skin.styleSheet());
        for (const Case& c : cases) {
            SCOPED_TRACE(theme.toStdString() + ": " + c.name);
            std::unique_ptr<QWidget> enabled(c.make());
            std::unique_ptr<QWidget> disabled(c.make());
            disabled->setEnabled(false);
            EXPECT_NE(controlPicture(*enabled), controlPicture(*disabled));
        }
    }
}

TEST(DisabledLook, AClosedRecordScheduleDoesNotLookLikeOneThatRecords)
{
    for (const QString& theme : skinsToDim()) {
        SCOPED_TRACE(theme.toStdString());
        CSkin skin;
        skin.load(CAppPaths::programFolder(), theme);
        const AppStyleSheet sheet(skin.styleSheet());
        const auto closed = recordPage(0);
        const auto bySchedule = recordPage(2);
        QCheckBox* closedBox = closed->schedule()->triggerBox(0, CWeekSchedule::General);
        QCheckBox* recordingBox = bySchedule->schedule()->triggerBox(0, CWeekSchedule::General);
        // The same ticked box, which the operator can change only on the page that records.
        ASSERT_TRUE(closedBox->isChecked());
        ASSERT_TRUE(recordingBox->isChecked());
        ASSERT_FALSE(closedBox->isEnabled());
        ASSERT_TRUE(recordingBox->isEnabled());
        EXPECT_NE(closedBox->grab().toImage(), recordingBox->grab().toImage());
    }
}

// The playback search's Local and Device tabs: under each skin the tab shown reads unlike the
// one that is not, so the operator sees which search the pane holds.
TEST(DisabledLook, TheSelectedTabReadsUnlikeTheOther)
{
    for (const QString& theme : skinsToDim()) {
        SCOPED_TRACE(theme.toStdString());
        CSkin skin;
        skin.load(CAppPaths::programFolder(), theme);
        const AppStyleSheet sheet(skin.styleSheet());
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Local"));
        tabs.addTab(new QWidget, QStringLiteral("Device"));
        tabs.resize(300, 200);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        const auto tabPicture = [&tabs](int index) {
            QTabBar* bar = tabs.tabBar();
            return bar->grab(bar->tabRect(index)).toImage();
        };
        tabs.setCurrentIndex(0);
        const QImage localShown = tabPicture(0);
        const QImage deviceHidden = tabPicture(1);
        tabs.setCurrentIndex(1);
        EXPECT_NE(localShown, tabPicture(0));
        EXPECT_NE(deviceHidden, tabPicture(1));
        // The two tabs, each selected, look alike but for their texts.
        EXPECT_EQ(localShown.pixel(2, localShown.height() - 2), tabPicture(1).pixel(2, tabPicture(1).height() - 2));
    }
}
