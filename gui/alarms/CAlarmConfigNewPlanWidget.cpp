/*
 * Lays out three plan pages in a tab widget and walks them with Previous and Next. The button
 * slots do not touch the tabs themselves: they change m_step and emit changeTabShow, which drives
 * QTabWidget::setCurrentIndex. The resulting currentChanged comes back to onchangeBtnShow, which
 * sets up the buttons for the page and writes m_step again. A click on a tab enters the same path
 * at currentChanged, so step and page stay together either way.
 */
#include "alarms/CAlarmConfigNewPlanWidget.h"

#include "alarms/CNewPlanLinkage.h"
#include "alarms/CNewPlanSetTime.h"
#include "alarms/CNewPlanSource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Hands the same widget back, so creating, sizing and adding it fit in one addWidget call.
QWidget* fixed(QWidget* widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

CAlarmConfigNewPlanWidget::CAlarmConfigNewPlanWidget(IAlarmLogic* logic, const CDeviceTrees& devices,
                                                     QAbstractItemModel& views, QWidget* parent)
    : CFramelessDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("NewPlanDlg"));
    // Room above for the painted title band.
    setContentsMargins(6, 38, 6, 6);
    setMinimumSize(900, 700);
    resize(900, 700);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(10);
    grid->addWidget(fixed(new QWidget(this), 150, 25), 0, 0);
    grid->addWidget(fixed(new QLabel(tr("Name"), this), 55, 25), 0, 1);
    grid->addWidget(fixed(new QLineEdit(this), 150, 25), 0, 2);
    grid->addWidget(new QLabel(tr("Describe"), this), 0, 3);
    grid->addWidget(fixed(new QLineEdit(this), 200, 25), 0, 4);
    grid->addWidget(fixed(new QCheckBox(tr("Enable"), this), 85, 25), 0, 5);
    grid->addWidget(fixed(new QWidget(this), 85, 25), 0, 6);

    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_source = new CNewPlanSource(m_logic, devices, views, m_tabs);
    auto* linkage = new CNewPlanLinkage(devices, views, m_tabs);
    auto* time = new CNewPlanSetTime(m_tabs);
    for (QWidget* page : {static_cast<QWidget*>(m_source), static_cast<QWidget*>(linkage), static_cast<QWidget*>(time)})
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The order of the pages is the step number: onchangeBtnShow takes index 2 as the last page
    // and index 0 as the one without "Previous".
    m_tabs->addTab(m_source, tr("Source"));
    m_tabs->addTab(linkage, tr("Linkage"));
    m_tabs->addTab(time, tr("Time"));
    grid->addWidget(m_tabs, 1, 0, 1, 7);

    // "Previous" is the same word in every language of the product.
    m_previous = new QToolButton(this);
    m_previous->setText(QStringLiteral("Previous"));
    m_previous->setFixedSize(85, 30);
    // Hidden by hand for step 0: currentChanged is connected further down, after the first addTab
    // has already made page 0 current.
    m_previous->hide();
    m_next = new QToolButton(this);
    m_next->setText(tr("Next"));
    m_next->setFixedSize(85, 30);
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(85, 30);
    grid->addWidget(m_previous, 2, 4, Qt::AlignRight);
    grid->addWidget(m_next, 2, 5);
    grid->addWidget(m_cancel, 2, 6);

    connect(m_tabs, &QTabWidget::currentChanged, this, &CAlarmConfigNewPlanWidget::onchangeBtnShow);
    connect(m_previous, &QToolButton::clicked, this, &CAlarmConfigNewPlanWidget::onPreChangeTabShow);
    connect(m_next, &QToolButton::clicked, this, &CAlarmConfigNewPlanWidget::onNextChangeTabShow);
    connect(m_cancel, &QToolButton::clicked, this, &CAlarmConfigNewPlanWidget::onCancel);
    // The loop ends here by itself, because setCurrentIndex emits nothing when the index is
    // already current.
    connect(this, &CAlarmConfigNewPlanWidget::changeTabShow, m_tabs, &QTabWidget::setCurrentIndex);
}

void CAlarmConfigNewPlanWidget::onchangeBtnShow(int index)
{
    // QTabWidget reports -1 when no page is left; such an index must not reach m_step.
    if (index < 0 || index > 2)
        return;
    m_previous->setVisible(index > 0);
    m_next->setText(index == 2 ? tr("Save") : tr("Next"));
    m_cancel->setVisible(true);
    m_step = index;
}

void CAlarmConfigNewPlanWidget::onPreChangeTabShow()
{
    if (m_step <= 0)
        return;
    emit changeTabShow(--m_step);
}

void CAlarmConfigNewPlanWidget::onNextChangeTabShow()
{
    // "Save" on the last step keeps nothing: the wizard holds no plan yet.
    if (m_step >= 2)
        return;
    // From step 0 this emits 1; the tabs switch and onchangeBtnShow(1) shows "Previous". The next
    // press emits 2 and the button turns to "Save".
    emit changeTabShow(++m_step);
}

void CAlarmConfigNewPlanWidget::onCancel()
{
    reject();
}
