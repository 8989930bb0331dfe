/*
 * Makes the record-plan and local-settings windows, fills them with sample data and returns them
 * already shown. Each call builds a new window without a parent, which the caller deletes after
 * the picture. Most of the data goes straight into the widgets, but showRecordSettings also
 * changes state outside its window: it stores a plan through CGlobalLogic and replaces the source
 * of CStorageVolumes until the window is destroyed. sampleWeek supplies both the time bars and the
 * period dialog.
 */
#include "RecordPlanShots.h"

#include "liveview/CDeviceTreeWidget.h"
#include "recordplan/CAlarmPromptConfig.h"
#include "recordplan/CDeviceSetListWidget.h"
#include "recordplan/CMyCloudWidget.h"
#include "recordplan/CRecordPlanDeviceSetTableView.h"
#include "recordplan/CRecordPlanDeviceSetWidget.h"
#include "recordplan/CRecordPlanPeriodWidget.h"
#include "recordplan/CRecordPlanTimWeekDayWidget.h"
#include "recordplan/CRecordPlanTimeSetWidget.h"
#include "recordplan/CRecordPlanWidget.h"
#include "recordplan/CRecordSettings.h"
#include "recordplan/CStorageVolumes.h"
#include "recordplan/CSystemConfigWidget.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

namespace {

QWidget* shownWindow(QWidget* window)
{
    window->show();
    return window;
}

// A week with office hours on weekdays, motion at night and an alarm hour.
Pelk_RecordPlanTime sampleWeek()
{
    Pelk_RecordPlanTime week;
    for (int day = 1; day <= 5; ++day) {
        // Begin and end are seconds since midnight, so 8 * 3600 = 28800 is 08:00. Day 0 is not
        // filled in.
        week.days[day].periods[0] = {4, 8 * 3600, 18 * 3600};
        week.days[day].periods[1] = {2, 0, 6 * 3600};
        week.days[day].periods[2] = {1, 12 * 3600, 13 * 3600};
    }
    // 16 * 3600 + 1800 = 59400, which is 16:30.
    week.days[6].periods[0] = {7, 10 * 3600, 16 * 3600 + 1800};
    return week;
}

} // namespace

QWidget* showRecordSettings(bool all)
{
    if (CGlobalLogic* facade = CGlobalLogic::instance()) {
        Pelk_RecordPlan plan;
        // Windows count from 0 here, so this is the plan of the window shown as 1.
        plan.Wnd = 0;
        plan.Enable = 1;
        plan.Begin = 8 * 3600;
        plan.End = 18 * 3600;
        plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = 1;
        facade->setRecordPlan(&plan);
    }
    // Beside the machine's own volumes a 2.5 GiB stick, too small for any reserve: the window
    // names it under the list.
    QList<CStorageVolume> volumes = CStorageVolumes::list();
    CStorageVolume stick;
    stick.root = QStringLiteral("/media/operator/STICK");
    // 4 GiB in total and, below, 5 * 2^29 = 2684354560 bytes or 2.5 GiB free. Both exceed a 32-bit
    // int, hence the qint64 before the shift.
    stick.totalBytes = qint64(4) << 30;
    stick.freeBytes = qint64(5) << 29;
    volumes.append(stick);
    // The lambda holds its own copy of the list, as it is called after this function has returned.
    CStorageVolumes::setSource([volumes] { return volumes; });
    auto* window = new CRecordSettings(CGlobalLogic::instance());
    // Takes the stick away again with the window. Delete one such window before making the next,
    // or its end would clear the newer one's source.
    QObject::connect(window, &QObject::destroyed, [] { CStorageVolumes::setSource({}); });
    window->show();
    // Entry 0 is "All", so window 1 is entry 1.
    window->windowList()->setCurrentIndex(all ? 0 : 1);
    return window;
}

QWidget* showSystemConfig()
{
    auto* window = new CSystemConfigWidget(CGlobalLogic::instance());
    window->resize(1000, 620);
    return shownWindow(window);
}

QWidget* showRecordPlan(int tab, int device)
{
    auto* window = new CRecordPlanWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees());
    window->resize(1200, 760);
    window->show();
    window->tabs()->setCurrentIndex(tab);
    // `device` matters only on tab 0; with 0, the tab is shown without assignments.
    if (tab == 0 && device > 0) {
        CRecordPlanDeviceSetWidget* page = window->deviceSet();
        for (int channel = 0; channel < 2; ++channel) {
            // Channels 0 and 1 go to rows 0 and 2 as "Gate 1" and "Gate 2"; the row is made
            // current before the tree's signal is sent.
            page->onSetCurrentTableRow(channel * 2);
            emit page->deviceTree()->addDeviceToRecordPlan(device, channel, QStringLiteral("Gate %1").arg(channel + 1));
        }
    }
    if (tab == 2) {
        const Pelk_RecordPlanTime week = sampleWeek();
        for (int day = 0; day < CRecordPlanTimeSetWidget::kDays; ++day)
            window->timeSet()->dayBar(day)->setRecordPlanTime(week);
    }
    return window;
}

QWidget* showPeriodDialog()
{
    return shownWindow(new CRecordPlanPeriodWidget(sampleWeek(), 1));
}

QWidget* showAlarmPrompt()
{
    auto* page = new CAlarmPromptConfig;
    const QList<QLineEdit*> paths = page->findChildren<QLineEdit*>();
    if (!paths.isEmpty())
        paths.first()->setText(QStringLiteral("/usr/share/orvane/sound/cover.wav"));
    page->resize(760, 560);
    return shownWindow(page);
}

QWidget* showCloudForm()
{
    auto* form = new CMyCloudWidget;
    const char* const names[] = {"lineEditServerAddr", "lineEditServerPort", "lineEditUserName", "lineEditPassword"};
    const QString values[] = {QStringLiteral("cloud.example.net"), QStringLiteral("8000"), QStringLiteral("operator"),
                              QStringLiteral("secret")};
    // Names and values are paired by index; a field the form does not have is skipped.
    for (int i = 0; i < 4; ++i)
        if (auto* edit = form->findChild<QLineEdit*>(QLatin1String(names[i])))
            edit->setText(values[i]);
    return shownWindow(form);
}

QWidget* showDeviceSetList()
{
    return shownWindow(new CDeviceSetListWidget(3, 7));
}
