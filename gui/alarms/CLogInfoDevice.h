// The "Device" tab of the Log window: one logged-in device's own log, asked for through the
// facade and answered later page by page (one signal per entry, then a page report). The
// page buttons work only on the result of the last search while the four search controls
// still hold its values. The host fills the device list and tells the tab before and after.
// GUI thread only.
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
class QTimer;
class QToolButton;

class CLogInfoDevice : public QWidget
{
    Q_OBJECT
public:
    // How long a request may go without a row or a page report before the operator is told.
    static constexpr int kAnswerTimeoutMs = 15000;

    explicit CLogInfoDevice(IAlarmLogic* logic, QWidget* parent = nullptr);
    ~CLogInfoDevice() override;

    QComboBox* deviceNameComboBox() const { return m_deviceNameComboBox; }

    // The type caption, event caption and remark of one entry (group, event code, detail
    // text); read them through the three accessors below.
    void describeLogEntry(int group, int code, QString detail);
    const QString& logTypeText() const { return m_logTypeText; }
    const QString& logEventText() const { return m_logEventText; }
    const QString& logRemarkText() const { return m_logRemarkText; }

    // For tests and tools: the widgets and the model the operator sees.
    QDateTimeEdit* beginTimeEdit() const { return m_beginTimeEdit; }
    QDateTimeEdit* endTimeEdit() const { return m_endTimeEdit; }
    QComboBox* typeComboBox() const { return m_typeComboBox; }
    QToolButton* searchButton() const { return m_searchButton; }
    QToolButton* previousPageButton() const { return m_previousPageButton; }
    QToolButton* nextPageButton() const { return m_nextPageButton; }
    QStandardItemModel* logModel() const { return m_logModel; }
    // Tests shorten the wait for an answer.
    void setAnswerTimeout(int ms);
    bool waitingForAnswer() const;

public slots:
    void onSearchDeviceLogInfo();
    void onDeviceLogInfoSearch(Pelk_LogInfo info, int count);
    void onSetBtnState(long device, int previous, int next);
    void onCurrenIndexDeviceName(int index);
    void onCurrenIndexType(int index);
    void onDateTimeChangedEnd(const QDateTime& end);
    void onDateTimeChangedBegin(const QDateTime& begin);
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onUpdateDevicesInfo(int flag);

private:
    void clearLogTable();
    void requestPage(int move);
    void requestNeighbourPage(int move);
    // Answers still on their way are no longer wanted.
    void forgetRequest();
    // Restores the reported page states when the controls equal the last search, else
    // disables both buttons.
    void applySnapshot(const QDateTime& begin, const QDateTime& end, int typeIndex, int deviceIndex);
    void onAnswerTimeout();

    QDateTimeEdit* m_beginTimeEdit = nullptr;
    QDateTimeEdit* m_endTimeEdit = nullptr;
    QComboBox* m_typeComboBox = nullptr;
    QComboBox* m_deviceNameComboBox = nullptr;
    QToolButton* m_previousPageButton = nullptr;
    QToolButton* m_nextPageButton = nullptr;
    int m_searchTypeIndex = 0;
    int m_searchDeviceIndex = 0;
    QDateTime m_searchBegin;
    QDateTime m_searchEnd;
    bool m_previousEnabled = false;
    bool m_nextEnabled = false;
    QString m_logTypeText;
    QString m_logEventText;
    QString m_logRemarkText;
    QStandardItemModel* m_logModel = nullptr;
    QToolButton* m_searchButton = nullptr;
    int m_selectedDeviceId = -1;
    bool m_trackDeviceSelection = true;

    // The device the last request went to: its answers are the only ones shown.
    int m_requestDeviceId = -1;
    // A page asked for with Previous or Next that has brought no entry yet: its page report
    // then says the page is empty.
    bool m_neighbourPageEmpty = false;
    QTimer* m_answerTimer = nullptr;
    IAlarmLogic* m_logic;
};
