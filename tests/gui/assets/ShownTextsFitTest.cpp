// Windows whose texts were cut on screen show them whole with the shipped skin, in English and
// in German (whose texts are mostly longer): every shown label and button is at least as wide
// as its text needs.

#include "alarms/CNewPlanLinkageTable.h"
#include "alarms/CNewPlanSource.h"
#include "deviceconfig/framework/CAreaSelect.h"
#include "deviceconfig/maintenance/CUserManagerConfig.h"
#include "devicemanager/CAddGroupDlg.h"
#include "devicemanager/CBatchUpgradeWidget.h"
#include "emap/CEMapView.h"
#include "liveview/CColorControlWidget.h"
#include "liveview/CTourProjectConfig.h"
#include "recordplan/CAlarmPromptConfig.h"
#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "devicemanager/CDeviceManagerWidget.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/CSkin.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CVideoWnd.h"
#include "shell/CUserAuthorityWidget.h"
#include "shell/CUserInfoWidget.h"
#include "shell/CUserManageWidget.h"
#include "tvwall/CInputDialog.h"
#include "widgets/CAboutDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QStackedLayout>
#include <QTabWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

class ShownTextsFit : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        CSkin::global().load(CAppPaths::programFolder(), QStringLiteral("default"));
        qApp->setStyleSheet(CSkin::global().styleSheet());
        const QString language = QLatin1String(GetParam());
        if (language != QLatin1String("en")) {
            const QString catalogue = CAppPaths::programFile(QStringLiteral("translations/%1.qm").arg(language));
            if (!QFile::exists(catalogue))
                GTEST_SKIP() << "built without translations";
            ASSERT_TRUE(m_translator.load(catalogue));
            QCoreApplication::installTranslator(&m_translator);
        }
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&m_translator);
        qApp->setStyleSheet(QString());
    }

    // Shows the window and names every label or button whose text does not fit.
    static QStringList cutTexts(QWidget* window)
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QStringList cut;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisibleTo(window) && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                cut << label->text();
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(window) && !button->text().isEmpty()
                && button->width() < button->sizeHint().width())
                cut << button->text();
        }
        return cut;
    }

    // The column titles of `table` from `first` on that their columns cut.
    static QStringList cutTitles(const QTableView* table, int first)
    {
        const QHeaderView* header = table->horizontalHeader();
        QStringList cut;
        for (int column = first; column < header->count(); ++column) {
            const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
            if (header->sectionSize(column) < header->fontMetrics().horizontalAdvance(title) + 8)
                cut << title;
        }
        return cut;
    }

    QTranslator m_translator;
};

TEST_P(ShownTextsFit, AboutWindowWithALongHomePage)
{
    sVersionInfo version;
    version.appName = QStringLiteral("Orvane");
    version.version = QStringLiteral("V1.0.0.0.0");
    version.releaseDate = QDate(2026, 12, 13);
    version.email = QStringLiteral("support@orvane.example");
    version.homePage = QStringLiteral("https://www.orvane.example/");
    CAboutDialog dialog(version);
    EXPECT_EQ(cutTexts(&dialog).join(QStringLiteral(" | ")).toStdString(), "");
    const QString link = dialog.findChild<QLabel*>(QStringLiteral("labelHomePage"))->text();
    EXPECT_TRUE(link.contains(QStringLiteral(">https://www.orvane.example/<"))) << link.toStdString();
}

TEST_P(ShownTextsFit, AddGroupDialog)
{
    CAddGroupDlg dialog(CGlobalLogic::instance());
    EXPECT_EQ(cutTexts(&dialog).join(QStringLiteral(" | ")).toStdString(), "");
}

TEST_P(ShownTextsFit, SchemeNameDialogLeavesRoomForItsTitle)
{
    CInputDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("CDecCofingPanel", "New Scheme"));
    dialog.promptLabel()->setText(QCoreApplication::translate("CDecCofingPanel", "Scheme Name:"));
    EXPECT_EQ(cutTexts(&dialog).join(QStringLiteral(" | ")).toStdString(), "");
    // The frame's icon and buttons take about a hundred pixels beside the title.
    EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
}

// The Device Config window's main panel: every function button shows its whole caption.
TEST_P(ShownTextsFit, DeviceConfigButtons)
{
    CDeviceConfigWidget window(nullptr, *CModelManager::instance()->trees());
    window.resize(1920, 1000);
    EXPECT_EQ(cutTexts(&window).join(QStringLiteral(" | ")).toStdString(), "");
}

// The Tool Manager's and the Disk Manager's buttons, and the Disk Manager's column titles, whole
// at the window's usual size.
TEST_P(ShownTextsFit, DeviceConfigToolAndDiskManagers)
{
    CDeviceConfigWidget window(nullptr, *CModelManager::instance()->trees());
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int function : {31, 26}) {
        SCOPED_TRACE(function);
        window.onFunctionSelected(function);
        QWidget* page = window.pageOf(function);
        ASSERT_EQ(window.stack()->currentWidget(), page);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(page).join(QStringLiteral(" | ")).toStdString(), "");
    }
    auto* table = window.pageOf(26)->findChild<QTableView*>(QStringLiteral("tableViewDisk"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cutTitles(table, 0).join(QStringLiteral(" | ")).toStdString(), "");
}

// The Device Manager's two tables at the window's default width and maximised: every column
// title is whole, and the room of a wide window goes to the texts, not to the last column.
TEST_P(ShownTextsFit, DeviceManagerColumnTitles)
{
    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    for (int width : {1080, 1920}) {
        SCOPED_TRACE(width);
        window.resize(width, 650);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        for (const char* name : {"SearchedDeviceTable", "AddedDeviceTable"}) {
            SCOPED_TRACE(name);
            auto* table = window.findChild<QTableView*>(QLatin1String(name));
            ASSERT_NE(table, nullptr);
            QHeaderView* header = table->horizontalHeader();
            EXPECT_EQ(cutTitles(table, 1).join(QStringLiteral(" | ")).toStdString(), "");
            // The table ends at its right edge: no scroll bar for the columns.
            EXPECT_LE(header->length(), table->viewport()->width() + 1);
        }
        auto* added = window.findChild<QTableView*>(QStringLiteral("AddedDeviceTable"));
        QHeaderView* header = added->horizontalHeader();
        const int last = header->count() - 1;
        const QString operation = added->model()->headerData(last, Qt::Horizontal).toString();
        EXPECT_LE(header->sectionSize(last), std::max(45, header->fontMetrics().horizontalAdvance(operation) + 16) + 4)
            << "the edit button's column takes the room of the texts";
    }
}

TEST_P(ShownTextsFit, UserRightsWindow)
{
    CUserAuthorityWidget window;
    EXPECT_EQ(cutTexts(&window).join(QStringLiteral(" | ")).toStdString(), "");
}

// The proportion selector over a playing tile, as wide as a single-window page makes it: it
// shows each of its items whole, and in English keeps the room it always had.
TEST_P(ShownTextsFit, LiveTileProportionSelector)
{
    CVideoWnd grid;
    grid.initWindows(CVideoWnd::MonitorTile, 1, 6);
    grid.SetShowWndNum(1);
    grid.resize(720, 460);
    auto* tile = qobject_cast<CMonitorWidget*>(grid.wndWidget(grid.wndHandleAt(0)));
    ASSERT_NE(tile, nullptr);
    grid.layoutModel()->opened(0, 1, 0);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QComboBox* selector = tile->proportionSelector();
    ASSERT_TRUE(selector->isVisibleTo(&grid));
    // What is left for the text beside the frame and the arrow.
    QStyleOptionComboBox option;
    option.initFrom(selector);
    const int room =
        selector->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, selector).width();
    for (int i = 0; i < selector->count(); ++i) {
        SCOPED_TRACE(selector->itemText(i).toStdString());
        EXPECT_GE(room, selector->fontMetrics().horizontalAdvance(selector->itemText(i)));
    }
    EXPECT_GE(selector->width(), selector->sizeHint().width());
    if (QLatin1String(GetParam()) == QLatin1String("en")) {
        EXPECT_LE(selector->width(), 80);
    }
}

// Windows whose German buttons or lists kept the English width ("Zurücksetzen", "Abbrechen",
// "Aktualisierungsdatei", "Alle auswählen", "Durchsuchen", "Bewegungserkennung", "Bearbeitungsmodus
// öffnen"), each at the size the program gives it.
TEST_P(ShownTextsFit, FixedWidthButtonsAndListsOfSmallWindows)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } windows[] = {
        {"colour panel", [] { return new CColorControlWidget; }},
        {"tour editor",
         [] {
             return new CTourProjectConfig(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                           *CModelManager::instance()->model(ModelNo::ViewList));
         }},
        {"batch upgrade",
         [] {
             return new CBatchUpgradeWidget(CGlobalLogic::instance(),
                                            *CModelManager::instance()->deviceList(ModelNo::UpgradeList));
         }},
        {"area selection", [] { return new CAreaSelect; }},
        {"alarm prompt",
         [] {
             // As large as the client configuration window shows it.
             auto* page = new CAlarmPromptConfig;
             page->resize(760, 560);
             return static_cast<QWidget*>(page);
         }},
        {"alarm plan source",
         [] {
             return new CNewPlanSource(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                       *CModelManager::instance()->model(ModelNo::ViewList));
         }},
        {"map in show mode", [] { return new CEMapView(false, nullptr); }},
        {"map in edit mode", [] { return new CEMapView(true, nullptr); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window(w.make());
        EXPECT_EQ(cutTexts(window.get()).join(QStringLiteral(" | ")).toStdString(), "");
    }
}

// The device's user list: its column of buttons is as wide as its longest caption.
TEST_P(ShownTextsFit, DeviceUserManagerButtons)
{
    CUserManagerConfig page;
    page.resize(1000, 700);
    EXPECT_EQ(cutTexts(&page).join(QStringLiteral(" | ")).toStdString(), "");
}

// The user manager's cards, the administrator's opened by its pencil: every label whole, and the
// edits and the match mark still inside the fixed card.
TEST_P(ShownTextsFit, UserCardBeingEdited)
{
    CUserManageWidget window;
    window.resize(900, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QList<CUserInfoWidget*> cards = window.findChildren<CUserInfoWidget*>();
    ASSERT_FALSE(cards.isEmpty());
    CUserInfoWidget* card = cards.first();
    auto* pencil = card->findChild<QAbstractButton*>(QStringLiteral("EditDeviceButton"));
    ASSERT_NE(pencil, nullptr);
    QTest::mouseClick(pencil, Qt::LeftButton);
    ASSERT_TRUE(card->findChild<QWidget*>(QStringLiteral("lineEditConfirmPsw"))->isVisible());
    EXPECT_EQ(cutTexts(card).join(QStringLiteral(" | ")).toStdString(), "");
    for (QWidget* child : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(card)) {
            EXPECT_TRUE(card->rect().contains(child->geometry())) << child->objectName().toStdString();
        }
    }
}

// Column titles of the record plan's disk list and the alarm plan's linkage list.
TEST_P(ShownTextsFit, RecordPlanDiskAndAlarmLinkageColumnTitles)
{
    CRecordPlanDiskSetWidget disks;
    disks.resize(1200, 600);
    disks.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&disks));
    auto* diskTable = disks.findChild<QTableView*>(QStringLiteral("tableViewDisk"));
    ASSERT_NE(diskTable, nullptr);
    EXPECT_EQ(cutTitles(diskTable, 1).join(QStringLiteral(" | ")).toStdString(), "");

    CNewPlanLinkageTable linkage(*CModelManager::instance()->trees(),
                                 *CModelManager::instance()->model(ModelNo::ViewList));
    linkage.resize(900, 500);
    linkage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&linkage));
    auto* linkageTable = linkage.findChild<QTableView*>();
    ASSERT_NE(linkageTable, nullptr);
    EXPECT_EQ(cutTitles(linkageTable, 0).join(QStringLiteral(" | ")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShownTextsFit, ::testing::Values("en", "de_DE"));

} // namespace
