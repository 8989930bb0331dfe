/*
 * Builds the alarm prompt page and carries its values between the widgets and the user's settings.
 * The constructor lays out the grid and loads the stored values; the slots of each sound row pass
 * a fixed row number to chooseFile or listen. Edits and defaults stay in the widgets until onApply
 * writes them. The row number ties labels, slots, dialog texts and setting keys together, so all
 * these tables must keep the same order.
 */
#include "recordplan/CAlarmPromptConfig.h"

#include "widgets/DesktopSeams.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAlarmSound.h"
#include "ground/CAppSettings.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Entry i is the key of sound row i, for loading and storing alike; a changed order here alone
// would show one alarm's file under another's label. The table holds addresses, so it does not
// depend on the keys being constructed first.
const CTextSetting* const kSoundKeys[CAlarmPromptConfig::kSoundRows] = {
    &AppKey::CameraMaskingSound, &AppKey::MotionDetectSound, &AppKey::VideoLossSound,
    &AppKey::DiskFullSound,      &AppKey::DiskErrorSound,    &AppKey::ExternalSound};

// An empty widget that takes up spare room, so the fixed-size controls around it are not spread
// apart. The parent owns it.
QWidget* Filler(QWidget* parent)
{
    auto* filler = new QWidget(parent);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return filler;
}

} // namespace

CAlarmPromptConfig::CAlarmPromptConfig(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    auto* linkLabel = new QLabel(tr("Link video type:"), this);
    linkLabel->setFixedSize(150, 25);
    grid->addWidget(linkLabel, 0, 0);
    m_linkVideoType = new QComboBox(this);
    m_linkVideoType->setObjectName(QStringLiteral("comboBoxLinkVideoType"));
    // The item order is the stored value: index 0 is the main stream and 1 the sub stream.
    m_linkVideoType->addItems({tr("Main Stream"), tr("Sub Stream")});
    // Buttons and lists are at least as wide as in English and as wide as a translation needs
    // ("Hauptstream", "Durchsuchen", "Übernehmen").
    m_linkVideoType->setMinimumWidth(100);
    m_linkVideoType->setFixedHeight(35);
    grid->addWidget(m_linkVideoType, 0, 1);
    grid->addWidget(Filler(this), 0, 2, 1, 3);

    // Holds the label column of this row at the width of the others, so the check boxes line up
    // with the fields.
    auto* placeholder = new QWidget(this);
    placeholder->setFixedSize(150, 25);
    grid->addWidget(placeholder, 1, 0);
    m_openVideo = new QCheckBox(tr("Open Video"), this);
    m_openVideo->setObjectName(QStringLiteral("checkBoxOpenVideo"));
    grid->addWidget(m_openVideo, 1, 1);
    m_loopPlay = new QCheckBox(tr("Loop Play"), this);
    m_loopPlay->setObjectName(QStringLiteral("checkBoxLoopPlay"));
    grid->addWidget(m_loopPlay, 1, 2);
    grid->addWidget(Filler(this), 1, 3, 1, 3);

    const QString labels[kSoundRows] = {tr("Camera Masking:"), tr("Motion Detect:"), tr("Video Loss:"),
                                        tr("Disk Full:"),      tr("Disk Error:"),    tr("External:")};
    using Slot = void (CAlarmPromptConfig::*)();
    // One slot per row, in row order. They share one signature, so connect can take them from an
    // array; the checked flag of clicked is dropped.
    const Slot browse[kSoundRows] = {
        &CAlarmPromptConfig::onOpenCameraMaskingFilePath, &CAlarmPromptConfig::onOpenMotionDetectFilePath,
        &CAlarmPromptConfig::onOpenVideoLossFilePath,     &CAlarmPromptConfig::onOpenDiskFullFilePath,
        &CAlarmPromptConfig::onOpenDiskErrorFilePath,     &CAlarmPromptConfig::onOpenExternalFilePath};
    const Slot listenSlots[kSoundRows] = {
        &CAlarmPromptConfig::onListenSoundCameraMasking, &CAlarmPromptConfig::onListenSoundMotionDetect,
        &CAlarmPromptConfig::onListenSoundVideoLoss,     &CAlarmPromptConfig::onListenSoundDiskFull,
        &CAlarmPromptConfig::onListenSoundDiskError,     &CAlarmPromptConfig::onListenSoundExternal};
    // Grid rows 0 and 1 are taken, so sound rows 0 to 5 land in grid rows 2 to 7. The fillers and
    // buttons below use fixed rows 8 to 10, and a seventh sound would collide with the first
    // filler unless they move too.
    for (int row = 0; row < kSoundRows; ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setFixedSize(150, 25);
        grid->addWidget(label, row + 2, 0);
        m_paths[row] = new QLineEdit(this);
        m_paths[row]->setObjectName(QStringLiteral("lineEditSound%1").arg(row));
        grid->addWidget(m_paths[row], row + 2, 1, 1, 2);
        auto* browseButton = new QPushButton(tr("Browse"), this);
        browseButton->setMinimumWidth(80);
        browseButton->setFixedHeight(35);
        grid->addWidget(browseButton, row + 2, 3);
        connect(browseButton, &QPushButton::clicked, this, browse[row]);
        auto* listenButton = new QToolButton(this);
        listenButton->setText(tr("Listen"));
        listenButton->setMinimumWidth(80);
        listenButton->setFixedHeight(35);
        grid->addWidget(listenButton, row + 2, 4);
        connect(listenButton, &QToolButton::clicked, this, listenSlots[row]);
    }
    grid->addWidget(Filler(this), 8, 0, 1, 3);
    grid->addWidget(Filler(this), 9, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    // Together with the stretch after the buttons, this keeps the pair centred.
    buttons->addStretch(1);
    auto* apply = new QToolButton(this);
    apply->setText(tr("Apply"));
    auto* defaults = new QToolButton(this);
    defaults->setText(tr("Default"));
    for (QToolButton* button : {apply, defaults}) {
        button->setMinimumWidth(80);
        button->setFixedHeight(35);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 10, 0, 1, 4);
    connect(apply, &QToolButton::clicked, this, &CAlarmPromptConfig::onApply);
    connect(defaults, &QToolButton::clicked, this, &CAlarmPromptConfig::onsettingDefault);

    // Any stored number but 1 selects the main stream, so an odd value cannot leave the list
    // without a selection. The connections above react to button clicks only, so loading triggers
    // no slot.
    m_linkVideoType->setCurrentIndex(CAppSettings::getUserInt(AppKey::AlarmLinkVideoType) == 1 ? 1 : 0);
    m_loopPlay->setChecked(CAppSettings::getUserInt(AppKey::AlarmSoundLoop) == 1);
    for (int row = 0; row < kSoundRows; ++row)
        m_paths[row]->setText(CAppSettings::getUserText(*kSoundKeys[row]));
}

// The row indexes the arrays unchecked and must be 0 to 5.
void CAlarmPromptConfig::chooseFile(int row)
{
    const QString kinds[kSoundRows] = {tr("Camera Masking File"), tr("Motion Detect File"), tr("Video Loss File"),
                                       tr("Disk Full File"),      tr("Disk Error File"),    tr("External File")};
    // Row 1 gives the filter "Motion Detect File(*.wav)": the parentheses hold the pattern, the
    // words before them are its description.
    const QString file =
        DesktopSeams::getOpenFileName(this, tr("Open File"), QString(), kinds[row] + QStringLiteral("(*.wav)"));
    // An empty result keeps the row's earlier path.
    if (!file.isEmpty())
        m_paths[row]->setText(file);
}

// Plays what the field holds now, so a file can be heard before it is applied. An empty field does
// nothing.
void CAlarmPromptConfig::listen(int row)
{
    const QString file = m_paths[row]->text();
    if (!file.isEmpty())
        CAlarmSound::playFile(file);
}

// A click carries no row, so each browse slot names its own; the number must match the slot's
// place in the browse table.
void CAlarmPromptConfig::onOpenCameraMaskingFilePath()
{
    chooseFile(0);
}
void CAlarmPromptConfig::onOpenMotionDetectFilePath()
{
    chooseFile(1);
}
void CAlarmPromptConfig::onOpenVideoLossFilePath()
{
    chooseFile(2);
}
void CAlarmPromptConfig::onOpenDiskFullFilePath()
{
    chooseFile(3);
}
void CAlarmPromptConfig::onOpenDiskErrorFilePath()
{
    chooseFile(4);
}
void CAlarmPromptConfig::onOpenExternalFilePath()
{
    chooseFile(5);
}
// The listen slots follow the same rule with the listenSlots table.
void CAlarmPromptConfig::onListenSoundCameraMasking()
{
    listen(0);
}
void CAlarmPromptConfig::onListenSoundMotionDetect()
{
    listen(1);
}
void CAlarmPromptConfig::onListenSoundVideoLoss()
{
    listen(2);
}
void CAlarmPromptConfig::onListenSoundDiskFull()
{
    listen(3);
}
void CAlarmPromptConfig::onListenSoundDiskError()
{
    listen(4);
}
void CAlarmPromptConfig::onListenSoundExternal()
{
    listen(5);
}

void CAlarmPromptConfig::onApply()
{
    // Forgets failures of earlier writes, so that the check at the end speaks for this Apply
    // alone.
    CAppSettings::clearUserWriteError();
    CAppSettings::setUserInt(AppKey::AlarmLinkVideoType, m_linkVideoType->currentIndex());
    CAppSettings::setUserInt(AppKey::AlarmSoundLoop, m_loopPlay->isChecked() ? 1 : 0);
    for (int row = 0; row < kSoundRows; ++row)
        CAppSettings::setUserText(*kSoundKeys[row], m_paths[row]->text());
    // Checked once after all writes, so several failures give one message. Nothing is rolled back:
    // values already stored remain.
    if (CAppSettings::userWriteFailed())
        FancyMessageBox::showMessage(tr("Failed to save the settings!"));
}

// Index 0 and an unchecked loop match what the constructor shows for any stored value but 1.
void CAlarmPromptConfig::onsettingDefault()
{
    // What a user without stored prompts sees; stored by Apply like any other edit.
    m_linkVideoType->setCurrentIndex(0);
    m_loopPlay->setChecked(false);
    for (QLineEdit* path : m_paths)
        path->clear();
}
