// The "Record Settings" function window: the local record plan of each window of the first
// live-view page (enable, span of the day, days of the week) and the storage settings of local
// recording (volumes, reserve space, file length, what happens when storage is full).
//
// The client library holds the only lasting copy of both. The window keeps the plan it shows,
// read again from the library on every visit. "All" shows what the 64 windows have in common, a
// box whose windows differ half-ticked. Apply writes into the shown window, or into each of the
// 64 for "All", only the fields the operator changed since they were shown, onto the plan the
// library holds then: a field left alone keeps every window's own value, and an Apply that
// changes only storage settings rewrites no plan. Nothing is sent until the whole form has been
// checked.
#pragma once

#include "widgets/CDropWidget.h"

#include "PelkClient.h"

#include <QTime>

#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

class IRecordPlanLogic;

class CRecordSettings : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr int kWindows = 64;
    static constexpr int kAllKey = -1;

    // `logic` is the record plan slice of the facade (not owned; null: no library).
    explicit CRecordSettings(IRecordPlanLogic* logic, QWidget* parent = nullptr);

    // Bounds of the two numbers as the per-user file gives them, defaults for values that are
    // no whole number from 0 to INT_MAX, or a minimum above the maximum.
    struct Bounds {
        int minLeaveSpace = 5000;
        int maxLeaveSpace = 5000000;
        int minPackageTime = 5;
        int maxPackageTime = 120;
    };
    static Bounds readBounds();

    // Seconds of a time of day, and the time shown for a stored second count (clamped to the day).
    static int secondsOf(const QTime& time);
    static QTime timeOf(int seconds);

    QComboBox* windowList() const { return m_comboBoxWindow; }
    QCheckBox* driveBox(const QString& root) const;
    QStringList driveRoots() const;
    // The folder offered for recordings on the system volume: a volume of its own is often
    // missing (one partition), and the system's root is never written to directly.
    static QString systemRecordFolder();

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void onUpdateDevices();
    void onCurrentWindow(int row);
    void onApply();
    void onCopy();
    void onPaste();
    void onCopyAll();
    void onDefault();
    void onAddWeek();
    void onCheckEveryDay(int state);

private:
    // What the plan part of the form shows: check states (half-ticked where the windows of
    // "All" differ) and the span.
    struct FormState {
        Qt::CheckState enable = Qt::Unchecked;
        QTime start;
        QTime end;
        Qt::CheckState everyDay = Qt::Unchecked;
        Qt::CheckState days[7] = {}; // Monday first
        bool mixedSpan = false;      // the windows' spans differ; the first one's is shown
    };
    static FormState stateOf(const Pelk_RecordPlan& plan);
    // What the windows have in common, field by field.
    static FormState commonState(const std::vector<Pelk_RecordPlan>& plans);
    FormState formState() const;
    void showForm(const FormState& state);
    // The fields of `now` that differ from `shown` (a half-ticked box never does), written
    // into `plan`; true when one of the span's was.
    static bool applyChanges(const FormState& shown, const FormState& now, Pelk_RecordPlan& plan);

    void buildForm();
    void buildDriveBoxes();
    QCheckBox* addDriveBox(const QString& root, const QString& text);
    // Names each offered disk without the room the recorder needs above the reserve shown, in
    // the line under the list and in its box's tool tip.
    void showDiskRoom();
    void rebuildWindowList();
    void loadStorageSettings();
    void showPlan(const Pelk_RecordPlan& plan);
    Pelk_RecordPlan& entry(int key);
    // The library's plan of a window, or a new plan when it holds none.
    Pelk_RecordPlan storedPlan(int wnd) const;
    // Why the recorder would not start recording on the disk at this reserve, naming the disk
    // and the room; empty when it would.
    static QString roomShortfall(const QString& root, int leaveSpaceMb);
    // Fills `disks` from the ticked drive boxes; false (after a toast) for a disk the library
    // does not have yet whose volume has no room above the reserve.
    bool checkedDisks(int leaveSpaceMb, std::list<std::string>& disks) const;

    IRecordPlanLogic* m_logic = nullptr;
    std::map<int, Pelk_RecordPlan> m_plans;
    int m_shownKey = 0;
    Pelk_RecordPlan m_kept;
    bool m_copyHeld = false;
    std::map<QString, QCheckBox*> m_driveBoxes;
    int m_driveCells = 0;
    Bounds m_bounds;
    FormState m_shownForm; // what the form showed of the plans when the choice was shown

    QGridLayout* m_gridLayout = nullptr;
    QSpinBox* m_sbLeaveSpace = nullptr;
    QSpinBox* m_sbPackageTime = nullptr;
    QLabel* m_labelReseveSpace = nullptr;
    QLabel* m_diskRoom = nullptr;
    QLabel* m_labelPacketTime = nullptr;
    QRadioButton* m_rbStopRec = nullptr;
    QRadioButton* m_rbRecover = nullptr;
    QCheckBox* m_ckbEveryDay = nullptr;
    QFrame* m_weekFrame = nullptr;
    QCheckBox* m_dayBoxes[7] = {}; // Monday first
    QCheckBox* m_ckbEnable = nullptr;
    QTimeEdit* m_teStart = nullptr;
    QTimeEdit* m_teEnd = nullptr;
    QLabel* m_spanMixed = nullptr;
    QComboBox* m_comboBoxWindow = nullptr;
    QToolButton* m_btnCopy = nullptr;
    QToolButton* m_btnPaste = nullptr;
    QToolButton* m_btnCopyALL = nullptr;
    QToolButton* m_btnApply = nullptr;
    QToolButton* m_btnDefault = nullptr;
};
