/*
 * Lays out the settings page in code and moves its values between the widgets and CAppSettings.
 * The constructor builds four like rows through one local helper and connects the buttons; each
 * show event then loads the stored switches and fills in the sound paths, and onApply writes the
 * switches back and reports whether that failed. Between those two points an edit lives in the
 * widgets alone, so a change that is not applied gives way to the stored value at the next show.
 * The Play slots hand a row's displayed path to CAlarmSound.
 */
#include "alarms/CAlarmGlobalConfigWidget.h"

#include "ground/CAlarmSound.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

// The widgets get this page as parent, so Qt deletes them with it. No values are loaded here:
// until the first show event the boxes are unchecked and the sound fields are empty.
CAlarmGlobalConfigWidget::CAlarmGlobalConfigWidget(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("CAlarmGlobalConfigWidget"));
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(6);
    m_grid->setContentsMargins(11, 11, 11, 11);

    // One row per alarm type: the alarm switch, its sound switch, the (fixed) sound file, Play.
    auto addRow = [this](int row, const char* name, const QString& caption, const char* soundName,
                         const char* fieldName, QCheckBox*& alarm, QCheckBox*& sound, QLineEdit*& field,
                         QToolButton*& play) {
        // The last four parameters are references to member pointers, so the helper fills the
        // members directly. The connects and slots below depend on each call passing the four
        // pointers of one and the same alarm type.
        alarm = new QCheckBox(caption, this);
        alarm->setObjectName(QLatin1String(name));
        alarm->setMinimumWidth(150);
        m_grid->addWidget(alarm, row, 0, 1, 3);
        sound = new QCheckBox(tr("Sound"), this);
        sound->setObjectName(QLatin1String(soundName));
        m_grid->addWidget(sound, row, 3);
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(fieldName));
        // A disabled field takes no typing, yet setText still changes it and text() still reads
        // it, which is what showEvent and play rely on.
        field->setEnabled(false);
        field->setMinimumWidth(450);
        m_grid->addWidget(field, row, 4, 1, 2);
        play = new QToolButton(this);
        play->setText(tr("Play"));
        m_grid->addWidget(play, row, 6);
    };
    addRow(0, "checkBoxEnableMotionDetect", tr("Motion Detect"), "checkBoxEnableMDSound", "lineEditSoundFileMD",
           m_motion, m_soundMD, m_fileMD, m_playMD);
    addRow(1, "checkBoxBlindDetect", tr("Camera Masking"), "checkBoxBDSound", "lineEditSoundFileBD", m_blind, m_soundBD,
           m_fileBD, m_playBD);
    addRow(2, "checkBoxEnableVideoLoss", tr("Video Loss"), "checkBoxEnableVLSound", "lineEditSoundFileVL", m_videoLoss,
           m_soundVL, m_fileVL, m_playVL);
    addRow(3, "checkBoxEnableIOAlarm", tr("IO Alarm"), "checkBoxEnableIOASound", "lineEditSoundFileIOA", m_ioAlarm,
           m_soundIOA, m_fileIOA, m_playIOA);
    m_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7);

    m_alarmRecord = new QCheckBox(tr("Alarm occurs, start the video record"), this);
    m_alarmRecord->setObjectName(QStringLiteral("checkBoxAlarmRecord"));
    m_grid->addWidget(m_alarmRecord, 4, 0, 1, 6);
    m_preRecordLabel = new QLabel(tr("PreRecord:"), this);
    m_preRecordLabel->setObjectName(QStringLiteral("label"));
    m_grid->addWidget(m_preRecordLabel, 5, 0);
    m_preRecord = new QLineEdit(this);
    m_preRecord->setObjectName(QStringLiteral("lineEditPreRecord"));
    m_preRecord->setMaximumWidth(40);
    m_grid->addWidget(m_preRecord, 5, 1);
    m_secondsLabel = new QLabel(tr("seconds"), this);
    m_secondsLabel->setObjectName(QStringLiteral("label_2"));
    m_grid->addWidget(m_secondsLabel, 5, 2, 1, 2);
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 5);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_apply = new QToolButton(this);
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(80, 35);
    buttons->addWidget(m_apply);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_grid->addLayout(buttons, 7, 0, 1, 7);

    // The skin's style sheet styles buttons by these shared names.
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    for (QToolButton* play : {m_playBD, m_playIOA, m_playMD, m_playVL})
        play->setObjectName(QStringLiteral("SoundToolButton"));

    // The validator limits typing to 0 to 10, but setText bypasses it: a stored 30 would be shown
    // by showEvent and written back by onApply as 30.
    m_preRecord->setValidator(new QIntValidator(0, 10, m_preRecord));
    m_preRecord->setEnabled(false);
    // Alarm recording is not offered; its two values are still loaded and stored unchanged.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{m_alarmRecord, m_preRecordLabel, m_preRecord, m_secondsLabel})
        hidden->hide();

    // stateChanged also fires when setChecked changes the box, so loading the stored value in
    // showEvent enables or disables the seconds field as well. The field starts disabled to match
    // the unchecked box, for which no signal comes.
    connect(m_alarmRecord, &QCheckBox::stateChanged, this, &CAlarmGlobalConfigWidget::onAlarmRecordStateChanged);
    connect(m_apply, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onApply);
    connect(m_playMD, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundMD);
    connect(m_playVL, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundVL);
    connect(m_playBD, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundBD);
    connect(m_playIOA, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundIOAlarm);
}

void CAlarmGlobalConfigWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading stores nothing back, because no switch is connected to a setter; values travel to
    // CAppSettings in onApply alone.
    m_motion->setChecked(CAppSettings::getAlarmMotionDetect());
    m_videoLoss->setChecked(CAppSettings::getAlarmVideoLoss());
    m_blind->setChecked(CAppSettings::getAlarmBlindDetect());
    m_ioAlarm->setChecked(CAppSettings::getAlarmIOAlarm());
    m_soundMD->setChecked(CAppSettings::getAlarmSoundMD());
    m_soundVL->setChecked(CAppSettings::getAlarmSoundVL());
    m_soundBD->setChecked(CAppSettings::getAlarmSoundBD());
    m_soundIOA->setChecked(CAppSettings::getAlarmSoundIOAlarm());
    m_alarmRecord->setChecked(CAppSettings::getAlarmRecord());
    m_preRecord->setText(QString::number(CAppSettings::getPreRecordTime()));

    // Folder and file name are joined without a separator, so the folder has to end in one. The
    // paths are set again at each show, which keeps them in step with the folder if it has changed
    // since.
    const QString folder = CGlobalData::instance()->getSoundPath();
    m_fileMD->setText(folder + QStringLiteral("motion.wav"));
    m_fileVL->setText(folder + QStringLiteral("lost.wav"));
    m_fileBD->setText(folder + QStringLiteral("cover.wav"));
    m_fileIOA->setText(folder + QStringLiteral("outAlarm.wav"));
}

void CAlarmGlobalConfigWidget::onApply()
{
    // The failure flag is cleared before the first setter and read after the last, so an earlier
    // failure is not reported as this one and the whole batch gives a single message.
    CAppSettings::clearGlobalWriteError();
    CAppSettings::setAlarmMotionDetect(m_motion->isChecked());
    CAppSettings::setAlarmVideoLoss(m_videoLoss->isChecked());
    CAppSettings::setAlarmBlindDetect(m_blind->isChecked());
    CAppSettings::setAlarmIOAlarm(m_ioAlarm->isChecked());
    CAppSettings::setAlarmSoundMD(m_soundMD->isChecked());
    CAppSettings::setAlarmSoundVL(m_soundVL->isChecked());
    CAppSettings::setAlarmSoundBD(m_soundBD->isChecked());
    CAppSettings::setAlarmSoundIOAlarm(m_soundIOA->isChecked());
    CAppSettings::setAlarmRecord(m_alarmRecord->isChecked());
    // Text that is not a whole number, such as an empty field, leaves `number` false and stores 0,
    // while "7" stores 7. Base 10 is fixed, so "010" reads as 10 and not as octal.
    bool number = false;
    const int preRecord = m_preRecord->text().toInt(&number, 10);
    CAppSettings::setPreRecordTime(number ? preRecord : 0);
    // The switches hold in memory either way; the operator is told when the file did not take
    // them, since they would be lost at the next start.
    if (CAppSettings::globalWriteFailed())
        FancyMessageBox::showMessage(tr("The settings could not be saved!"));
    else
        FancyMessageBox::showMessage(tr("Success!"));
}

QToolButton* CAlarmGlobalConfigWidget::playButton(int row) const
{
    // The order is that of the addRow calls, which differs from the order of the Play slots: row 1
    // is masking and row 2 video loss. The bound is tested before the array is read, so -1 or 4
    // gives null. A fifth row needs both its entry here and a higher bound.
    QToolButton* const buttons[] = {m_playMD, m_playBD, m_playVL, m_playIOA};
    return row >= 0 && row < 4 ? buttons[row] : nullptr;
}

// Plays the path as displayed, whatever the row's sound switch says, so a sound can be tried
// before it is switched on.
void CAlarmGlobalConfigWidget::play(const QLineEdit* field)
{
    CAlarmSound::playFile(field->text());
}

void CAlarmGlobalConfigWidget::onPlaySoundMD()
{
    play(m_fileMD);
}
void CAlarmGlobalConfigWidget::onPlaySoundVL()
{
    play(m_fileVL);
}
void CAlarmGlobalConfigWidget::onPlaySoundBD()
{
    play(m_fileBD);
}
void CAlarmGlobalConfigWidget::onPlaySoundIOAlarm()
{
    play(m_fileIOA);
}

void CAlarmGlobalConfigWidget::browse(QLineEdit* field)
{
    // A cancelled dialog returns an empty string, and the field then keeps its path. A chosen path
    // lives in the field alone: play uses it, and the next show event puts the fixed name back.
    const QString file = QFileDialog::getOpenFileName(this, tr("Select Sound File"), QString(),
                                                      tr("Sound File") + QStringLiteral("(*.wav)"));
    if (!file.isEmpty())
        field->setText(file);
}

void CAlarmGlobalConfigWidget::onBrowseSoundMD()
{
    browse(m_fileMD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundVL()
{
    browse(m_fileVL);
}
void CAlarmGlobalConfigWidget::onBrowseSoundBD()
{
    browse(m_fileBD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundIOAlarm()
{
    browse(m_fileIOA);
}

void CAlarmGlobalConfigWidget::onAlarmRecordStateChanged(int state)
{
    // This changes just whether the field can be edited. Its text stays, and onApply stores it
    // even while the field is disabled.
    m_preRecord->setEnabled(state == Qt::Checked);
}
