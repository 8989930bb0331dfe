// The pages against the simulated device: a block the device sends goes back byte for byte
// when the operator changes nothing, and one edit reaches its own key and nothing else.
#include "DeviceConfigFixture.h"

#include "deviceconfig/framework/CAlarmInputConfig.h"
#include "deviceconfig/framework/CAlarmOutputConfig.h"
#include "deviceconfig/framework/CAreaSelect.h"
#include "deviceconfig/framework/CExceptionHandling.h"
#include "deviceconfig/framework/CMotionDetectArea.h"
#include "deviceconfig/framework/CVDBlindDetect.h"
#include "deviceconfig/framework/CVDMotionDetect.h"
#include "deviceconfig/framework/CVDVideoLoss.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "deviceconfig/framework/cuartconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace {

// Drives the configuration pages in the real window and compares the simulated device's stored
// object before and after an Apply. Each PageCase gives the command, the channel, the values to
// prepare, an edit and the keys that edit may change; showPage() opens the page and finds its
// Apply button. A test has to wait for the page to load before it clicks or edits, and for the
// write counter to rise before it reads the device again. The variable exists for its initializer,
// which registers the environment before main() runs; GoogleTest then owns the object.
[[maybe_unused]] const auto* const g_pagesRoundTripEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// One page with one edit. An entry of puts is "key value", the tail of a "config put" command.
// changed must not be empty where the first test uses the case: its first key has to differ after
// the edit, while the others are merely allowed to.
struct PageCase {
    const char* name;
    int command;
    int channel;  // of the selection and of the device's object
    int function; // the main panel's button; 21 shows the serial page directly
    QStringList puts;
    std::function<void(QWidget*)> edit;
    QStringList changed; // keys the edit may change
};

class PagesRoundTrip : public DeviceConfigFixture
{
protected:
    // The page of a case, shown and loaded; its Apply button.
    CConfigPageBase* showPage(const PageCase& c, QToolButton*& apply)
    {
        select(c.channel);
        // The serial page is not reached through open(): it is shown and raised directly. The
        // tests therefore hide it themselves after each use.
        if (c.function == 21) {
            QWidget* page = m_window->pageOf(21);
            page->show();
            page->raise();
            apply = button(page, QStringLiteral("Apply"));
            return qobject_cast<CConfigPageBase*>(page);
        }
        open(c.function);
        QWidget* page = m_window->pageOf(c.function);
        // The video detection page is a container. Its one Apply button serves the tabs, but
        // loading and editing belong to the tab of the command, so that tab is returned: 31045
        // gives the motion page, 31046 the blind page, and 31047 falls to the video loss page.
        if (auto* detect = qobject_cast<CVideoDetectConfig*>(page)) {
            apply = button(detect, QStringLiteral("Apply"));
            QWidget* tab = c.command == 31045 ? static_cast<QWidget*>(detect->motionPage())
                : c.command == 31046          ? static_cast<QWidget*>(detect->blindPage())
                                              : static_cast<QWidget*>(detect->videoLossPage());
            detect->tabs()->setCurrentWidget(tab);
            return qobject_cast<CConfigPageBase*>(tab);
        }
        apply = button(page, QStringLiteral("Apply"));
        return qobject_cast<CConfigPageBase*>(page);
    }
};

template <typename T>
T* child(QWidget* page, const char* name)
{
    // Reports a missing widget by name but still returns null, because an ASSERT cannot be used in
    // a function that returns a value.
    T* widget = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Another item of a combo than the current one.
void chooseOther(QComboBox* combo)
{
    // Steps on by one and wraps at the end: of 6 items, index 5 goes to 0. The combo needs at
    // least two items, since with one the index stays where it is and an empty list would divide
    // by zero.
    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
}

// Built once, at the first call. The puts of a case overwrite parts of the random block, so that
// the control to be edited is offered and enabled and its old value is known where the edit
// depends on it.
const std::vector<PageCase>& cases()
{
    static const std::vector<PageCase> all{
        // clang-format off
        {"exceptions: lower limit", 31044, -1, 22, {"offered.3 1", "lowSpaceEnable 1"},
         [](QWidget* page) {
             auto* events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
             // Looked up by item data and not by position, because the list holds just the events
             // the block offers.
             events->setCurrentIndex(events->findData(1));
             auto* edit = child<QLineEdit>(page, "lineEditLowerLimit");
             // Differs from the current value and stays within 0 to 100: 42 becomes 43, and 100
             // becomes 101 % 101 = 0.
             const int next = (edit->text().toInt() + 1) % 101;
             edit->selectAll();
             QTest::keyClicks(edit, QString::number(next));
         },
         {"lowSpacePercent"}},
        {"exceptions, only the network events: IP conflict enable", 31044, -1, 22,
         {"offered.0 1", "offered.1 1", "offered.2 0", "offered.3 0", "offered.4 0"},
         [](QWidget* page) {
             auto* events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
             // Two of the five offered flags are set, so two events are listed. The ASSERT leaves
             // only this lambda; the test goes on after it.
             ASSERT_EQ(events->count(), 2);
             events->setCurrentIndex(events->findText(QStringLiteral("IP Conflict")));
             child<QCheckBox>(page, "checkBoxEnable")->click();
         },
         {"ipConflictEnable"}},
        {"exceptions, network abort: buzzer", 31044, -1, 22,
         {"offered.1 1", "netAbortEnable 1", "buzzer 1"},
         [](QWidget* page) {
             auto* events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
             events->setCurrentIndex(events->findText(QStringLiteral("Network Abort")));
             child<QCheckBox>(page, "checkBoxBusser")->click();
         },
         {"netAbort.buzzer"}},
        {"motion: sensitivity and one grid cell", 31045, 0, 23,
         {"regionPresent 1", "regionRows 32", "regionColumns 32", "enable 1"},
         [](QWidget* page) {
             chooseOther(child<QComboBox>(page, "comboBoxSensitivity"));
             auto* motion = qobject_cast<CVDMotionDetect*>(page);
             CAreaSelect* area = motion->areaDialog();
             // Queued before the call below, which opens the area dialog and returns once it is
             // closed. The clicks run from the dialog's own event loop; queued after the call,
             // they would come too late to close it.
             QTimer::singleShot(0, area, [area] {
                 QTest::mouseClick(area->grid(), Qt::LeftButton, {}, area->grid()->cellRect(0, 0).center());
                 QTest::mouseClick(area->findChild<QToolButton*>(QStringLiteral("toolButtonOK")), Qt::LeftButton);
             });
             // The picture does not exist, and the grid has to be usable without it: the click on
             // cell (0, 0) must still arrive in region.0.
             motion->onUpdateCapturePic(QStringLiteral("/nonexistent/snapshot.jpg"));
         },
         {"sensitivity", "region.0"}},
        {"camera masking: enable", 31046, 0, 23, {},
         [](QWidget* page) { QTest::mouseClick(child<QCheckBox>(page, "checkBoxEnable"), Qt::LeftButton); },
         {"enable"}},
        {"video loss: record channel 3", 31047, 0, 23, {"channelCount1 4", "channelCount2 0", "recordLinkage 1", "enable 1"},
         [](QWidget* page) {
             // Index 2 is channel 3, which the list has because channelCount1 was put to 4.
             child<QComboBox>(page, "comboBoxRecordChannel")->setCurrentIndex(2);
             child<QCheckBox>(page, "checkBoxEnableRecord")->click();
         },
         {"linkage.recordMask", "linkage.recordOn"}},
        {"alarm input, local record: sensor type", 31048, 0, 24,
         {"localInputs 4", "digitalChannels 0", "analogChannels 4", "local.enable 1"},
         [](QWidget* page) { chooseOther(child<QComboBox>(page, "comboBoxType")); },
         {"local.sensorType"}},
        {"alarm input, camera record: enable", 31048, 0, 24,
         {"localInputs 0", "digitalChannels 4", "analogChannels 0", "ipcEnableEditable 1"},
         [](QWidget* page) { child<QCheckBox>(page, "checkBoxEnable")->click(); },
         {"ipc.0.enable"}},
        {"alarm output: output 2 closed", 31049, -1, 25, {"outputCount 3", "modes.1 0"},
         [](QWidget* page) { child<QRadioButton>(page, "radioButton2_3")->click(); },
         {"modes.1"}},
        {"serial port: baud 9600", 31065, -1, 21, {"baudRate 4800"},
         [](QWidget* page) {
             auto* baud = child<QComboBox>(page, "comboBoxBaudRate");
             // The put made the loaded rate 4800, so 9600 is sure to be a change; a random block
             // might already hold it.
             baud->setCurrentIndex(baud->findText(QStringLiteral("9600")));
         },
         {"baudRate"}},
        // clang-format on
    };
    return all;
}

} // namespace

TEST_F(PagesRoundTrip, AnUneditedApplySendsTheBlockBackUnchangedAndAnEditOnlyItsField)
{
    for (const PageCase& c : cases()) {
        // Three seeds give three different blocks per page, so a field that is lost on the way
        // back is unlikely to hide behind a value that happens to match.
        for (int seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            ASSERT_EQ(sim().Control(QStringLiteral("config random %1 %2 %3").arg(c.command).arg(c.channel).arg(seed)),
                      "ok");
            for (const QString& put : c.puts)
                ASSERT_EQ(sim().Control(QStringLiteral("config put %1 %2 %3").arg(c.command).arg(c.channel).arg(put)),
                          "ok");
            // Taken after the puts, so it is the very block the page is about to load.
            const QString before = get(c.command, c.channel);
            QToolButton* apply = nullptr;
            CConfigPageBase* page = showPage(c, apply);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(apply, nullptr);
            ASSERT_TRUE(waitLoaded(page));

            const int written = writes(c.command);
            // The first Apply comes before the edit. It must still write, which the counter shows,
            // and the stored block must equal the one read.
            QTest::mouseClick(apply, Qt::LeftButton);
            ASSERT_TRUE(waitWrites(c.command, written + 1)) << toast().toStdString();
            EXPECT_EQ(get(c.command, c.channel), before);

            // The edit works on the page as the first Apply left it, so its write is the second,
            // hence written + 2.
            c.edit(page);
            QTest::mouseClick(apply, Qt::LeftButton);
            ASSERT_TRUE(waitWrites(c.command, written + 2)) << toast().toStdString();
            const QJsonObject old = QJsonDocument::fromJson(before.toUtf8()).object();
            const QJsonObject now = object(c.command, c.channel);
            EXPECT_EQ(now.keys(), old.keys());
            // Without this check an edit that never reached the device would pass, since the loop
            // below looks only at the keys that must stay.
            EXPECT_NE(now.value(c.changed.front()), old.value(c.changed.front()));
            for (const QString& key : old.keys()) {
                if (!c.changed.contains(key)) {
                    EXPECT_EQ(now.value(key), old.value(key)) << key.toStdString();
                }
            }
            // Hidden so that the next seed shows the page anew.
            if (c.function == 21)
                m_window->pageOf(21)->hide();
        }
    }
}

// The page remembers what its last Apply wrote: a field set back to the value it had at the load
// is a change of the block again, and the second Apply puts the device back as it was.
TEST_F(PagesRoundTrip, AValueSetBackAfterAnApplyIsSentAgain)
{
    // The edit and changed members of the inner PageCase stay empty here; set does both steps and
    // key names the one value compared.
    struct BackCase {
        PageCase page;
        QString key;
        std::function<void(QWidget*, bool)> set; // true: the edit; false: back to the loaded value
    };
    // Index 1 is the edit and index 0 the way back, so the puts of a case must load the value of
    // index 0: buzzer 0, but sensitivity 1.
    const auto comboIndex = [](const char* name) {
        return [name](QWidget* page, bool edited) { child<QComboBox>(page, name)->setCurrentIndex(edited ? 1 : 0); };
    };
    const std::vector<BackCase> backCases{
        // clang-format off
        {{"alarm input: buzzer", 31048, 0, 24,
          {"localInputs 4", "digitalChannels 0", "analogChannels 4", "local.enable 1", "local.linkage.buzzer 0"}, {}, {}},
         QStringLiteral("local.linkage.buzzer"), comboIndex("comboBoxBuzzer")},
        {{"motion: sensitivity", 31045, 0, 23, {"enable 1", "sensitivity 1"}, {}, {}},
         QStringLiteral("sensitivity"), comboIndex("comboBoxSensitivity")},
        {{"exceptions, network abort: buzzer", 31044, -1, 22, {"offered.1 1", "netAbortEnable 1", "buzzer 1", "netAbort.buzzer 0"}, {}, {}},
         QStringLiteral("netAbort.buzzer"),
         [](QWidget* page, bool edited) {
             auto* events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
             events->setCurrentIndex(events->findText(QStringLiteral("Network Abort")));
             // setChecked() and not click(), as the step has to reach a given state whatever the
             // box shows.
             child<QCheckBox>(page, "checkBoxBusser")->setChecked(edited);
         }},
        {{"serial port: baud rate", 31065, -1, 21, {"baudRate 4800"}, {}, {}}, QStringLiteral("baudRate"),
         [](QWidget* page, bool edited) {
             auto* baud = child<QComboBox>(page, "comboBoxBaudRate");
             baud->setCurrentIndex(baud->findText(edited ? QStringLiteral("9600") : QStringLiteral("4800")));
         }},
        // clang-format on
    };
    for (const BackCase& c : backCases) {
        SCOPED_TRACE(c.page.name);
        // No random block here: the values put are enough to fix where the edited control starts.
        for (const QString& put : c.page.puts)
            ASSERT_EQ(
                sim().Control(QStringLiteral("config put %1 %2 %3").arg(c.page.command).arg(c.page.channel).arg(put)),
                "ok");
        const QString before = get(c.page.command, c.page.channel);
        QToolButton* apply = nullptr;
        CConfigPageBase* page = showPage(c.page, apply);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(waitLoaded(page));
        const int written = writes(c.page.command);

        c.set(page, true);
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_TRUE(waitWrites(c.page.command, written + 1)) << toast().toStdString();
        const QJsonValue loaded = QJsonDocument::fromJson(before.toUtf8()).object().value(c.key);
        // The edit must really have changed the device, or finding the loaded value again at the
        // end would prove nothing.
        ASSERT_NE(object(c.page.command, c.page.channel).value(c.key), loaded);

        c.set(page, false);
        QTest::mouseClick(apply, Qt::LeftButton);
        // A page that still compared with its first load would see no change here and send
        // nothing; the second write rules that out.
        ASSERT_TRUE(waitWrites(c.page.command, written + 2)) << toast().toStdString();
        EXPECT_EQ(object(c.page.command, c.page.channel).value(c.key), loaded);
        if (c.page.function == 21)
            m_window->pageOf(21)->hide();
    }
}
