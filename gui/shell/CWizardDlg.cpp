/*
 * Offers two ways to add devices and carries out the automatic one. OK leads to onNext(), which
 * asks for consent, hides the wizard and runs the countdown; its timeout calls
 * onAddAllNearbyDevice(), which hands the rows of the search list to the facade. The countdown
 * runs in a nested exec(), so the adding is finished before onNext() goes on to emit sig_action.
 * The operator's right is checked when the wizard is built, on OK and again before adding.
 */
#include "shell/CWizardDlg.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalLogic.h"
#include "shell/CWaitingWidget.h"
#include "widgets/CWindowDragger.h"
#include "ground/ILanSearchList.h"
#include "widgets/CMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

namespace {

// A missing button becomes a null string, as value() accepts positions beyond the list; the
// question in onNext() passes just two.
int askWarning(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    return CMessageBox::warning(parent, title, text, buttons.value(0), buttons.value(1), buttons.value(2));
}

QToolButton* makeWizardButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setMinimumSize(80, 35);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    return button;
}

// Needs the window's final size: a 400 by 179 window on a free area of 1920 by 1040 at the origin
// goes to (959 - 199, 519 - 89), which is (760, 430).
void centreOnDesktop(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

CWizardDlg::CWizardDlg(ILanSearchList* searchList, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_searchList(searchList), m_question(askWarning)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("CWizardDlg"));
    setWindowTitle(tr("Wizard"));
    setFixedSize(400, 179);

    auto* tip = new QLabel(tr("Select a way to add some devices."), this);
    tip->setObjectName(QStringLiteral("labelTip"));
    tip->setAlignment(Qt::AlignCenter);
    m_autoAdd = new QRadioButton(tr("Add devices automatically"), this);
    m_autoAdd->setObjectName(QStringLiteral("radioButtonAutoAdd"));
    m_autoAdd->setChecked(true);
    m_manualAdd = new QRadioButton(tr("Add devices manually"), this);
    m_manualAdd->setObjectName(QStringLiteral("radioButtonManualAdd"));
    // Adding what the search found (and letting the library change found devices' addresses)
    // is the device manager's work: only an operator who holds its right is offered it.
    if (!mayAddDevices()) {
        m_autoAdd->setChecked(false);
        m_autoAdd->hide();
        // Radio buttons of one parent exclude each other, so this check is what clears the hidden
        // one.
        m_manualAdd->setChecked(true);
    }
    m_dontShow = new QCheckBox(tr("Do not show next time"), this);
    m_dontShow->setObjectName(QStringLiteral("checkBoxDontShow"));
    QToolButton* cancel = makeWizardButton(tr("Cancel"), this);
    QToolButton* next = makeWizardButton(tr("Ok"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->addWidget(tip, 0, 0);
    grid->addWidget(m_autoAdd, 1, 0);
    grid->addWidget(m_manualAdd, 2, 0);
    grid->setRowStretch(3, 1);
    grid->addWidget(m_dontShow, 4, 0);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cancel);
    buttonRow->addWidget(next);
    buttonRow->addStretch();
    grid->addLayout(buttonRow, 6, 0);
    CWindowDragger::install(this);

    m_waiting = std::make_unique<CWaitingWidget>(CAppSettings::getWizardWaitTime(),
                                                 tr("Please wait for the program to automatically add nearby devices"));
    connect(m_waiting.get(), &CWaitingWidget::sig_timeout, this, &CWizardDlg::onAddAllNearbyDevice);
    connect(cancel, &QToolButton::clicked, this, &CWizardDlg::accept);
    connect(next, &QToolButton::clicked, this, &CWizardDlg::onNext);
    connect(m_dontShow, &QCheckBox::stateChanged, this, &CWizardDlg::onNextDontShowStateChanged);
    centreOnDesktop(this);
}

// Defined here because unique_ptr needs the complete CWaitingWidget to delete it, and the header
// just declares that class.
CWizardDlg::~CWizardDlg() = default;

void CWizardDlg::onNextDontShowStateChanged(int state)
{
    // Stored on each change of the box, so Cancel does not take it back.
    CAppSettings::setShowWizard(state != Qt::Checked);
}

bool CWizardDlg::mayAddDevices()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    return facade && facade->getUserPower(AppRights::DeviceManage);
}

void CWizardDlg::onNext()
{
    if (m_autoAdd->isChecked() && mayAddDevices()) {
        const int answer = m_question(QApplication::activeWindow(), tr("Prompt"),
                                      tr("This operation may modify the device's IP address,whether to continue?"),
                                      {tr("Yes"), tr("No")});
        // Position 0 is consent; No gives 1 and closing the box gives -1, and both close the
        // wizard without adding anything.
        if (answer != 0) {
            accept();
        } else {
            // Only the setting is written here; start-up applies it at the next start.
            CAppSettings::setAutoModifyIp(true);
            hide();
            // The timer starts first because exec() blocks until the countdown dialog hides.
            m_waiting->start();
            m_waiting->exec();
        }
    } else if (m_manualAdd->isChecked()) {
        hide();
    }
    // Also sent after a No or a cancelled countdown, so the device manager is asked for in these
    // cases too.
    emit sig_action(kDeviceManagerFunction);
}

void CWizardDlg::onAddAllNearbyDevice()
{
    QAbstractItemModel* list = m_searchList ? m_searchList->lanSearchList() : nullptr;
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!list || !facade || !mayAddDevices())
        return;
    // With rows A, B and C where B is refused: A is added and removed, B moves to row 0 and stays,
    // C at row 1 is added and removed, and row 1 is then past the end. Testing the live rowCount()
    // is what stops the loop there.
    const int count = list->rowCount();
    for (int row = 0; row < count && row < list->rowCount();) {
        const QModelIndex first = list->index(row, 0);
        // Column 0 carries the device's data; a row without an address there is skipped and stays
        // listed.
        if (!first.isValid() || !list->data(first, ItemRole::Address).isValid()) {
            ++row;
            continue;
        }
        const QString address = list->data(first, ItemRole::Address).toString();
        const int port = list->data(first, ItemRole::Port).toInt();
        // Passed on as it is and also joined to the MAC with an underscore: A1 and 00FF give
        // A1_00FF.
        const QString serial = list->data(first, ItemRole::CloudId).toString();
        const QString mac = list->data(first, ItemRole::Mac).toString();
        const int vendor = list->data(first, ItemRole::Vendor).toInt();
        const QString user = list->data(first, ItemRole::UserName).toString();
        const QString password = list->data(first, ItemRole::Password).toString();
        // The group is the last column (a vendor column may come before it); a row without
        // its group item goes to the default group rather than nowhere.
        const QModelIndex groupIndex = list->index(row, list->columnCount() - 1);
        const int groupId = groupIndex.isValid() ? list->data(groupIndex, ItemRole::GroupId).toInt() : 0;
        // Login kind -1: a device without a cloud ID by its address, the own protocol's by serial.
        const int id =
            facade->addDevice(groupId, -1, address, port, serial, user, password, serial + QLatin1Char('_') + mac,
                              vendor, !Pelk_VendorCan(vendor, PELK_CAN_USE_CLOUD_ID));
        if (id > 0)
            list->removeRow(row); // the next row moves up into this index
        else
            ++row;
    }
}
