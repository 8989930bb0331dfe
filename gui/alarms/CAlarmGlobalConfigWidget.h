// The global alarm settings page: which of the four alarm types the program keeps and which it
// sounds. The switches go through the CAppSettings setters, whose in-memory values the alarm
// handler reads for every alarm, so an applied change holds from the next alarm on. The sound of
// each type is fixed by name in the sound folder of the current language.
#pragma once

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class CAlarmGlobalConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmGlobalConfigWidget(QWidget* parent = nullptr);

    // The buttons share their skin names, so they are reached here: Play by row (0 motion,
    // 1 masking, 2 video loss, 3 external alarm).
    QToolButton* playButton(int row) const;
    QToolButton* applyButton() const { return m_apply; }

public slots:
    void onApply();
    void onPlaySoundMD();
    void onPlaySoundVL();
    void onPlaySoundBD();
    void onPlaySoundIOAlarm();
    void onBrowseSoundMD();
    void onBrowseSoundVL();
    void onBrowseSoundBD();
    void onBrowseSoundIOAlarm();
    void onAlarmRecordStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void play(const QLineEdit* field);
    void browse(QLineEdit* field);

    QGridLayout* m_grid = nullptr;
    QCheckBox* m_motion = nullptr;
    QCheckBox* m_blind = nullptr;
    QCheckBox* m_videoLoss = nullptr;
    QCheckBox* m_ioAlarm = nullptr;
    QCheckBox* m_soundMD = nullptr;
    QCheckBox* m_soundBD = nullptr;
    QCheckBox* m_soundVL = nullptr;
    QCheckBox* m_soundIOA = nullptr;
    QLineEdit* m_fileMD = nullptr;
    QLineEdit* m_fileBD = nullptr;
    QLineEdit* m_fileVL = nullptr;
    QLineEdit* m_fileIOA = nullptr;
    QToolButton* m_playMD = nullptr;
    QToolButton* m_playBD = nullptr;
    QToolButton* m_playVL = nullptr;
    QToolButton* m_playIOA = nullptr;
    QCheckBox* m_alarmRecord = nullptr;
    QLabel* m_preRecordLabel = nullptr;
    QLineEdit* m_preRecord = nullptr;
    QLabel* m_secondsLabel = nullptr;
    QToolButton* m_apply = nullptr;
};
