// The "Client" tab of the Log window: the client's own operation log from the log database,
// one page of 128 rows at a time between two times and for one sub type. The database writer
// keeps the paging state and answers synchronously while the query runs; this tab shows the
// rows and sets the page buttons from what the page delivered. GUI thread only.
#pragma once

#include "ground/CLogicSignals.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class IAlarmLogic;
class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoClient : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 128;
    // The database writer remembers this many pages; the last one has no next page here.
    static constexpr int kLastPage = 127;

    explicit CLogInfoClient(IAlarmLogic* logic, QWidget* parent = nullptr);

    // For tests and tools: the widgets and the model the operator sees.
    QDateTimeEdit* beginTimeEdit() const { return m_beginTimeEdit; }
    QDateTimeEdit* endTimeEdit() const { return m_endTimeEdit; }
    QComboBox* typeComboBox() const { return m_typeComboBox; }
    QComboBox* subTypeComboBox() const { return m_subTypeComboBox; }
    QToolButton* searchButton() const { return m_searchButton; }
    QToolButton* previousPageButton() const { return m_previousPageButton; }
    QToolButton* nextPageButton() const { return m_nextPageButton; }
    QToolButton* backupButton() const { return m_backupButton; }
    QStandardItemModel* logModel() const { return m_logModel; }

    // The translated caption of an operation-log sub type; empty for an unknown one.
    static QString operationText(int subType);

public slots:
    void onChangeSubTypeItem(int index);
    void onChangeTypeItem(int index);
    void onQueryLogInfoResult(Pelk_LogInfo info);
    void onSearchLogInfo();
    void onClearLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void ongetQueryLogInfoNumResult(int page, int count, int firstId, int lastId);
    void onBeginDateTimeChanged(const QDateTime& begin);
    void onEndDateTimeChanged(const QDateTime& end);
    void onBtnBackup();

private:
    void query(int move);

    QTableView* m_logTable = nullptr;
    QStandardItemModel* m_logModel = nullptr;
    QDateTimeEdit* m_beginTimeEdit = nullptr;
    QDateTimeEdit* m_endTimeEdit = nullptr;
    QComboBox* m_typeComboBox = nullptr;
    QComboBox* m_subTypeComboBox = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_previousPageButton = nullptr;
    QToolButton* m_nextPageButton = nullptr;
    QToolButton* m_backupButton = nullptr;

    // While a query runs: the operator's name for every row, and the rows delivered so far.
    QString m_userName;
    int m_pageRows = 0;
    IAlarmLogic* m_logic;
};
