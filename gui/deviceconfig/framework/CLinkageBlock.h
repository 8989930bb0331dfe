// The event linkage rows the alarm input, motion, blind and video-loss pages share: which
// channels record, take a snapshot or join a tour, which alarm outputs switch and for how
// long, what each PTZ channel does, the weekly period, and six on/off actions. The block
// builds its widgets into the page's grid under the object names every page uses, fills them
// from an EVENT_LINKAGE record inside the page's block and collects them back with the delay
// checks.
//
// Nothing the operator left alone is rewritten: a mask, PTZ entry, delay, interval or action
// whose widget still shows what the load put there goes back as received, and the delays of
// hidden rows are neither checked nor written.
#pragma once

#include "CBlockFields.h"
#include "CFieldGuard.h"

#include <QObject>

class CAlarmPeriod;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class CLinkageBlock : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString periodButton = QStringLiteral("toolButtonPeriodSetting");
        QString secondsAlarmOut = QStringLiteral("labelSecondAlarmOut");
        QString secondsRecord = QStringLiteral("labelSecondRecord");
        bool interval = false; // the Interval row
        bool modal = true;     // the period dialog runs modally
    };
    // What the page's header offers the block.
    struct Caps {
        bool record = false, snapshot = false, ptz = false, writeLog = false, ftp = false, phoneReport = false;
        int channels = 0; // clamped to 0..64 by fill
        int outputs = 0;  // clamped to 0..128 by fill
        bool showMessage = true;
    };

    // Builds the rows into `grid` from `row` on, with `page` as the widgets' parent.
    CLinkageBlock(QWidget* page, QGridLayout* grid, int row, const Options& options);

    int nextRow() const { return m_nextRow; }
    CAlarmPeriod* period() const { return m_period; }
    QToolButton* periodButton() const { return m_periodButton; }

    // Fills the rows from the record at `at` of `fields`' block (kept for the period dialog's
    // answer and the save).
    void fill(const CBlockFields& fields, int at, const Caps& caps);
    // Checks the delays of the shown rows and writes what the operator changed into the record;
    // false (with the toast shown) when a delay is refused. The interval is written after the
    // record delay's check unless `intervalFirst`.
    bool collect(bool intervalFirst = true);

    // Moves the block to another record of the same block (the alarm input page's records)
    // and fills it; the same as fill otherwise.
    void fillRecord(int at) { fill(m_fields, at, m_caps); }
    int recordOffset() const { return m_at; }

    // Every widget of the block, for the pages' enable switches.
    QList<QWidget*> widgets() const;

public slots:
    void onAlarmOutChannelSelected(int index);
    void onRecordChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onAlarmOutEnableStatusChanged(int state);
    void onRecordEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int op);
    void onPTZActivitionParamEdit(const QString& text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    struct ChannelRow {
        QLabel* label = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* enable = nullptr;
        QList<QWidget*> extra; // delay label, edit, seconds label
    };
    ChannelRow makeRow(QGridLayout* grid, int row, const QString& name, const QString& text, bool delay,
                       const QString& secondsName);
    QComboBox* makeAction(QWidget* holder, const QString& labelName, const QString& text, const QString& comboName);
    void fillMask(ChannelRow& row, int maskAt, int count, const QString& key);
    bool collectMask(ChannelRow& row, int maskAt, int flagAt, const QString& key);
    void itemSelected(ChannelRow& row, int index);
    void enableChanged(ChannelRow& row, int state);
    static QString ptzText(int channel, int op, const QString& number, bool withNumber);

    QWidget* m_page;
    Options m_options;
    CAlarmPeriod* m_period = nullptr;
    QToolButton* m_periodButton = nullptr;
    QLabel* m_periodLabel = nullptr;
    QList<QWidget*> m_intervalRow;
    QLineEdit* m_interval = nullptr;
    ChannelRow m_alarmOut, m_record, m_snapshot, m_tour;
    QLineEdit* m_alarmOutDelay = nullptr;
    QLineEdit* m_recordDelay = nullptr;
    QLabel* m_ptzLabel = nullptr;
    QComboBox* m_ptzChannel = nullptr;
    QComboBox* m_ptzOperation = nullptr;
    QLineEdit* m_ptzNumber = nullptr;
    struct Action {
        QLabel* label;
        QComboBox* combo;
        int offset;
        const char* key;
    };
    QList<Action> m_actions;
    int m_nextRow = 0;

    CBlockFields m_fields{nullptr, 0};
    int m_at = 0;
    int m_periodAt = 0; // the record the period dialog was opened for
    Caps m_caps;
    CFieldGuard m_guard;
};
