#include "alarms/CLogInfoClient.h"

#include "ground/CSqlLogManager.h"
#include "alarms/LogViewHelpers.h"
#include "ground/CLogicTexts.h"
#include "ground/FieldText.h"
#include "ground/IAlarmLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <iterator>

using namespace LogViewHelpers;

namespace {

constexpr int kClientLogColumnWidths[] = {40, 150, 100, 150, 150, 150, 100};

// Operation sub types 1-22; the sub-type list offers the first 18.
const char* const kOperationTexts[] = {
    QT_TRANSLATE_NOOP("CLogInfoClient", "Login"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Logout"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Start Preview"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Preview"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Start Record"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Record"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Start Playback"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Playback"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Download Record"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Open Sound"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Close Sound"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Start Talk"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Talk"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "PTZ Control"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Change Video Color"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Save View"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Remove View"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Call View"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Save Tour Node"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Remove Tour Node"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Call Tour"),
    QT_TRANSLATE_NOOP("CLogInfoClient", "Alarms Not Passed On"),
};
constexpr int kOfferedSubTypes = PELK_OP_CALL_VIEW;

} // namespace

QString CLogInfoClient::operationText(int subType)
{
    if (subType < 1 || subType > static_cast<int>(std::size(kOperationTexts)))
        return QString();
    return QCoreApplication::translate("CLogInfoClient", kOperationTexts[subType - 1]);
}

CLogInfoClient::CLogInfoClient(IAlarmLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    auto* grid = new QGridLayout(this);
    auto* beginLabel = new QLabel(tr("BeginTime:"), this);
    beginLabel->setFixedWidth(120);
    grid->addWidget(beginLabel, 0, 0);
    m_beginTimeEdit = makeRangeEditor(this, QTime(0, 0, 0));
    grid->addWidget(m_beginTimeEdit, 0, 1);
    grid->addWidget(new QLabel(tr("EndTime:"), this), 0, 2);
    m_endTimeEdit = makeRangeEditor(this, QTime(23, 59, 59));
    m_endTimeEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_endTimeEdit, 0, 3);
    m_searchButton = makeButton(this, tr("Search"), "CommonToolButton", 100, 40);
    grid->addWidget(m_searchButton, 0, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);

    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    m_typeComboBox = new QComboBox(this);
    m_typeComboBox->setFixedWidth(130);
    grid->addWidget(m_typeComboBox, 1, 1);
    m_subTypeComboBox = new QComboBox(this);
    m_subTypeComboBox->setFixedWidth(165);
    grid->addWidget(m_subTypeComboBox, 1, 2);

    // The client log has no export file: the backup button stays hidden.
    auto* backupRow = new QHBoxLayout;
    m_backupButton = makeButton(this, tr("Backup"), "CommonToolButton", 100, 30);
    m_backupButton->hide();
    backupRow->addWidget(m_backupButton);
    backupRow->addStretch();
    grid->addLayout(backupRow, 2, 0, 1, 6);

    m_logModel = new QStandardItemModel(0, static_cast<int>(std::size(kClientLogColumnWidths)), this);
    m_logModel->setHorizontalHeaderLabels(
        {tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Device"), tr("Channel"), tr("Remark")});
    m_logTable =
        makeLogTable(this, m_logModel, kClientLogColumnWidths, static_cast<int>(std::size(kClientLogColumnWidths)));
    m_logTable->setSelectionMode(QAbstractItemView::NoSelection);
    grid->addWidget(m_logTable, 3, 0, 1, 6);

    grid->addLayout(makePager(this, tr("Previous Page"), tr("Next Page"), &m_previousPageButton, &m_nextPageButton), 4,
                    0, 1, 6);

    connect(m_typeComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoClient::onChangeTypeItem);
    connect(m_subTypeComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoClient::onChangeSubTypeItem);
    if (CSqlLogManager* logs = CSqlLogManager::instance()) {
        connect(logs, &CSqlLogManager::queryLogInfoResult, this, &CLogInfoClient::onQueryLogInfoResult);
        connect(logs, &CSqlLogManager::getQueryLogInfoNumResult, this, &CLogInfoClient::ongetQueryLogInfoNumResult);
    }
    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchLogInfo);
    connect(m_previousPageButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchPreviousLogInfo);
    connect(m_nextPageButton, &QToolButton::clicked, this, &CLogInfoClient::onSearchNextLogInfo);
    connect(m_backupButton, &QToolButton::clicked, this, &CLogInfoClient::onBtnBackup);
    connect(m_beginTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoClient::onBeginDateTimeChanged);
    connect(m_endTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoClient::onEndDateTimeChanged);

    // The first item makes the list current at index 0, which fills the sub types.
    m_typeComboBox->addItem(tr("Operation Log"));
    m_typeComboBox->setCurrentIndex(0);
}

void CLogInfoClient::onChangeTypeItem(int index)
{
    m_backupButton->hide();
    if (index != PELK_LOG_OPERATION)
        return;
    m_subTypeComboBox->clear();
    m_subTypeComboBox->addItem(tr("All"));
    for (int subType = 1; subType <= kOfferedSubTypes; ++subType)
        m_subTypeComboBox->addItem(operationText(subType));
}

void CLogInfoClient::onChangeSubTypeItem(int)
{
    m_backupButton->hide();
}

void CLogInfoClient::onBeginDateTimeChanged(const QDateTime&)
{
    m_backupButton->hide();
}

void CLogInfoClient::onEndDateTimeChanged(const QDateTime&)
{
    m_backupButton->hide();
}

void CLogInfoClient::onBtnBackup()
{
    // Nothing to write: the client log has no export file.
}

void CLogInfoClient::onClearLogInfo()
{
    m_logModel->removeRows(0, m_logModel->rowCount());
}

void CLogInfoClient::onSearchLogInfo()
{
    if (!(m_beginTimeEdit->dateTime() < m_endTimeEdit->dateTime())) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    query(0);
}

void CLogInfoClient::onSearchPreviousLogInfo()
{
    query(1);
}

void CLogInfoClient::onSearchNextLogInfo()
{
    query(2);
}

void CLogInfoClient::query(int move)
{
    onClearLogInfo();
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs)
        return;
    m_userName.clear();
    if (m_logic) {
        Pelk_UserInfo user;
        if (m_logic->getLoginedUser(&user) == PELK_OK)
            m_userName = FieldText::read(user.Name);
    }
    m_pageRows = 0;
    // The rows and the page report arrive during this call.
    logs->queryLogInfo(kPageSize, m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(),
                       m_typeComboBox->currentIndex(), m_subTypeComboBox->currentIndex(), move);
}

void CLogInfoClient::onQueryLogInfoResult(Pelk_LogInfo info)
{
    const int n = m_logModel->rowCount();
    ++m_pageRows;
    // The name the device had when the row was written; rows written before names were kept
    // show the device's present name.
    QString device = FieldText::read(info.DeviceName);
    if (device.isEmpty() && info.DeviceID > 0) {
        if (m_logic) {
            Pelk_DeviceInfo record;
            const int result = m_logic->getDeviceInfo(info.DeviceID, &record);
            device = result < 1 ? CLogicTexts::getErrorText(result) : FieldText::read(record.Name);
        }
    }
    m_logModel->insertRow(n,
                          {cell(QString::number(n + 1)), cell(timeText(info)), cell(m_userName),
                           cell(info.LogType == PELK_LOG_OPERATION ? operationText(info.SubLogType) : QString()),
                           cell(device), cell(info.ChannelID >= 0 ? QString::number(info.ChannelID + 1) : QString()),
                           cell(FieldText::read(info.Info))});
}

void CLogInfoClient::ongetQueryLogInfoNumResult(int page, int, int, int)
{
    // The buttons follow the rows this page delivered, not the row ids: ids need not be
    // consecutive (rows written while the clock was set back fall outside the range, old rows
    // are removed), and a gap must not strand the pages after it. Without a sub type the
    // writer reports the page size as count, so the rows are counted here.
    if (m_pageRows == 0)
        FancyMessageBox::showMessage(tr("No logs"));
    const bool valid = page >= 0;
    const bool full = m_pageRows == kPageSize;
    m_previousPageButton->setEnabled(valid && page > 0);
    m_nextPageButton->setEnabled(valid && full && page < kLastPage);
    // The writer remembers no page after this one: later rows of the range exist but cannot
    // be reached from this search, and a Next Page that merely turns grey does not say so.
    if (full && page == kLastPage)
        FancyMessageBox::showMessage(
            tr("Only the first %1 logs are shown; narrow the time range").arg((kLastPage + 1) * kPageSize));
}
