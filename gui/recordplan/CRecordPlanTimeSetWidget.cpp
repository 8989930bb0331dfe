/*
 * Holds the chosen channel's week twice: m_saved as the store last gave or took it, and m_working
 * as edited and shown on the bars. Each show reads the devices and refills the channel list;
 * choosing a row loads its week into both copies. The day dialog changes only the working copy.
 * Save and Default make the copies equal again once the store has taken the week, and leaving a
 * channel while they differ first asks whether to save.
 */
#include "recordplan/CRecordPlanTimeSetWidget.h"

#include "recordplan/CRecordPlanPeriodTextWidget.h"
#include "recordplan/CRecordPlanPeriodWidget.h"
#include "recordplan/CRecordPlanTimWeekDayWidget.h"
#include "recordplan/IRecordPlanStore.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

CRecordPlanTimeSetWidget::CRecordPlanTimeSetWidget(IRecordPlanLogic* logic, QWidget* parent)
    : QWidget(parent), m_libraryStore(IRecordPlanStore::overLogic(logic))
{
    resize(928, 544);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* channelLabel = new QLabel(tr("Record Channel"), this);
    channelLabel->setObjectName(QStringLiteral("labelRecordChannel"));
    top->addWidget(channelLabel);
    m_comboBoxRecordChannel = new QComboBox(this);
    m_comboBoxRecordChannel->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    m_comboBoxRecordChannel->setMinimumSize(150, 25);
    top->addWidget(m_comboBoxRecordChannel);
    top->addStretch(1);
    outer->addLayout(top);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    auto* periodArea = new QWidget(this);
    periodArea->setObjectName(QStringLiteral("widgetPeriod"));
    auto* grid = new QGridLayout(periodArea);
    grid->setVerticalSpacing(0);
    auto* weekPlan = new QLabel(tr("Week Plan"), periodArea);
    weekPlan->setFixedSize(80, 20);
    grid->addWidget(weekPlan, 0, 0);
    auto* scale = new CRecordPlanPeriodTextWidget(periodArea);
    scale->setObjectName(QStringLiteral("hourScale"));
    // 20 is the scale's label box of 12 plus its long tick of 8. Scale and bars share grid column
    // 1 and the same margin of 6, which is what puts the ticks over the hour lines.
    scale->setFixedHeight(20);
    grid->addWidget(scale, 0, 1);
    const QString dayNames[kDays] = {tr("Sunday"),   tr("Monday"), tr("Tuesday"), tr("Wednesday"),
                                     tr("Thursday"), tr("Friday"), tr("Saturday")};
    auto* mapper = new QSignalMapper(this);
    const QIcon periodIcon(getSkinPath() + QStringLiteral("/icons/periodset.png"));
    for (int day = 0; day < kDays; ++day) {
        auto* name = new QLabel(dayNames[day], periodArea);
        name->setFixedSize(80, 25);
        grid->addWidget(name, day + 1, 0);
        auto* bar = new CRecordPlanTimWeekDayWidget(day, periodArea);
        // Three bands of 14 pixels each.
        bar->setFixedHeight(42);
        bar->setRecordPlanTime(m_saved);
        grid->addWidget(bar, day + 1, 1);
        m_bars[static_cast<size_t>(day)] = bar;
        auto* button = new QToolButton(periodArea);
        button->setFixedSize(25, 25);
        button->setIcon(periodIcon);
        grid->addWidget(button, day + 1, 2);
        m_dayButtons[static_cast<size_t>(day)] = button;
        // The mapper turns the seven buttons' clicks into one signal that carries the day, 0 for
        // Sunday, as set by setMapping.
        connect(button, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(button, day);
    }
    // The empty row below Saturday takes the spare height, so the bars stay together under the
    // scale.
    grid->setRowStretch(kDays + 1, 1);
    outer->addWidget(periodArea, 1);
    connect(mapper, &QSignalMapper::mappedInt, this, &CRecordPlanTimeSetWidget::onPeriodSetSignalMapper);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* defaults = new QToolButton(this);
    defaults->setObjectName(QStringLiteral("toolButtonDefault"));
    defaults->setText(tr("Default"));
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("toolButtonSave"));
    save->setText(tr("Save"));
    for (QToolButton* button : {defaults, save}) {
        button->setMinimumSize(80, 25);
        bottom->addWidget(button);
    }
    outer->addLayout(bottom);

    connect(m_comboBoxRecordChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRecordPlanTimeSetWidget::onRecordChannelChanged);
    connect(defaults, &QToolButton::clicked, this, &CRecordPlanTimeSetWidget::onBtnDefault);
    connect(save, &QToolButton::clicked, this, &CRecordPlanTimeSetWidget::onBtnSave);
}

bool CRecordPlanTimeSetWidget::differs(const Pelk_RecordPlanTime& a, const Pelk_RecordPlanTime& b)
{
    // The channel counts too: equal weeks of two channels differ. Periods that record nothing are
    // compared as well, so a changed time in one of them is an unsaved edit.
    if (a.DeviceID != b.DeviceID || a.Channel != b.Channel)
        return true;
    for (int day = 0; day < kDays; ++day) {
        for (int k = 0; k < 6; ++k) {
            const Pelk_RecordPlanPeriod& p = a.days[day].periods[k];
            const Pelk_RecordPlanPeriod& q = b.days[day].periods[k];
            if (p.RecordType != q.RecordType || p.StartTime != q.StartTime || p.EndTime != q.EndTime)
                return true;
        }
    }
    return false;
}

void CRecordPlanTimeSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_devices = {};
    // The store is told the array's size, 36, and the count it returns bounds the loop in
    // refillChannels.
    m_deviceCount = IRecordPlanStore::current(m_libraryStore.get())
                        ->allDevices(m_devices.data(), static_cast<int>(m_devices.size()));
    refillChannels();
}

void CRecordPlanTimeSetWidget::refillChannels()
{
    // The channel loaded before the refill, so a re-show keeps it and its unsaved edits.
    const QString loaded =
        m_currentIndex >= 0 ? m_comboBoxRecordChannel->itemData(m_currentIndex).toString() : QString();
    // Clearing the list and adding its first row both emit a change of index. While this flag is
    // down the handler only resets m_currentIndex, so the refill neither asks about edits nor
    // loads a week; that reset is why the key was read beforehand.
    m_listReady = false;
    m_comboBoxRecordChannel->clear();
    m_comboBoxRecordChannel->setCurrentIndex(-1);
    for (int i = 0; i < m_deviceCount; ++i) {
        const Pelk_RecordPlanDevice& device = m_devices[static_cast<size_t>(i)];
        // The text counts channels from 1, the data from 0: channel 0 of device 3 reads "Channel1"
        // after the device name and carries "3:0", the key that onRecordChannelChanged splits and
        // findData looks up.
        m_comboBoxRecordChannel->addItem(
            QStringLiteral("%1:%2%3").arg(FieldText::read(device.Name), tr("Channel")).arg(device.RecordChannel + 1),
            QStringLiteral("%1:%2").arg(device.DeviceID).arg(device.RecordChannel));
    }
    m_listReady = true;
    const int kept = loaded.isEmpty() ? -1 : m_comboBoxRecordChannel->findData(loaded);
    if (kept >= 0) {
        // The channel may sit in another row now, so its index is taken again. Both copies of the
        // week stay untouched, and the blocked signal keeps them from being loaded over.
        m_currentIndex = kept;
        const QSignalBlocker quiet(m_comboBoxRecordChannel);
        m_comboBoxRecordChannel->setCurrentIndex(kept);
        return;
    }
    m_currentIndex = -1;
    // Adding the first row already made it current, so selecting row 0 alone would emit nothing;
    // the step through -1 forces the load. With m_currentIndex at -1 no question is asked. An
    // empty list has no row 0 and loads nothing.
    m_comboBoxRecordChannel->setCurrentIndex(-1);
    m_comboBoxRecordChannel->setCurrentIndex(0);
}

void CRecordPlanTimeSetWidget::onRecordChannelChanged(int index)
{
    if (index < 0 || !m_listReady) {
        m_currentIndex = -1;
        return;
    }
    if (index == m_currentIndex)
        return;
    // m_working still belongs to the channel being left, so the question and the save must come
    // before the load below replaces it. Answer 0 is Yes; any other drops the edits.
    if (m_currentIndex != -1 && differs(m_working, m_saved)) {
        if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                  tr("Time config has changed!") + tr("Whether to save?"), tr("Yes"), tr("No"),
                                  QString())
            == 0)
            save();
    }
    const QStringList key = m_comboBoxRecordChannel->itemData(index).toString().split(QLatin1Char(':'));
    const int device = key.value(0).toInt();
    const int channel = key.value(1).toInt();
    // With no stored week the page starts from a fresh record. It must be given its device and
    // channel here, because save() sends the record as it is, without looking at the list.
    if (IRecordPlanStore::current(m_libraryStore.get())->timeOf(&m_saved, device, channel) == 0) {
        m_saved = Pelk_RecordPlanTime();
        m_saved.DeviceID = device;
        m_saved.Channel = channel;
    }
    // Equal copies mean no unsaved edits, so switching on at once asks nothing.
    m_working = m_saved;
    m_currentIndex = index;
    showWorking();
}

void CRecordPlanTimeSetWidget::showWorking()
{
    // Each bar is handed the whole week and paints its own day from it.
    for (CRecordPlanTimWeekDayWidget* bar : m_bars)
        bar->setRecordPlanTime(m_working);
}

bool CRecordPlanTimeSetWidget::save()
{
    if (IRecordPlanStore::current(m_libraryStore.get())->addTime(m_working) == 0) {
        FancyMessageBox::showMessage(tr("Save Failed"));
        return false;
    }
    // Updated only after the store took the week: a failed save still counts as unsaved. Success
    // is announced by onBtnSave alone, so saving on a channel change shows a message only on
    // failure.
    m_saved = m_working;
    return true;
}

void CRecordPlanTimeSetWidget::onBtnSave()
{
    if (save())
        FancyMessageBox::showMessage(tr("Save Success"));
}

void CRecordPlanTimeSetWidget::onBtnDefault()
{
    // The default week goes to the store first and becomes the working week only once taken:
    // a refused Default leaves nothing on the page that the bars do not show.
    Pelk_RecordPlanTime week = m_working;
    // The first period records Normal (4) from 0 to 86399, that is 00:00:00 to 23:59:59. The other
    // five get the same span but kind 0, so the bars draw nothing for them. Device and channel
    // come with the copy of m_working.
    for (Pelk_RecordPlanDay& day : week.days) {
        for (int k = 0; k < 6; ++k) {
            day.periods[k].RecordType = k == 0 ? 4 : 0;
            day.periods[k].StartTime = 0;
            day.periods[k].EndTime = 86399;
        }
    }
    if (IRecordPlanStore::current(m_libraryStore.get())->addTime(week) == 0) {
        FancyMessageBox::showMessage(tr("Save Failed"));
        return;
    }
    m_working = week;
    // Default is stored at once, so it leaves nothing for Save or for the question on a channel
    // change.
    m_saved = week;
    FancyMessageBox::showMessage(tr("Default Success"));
    showWorking();
}

void CRecordPlanTimeSetWidget::onPeriodSetSignalMapper(int day)
{
    // The dialog works on its own copy, so a cancel needs no undoing here.
    CRecordPlanPeriodWidget dialog(m_working, day);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The whole week is taken back, as OK may have copied the day to others; hence every bar is
    // refreshed. The store sees the change only on a save.
    dialog.getRecordPlanTime(&m_working);
    showWorking();
}
