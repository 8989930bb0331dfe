// The weekly part the record and snapshot schedule pages share: the week list, the three mode
// buttons and six rows of a time section each (begin, end, General, Detect, Alarm), over a
// block whose sections and trigger masks lie at offsets the page gives.
//
// The block stays the truth: the rows show one day of it (or, for "All days", Sunday) and a row
// goes back into the block only where the operator changed it since it was shown. An unedited
// save therefore returns the block as received: an end of 24:00 (shown as 23:59) stays 24:00,
// trigger bits other than 1, 2 and 4 stay, and a device time no time edit can show stays.
// Every section written from an edit is remembered until the next reply, so the
// begin-before-end check covers edits stored into other days by a week change too.
#pragma once

#include <QObject>
#include <QSet>
#include <QTime>

#include <array>

class CBlockFields;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QWidget;

class CWeekSchedule : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kRows = 6;
    static constexpr int kAllDays = 7;
    // Trigger bits of a section's mask.
    enum Trigger : quint32 { General = 1, Alarm = 2, Detect = 4, Triggers = 7 };

    // Builds the week row, the column heads and the six rows into `grid` from row `firstRow`
    // on, and the mode row (for the page to place); the widgets are children of `page`, whose
    // block of `size` bytes at `block` the helper reads and writes.
    CWeekSchedule(QWidget* page, char* block, int size, QGridLayout* grid, int firstRow, int sectionsAt, int triggersAt,
                  int modeAt);

    QComboBox* week() const { return m_week; }
    QRadioButton* modeButton(int mode) const { return m_mode[mode]; }
    QWidget* modeRow() const { return m_modeRow; }
    QTimeEdit* beginEdit(int row) const { return m_rows[row].begin; }
    QTimeEdit* endEdit(int row) const { return m_rows[row].end; }
    QCheckBox* triggerBox(int row, Trigger trigger) const;
    QLabel* alarmHead() const { return m_alarmHead; }
    // The week entry the rows show: 0 to 6 a day, 7 all days.
    int shownEntry() const { return m_shown; }

    // A reply: forgets earlier edits, shows today (or "All days" when the seven days are equal
    // byte for byte) and the mode. The week list reaches onWeekChanged from the first reply on.
    void load();
    // Shows or hides the Alarm head and the alarm boxes of rows 1 to 4.
    void setAlarmOffered(bool offered);
    // Writes the edited rows into the block for the shown entry ("All days" stores an end of
    // 23:59 as 24:00) and checks every edited section of every day: false, with the block
    // unchanged, when a flagged edited section begins at or after its end in the automatic mode.
    bool storeForSave();

public slots:
    void onWeekChanged(int index);
    void onModeChanged();

signals:
    // The mode a click chose (0 closed, 1 manual, 2 automatic), already in the block.
    void modeChosen(int mode);

private:
    struct Row {
        QLabel* label = nullptr;
        QTimeEdit* begin = nullptr;
        QTimeEdit* end = nullptr;
        QCheckBox* general = nullptr;
        QCheckBox* detect = nullptr;
        QCheckBox* alarm = nullptr;
        // What the row showed when it was filled.
        QTime shownBegin, shownEnd;
        quint32 shownBits = 0;
    };
    int sectionAt(int day, int row) const;
    int maskAt(int day, int row) const;
    quint32 rowBits(const Row& row) const;
    void fillRows(int day);
    // Writes the edited rows into `day` (or every day for kAllDays) and adds them to `edited`.
    void storeRows(CBlockFields& block, int entry, bool endOfDay, QSet<int>& edited) const;
    bool editedSectionsInOrder(const CBlockFields& block, const QSet<int>& edited) const;
    void setRowsEnabled(bool enabled);

    QWidget* m_page;
    int m_sectionsAt;
    int m_triggersAt;
    int m_modeAt;
    char* m_block;
    int m_size;
    QComboBox* m_week = nullptr;
    QLabel* m_weekLabel = nullptr;
    std::array<QLabel*, 3> m_heads{};
    QLabel* m_alarmHead = nullptr;
    std::array<QRadioButton*, 3> m_mode{}; // by mode value: closed, manual, auto
    QWidget* m_modeRow = nullptr;
    std::array<Row, kRows> m_rows;
    int m_shown = 0;
    bool m_connected = false;
    QSet<int> m_edited; // day * kRows + row
};
